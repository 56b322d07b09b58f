#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the .xls fixtures of xls_reader_test and the seeds of the xls fuzz target.
# Workbooks come from xlwt (Debian's python3-xlwt, a BIFF8 writer); the BIFF5 one and
# the password-protected one are records written here by hand, put into a compound
# file by xlwt's own CompoundDoc. Run once from anywhere; the output is committed, and
# the bytes come out the same on every run (xlwt writes no time stamps).
#
# eokul_sube_listesi.XLS (and the same bytes as eokul_sube_listesi_renamed.xlsx): an
# e-Okul "Şube Listesi (Doğum Tarihi/Yaş)" report, one sheet "Şube Listesi", 15 columns
# (A-O), two sections stacked. Rows are 1-based as Excel shows them:
#   1      title, merged A1:O1, five lines:
#          "T.C.\nANKARA VALİLİĞİ\nÇankaya İlçe Millî Eğitim Müdürlüğü\n
#           Atatürk İlkokulu Müdürlüğü\nİLKOKUL - 1. Sınıf / I Şubesi (Sabahçı) Sınıf Listesi"
#   2      "Sınıf Öğretmeni: Ayşe Kaya" (A2:G2), "Sınıf Müdür Yrd: Mehmet Demir" (H2:O2)
#   3      header: A "S.No", B "Öğrenci No" (B:C), D "Adı" (D:G), H "Soyadı" (H:K),
#          L "Cinsiyeti" (L:M), N "Doğum Tarihi", O "T.C. Kimlik No"
#   4-8    the I section's children (S.No and Öğrenci No are numbers, the T.C. number a
#          number, the birth date a date cell dd.mm.yyyy or text as marked):
#          1 1201 Zeynep        Çelik   Kız   14.02.2019 date  10000000146
#          2 1202 Mustafa Emir  Öztürk  Erkek "15.03.2019"     21345678938
#          3 1203 Ayşe Nur      Yıldız  Kız   30.09.2018 date  32456789048
#          4 1204 İbrahim       Şahin   Erkek "07.11.2018\u00a0" (a trailing no-break space)
#                                                              43567890158
#          5 1205 Gülşen        Doğan   Kız   01.01.2019 date  54678901268
#   9-11   "Kız Öğrenci Sayısı : 3", "Erkek Öğrenci Sayısı : 2", "Toplam Öğrenci Sayısı : 5"
#   12     empty
#   13     title as row 1, last line "İLKOKUL - 1. Sınıf / İ Şubesi (Sabahçı) Sınıf Listesi"
#   14-15  teachers "Sınıf Öğretmeni: Fatma Arslan", "Sınıf Müdür Yrd: Mehmet Demir"; header
#   16-19  the İ section's children:
#          1 1301 Ömer Faruk    Aydın   Erkek 22.06.2019 date  65789012378
#          2 1302 Irmak         Güneş   Kız   "31.12.2018"     76890123488
#          3 1303 Çağan         Işık    Erkek 05.08.2018 date  87901234598
#          4 1304 Şevval        Kılıç   Kız   "09.04.2019"     98012345608
#   20-22  "Kız Öğrenci Sayısı : 2", "Erkek Öğrenci Sayısı : 2", "Toplam Öğrenci Sayısı : 4"
#   23     empty
#   24     A: 45810.60763888889, a date-time serial in the General format (02.06.2025 14:35)
#   25     A: "OOG01001R070"
#
# kapak_sayfali.xls: sheet "Kapak" with one merged three-line title in A1
# ("Atatürk İlkokulu\n2025-2026 Eğitim Öğretim Yılı\n1. Sınıf Kayıt Listesi"), then sheet
# "Liste": header "Sıra No", "T.C. Kimlik No", "Adı Soyadı", "Cinsiyeti", "Doğum Tarihi",
# "Kayıt Tarihi" and three children; Kayıt Tarihi is a date-time dd.mm.yyyy hh:mm:
#   1 10000000146 "Elif Su Karaca" "Kız"   03.05.2019 date   02.06.2025 09:30
#   2 21345678938 "Yiğit Ali Koç"  "Erkek" 17.10.2018 date   02.06.2025 10:15
#   3 32456789048 "Hüma Çınar"     "Kız"   "28.02.2019"      03.06.2025 14:05
#
# The others are documented where they are written below.
import datetime
import os
import struct

import xlwt
from xlwt.CompoundDoc import XlsDoc

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "..", "..", "fuzz", "corpus", "xls")

DAY = xlwt.easyxf(num_format_str="dd.mm.yyyy")
DAY_TIME = xlwt.easyxf(num_format_str="dd.mm.yyyy hh:mm")
TITLE = xlwt.easyxf("font: bold on; align: wrap on, horiz center, vert center")
BOLD = xlwt.easyxf("font: bold on")


def tc_number(first_nine):
    """An 11-digit T.C. identity number with its two check digits."""
    d = [int(c) for c in first_nine]
    tenth = ((d[0] + d[2] + d[4] + d[6] + d[8]) * 7 - (d[1] + d[3] + d[5] + d[7])) % 10
    eleventh = (sum(d) + tenth) % 10
    return int(first_nine + str(tenth) + str(eleventh))


TC = [tc_number(n) for n in ("100000001", "213456789", "324567890", "435678901",
                             "546789012", "657890123", "768901234", "879012345", "980123456")]

# (S.No, Öğrenci No, Adı, Soyadı, Cinsiyeti, birth date: a date or the text as written)
SECTION_I = [
    (1, 1201, "Zeynep", "Çelik", "Kız", datetime.date(2019, 2, 14)),
    (2, 1202, "Mustafa Emir", "Öztürk", "Erkek", "15.03.2019"),
    (3, 1203, "Ayşe Nur", "Yıldız", "Kız", datetime.date(2018, 9, 30)),
    (4, 1204, "İbrahim", "Şahin", "Erkek", "07.11.2018\u00a0"),
    (5, 1205, "Gülşen", "Doğan", "Kız", datetime.date(2019, 1, 1)),
]
SECTION_I_DOTTED = [
    (1, 1301, "Ömer Faruk", "Aydın", "Erkek", datetime.date(2019, 6, 22)),
    (2, 1302, "Irmak", "Güneş", "Kız", "31.12.2018"),
    (3, 1303, "Çağan", "Işık", "Erkek", datetime.date(2018, 8, 5)),
    (4, 1304, "Şevval", "Kılıç", "Kız", "09.04.2019"),
]


def title(section):
    return ("T.C.\nANKARA VALİLİĞİ\nÇankaya İlçe Millî Eğitim Müdürlüğü\nAtatürk İlkokulu Müdürlüğü\n"
            f"İLKOKUL - 1. Sınıf / {section} Şubesi (Sabahçı) Sınıf Listesi")


def write_section(ws, row, section, teacher, children, numbers):
    ws.write_merge(row, row, 0, 14, title(section), TITLE)
    ws.row(row).height_mismatch = True
    ws.row(row).height = 5 * 300
    ws.write_merge(row + 1, row + 1, 0, 6, f"Sınıf Öğretmeni: {teacher}")
    ws.write_merge(row + 1, row + 1, 7, 14, "Sınıf Müdür Yrd: Mehmet Demir")
    header = row + 2
    ws.write(header, 0, "S.No", BOLD)
    ws.write_merge(header, header, 1, 2, "Öğrenci No", BOLD)
    ws.write_merge(header, header, 3, 6, "Adı", BOLD)
    ws.write_merge(header, header, 7, 10, "Soyadı", BOLD)
    ws.write_merge(header, header, 11, 12, "Cinsiyeti", BOLD)
    ws.write(header, 13, "Doğum Tarihi", BOLD)
    ws.write(header, 14, "T.C. Kimlik No", BOLD)
    r = header + 1
    for (number, school_number, name, surname, sex, born), tc in zip(children, numbers):
        ws.write(r, 0, number)
        ws.write_merge(r, r, 1, 2, school_number)
        ws.write_merge(r, r, 3, 6, name)
        ws.write_merge(r, r, 7, 10, surname)
        ws.write_merge(r, r, 11, 12, sex)
        if isinstance(born, datetime.date):
            ws.write(r, 13, born, DAY)
        else:
            ws.write(r, 13, born)
        ws.write(r, 14, tc)
        r += 1
    girls = sum(1 for child in children if child[4] == "Kız")
    for label, count in (("Kız", girls), ("Erkek", len(children) - girls), ("Toplam", len(children))):
        ws.write_merge(r, r, 0, 6, f"{label} Öğrenci Sayısı : {count}")
        r += 1
    return r


def eokul():
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Şube Listesi")
    row = write_section(ws, 0, "I", "Ayşe Kaya", SECTION_I, TC[:5])
    row = write_section(ws, row + 1, "İ", "Fatma Arslan", SECTION_I_DOTTED, TC[5:])
    ws.write(row + 1, 0, 45810.60763888889)  # 02.06.2025 14:35, printed without its format
    ws.write(row + 2, 0, "OOG01001R070")
    return wb


def cover():
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Kapak")
    ws.write_merge(0, 0, 0, 5, "Atatürk İlkokulu\n2025-2026 Eğitim Öğretim Yılı\n1. Sınıf Kayıt Listesi", TITLE)
    ws = wb.add_sheet("Liste")
    for c, text in enumerate(["Sıra No", "T.C. Kimlik No", "Adı Soyadı", "Cinsiyeti", "Doğum Tarihi", "Kayıt Tarihi"]):
        ws.write(0, c, text, BOLD)
    children = [
        (TC[0], "Elif Su Karaca", "Kız", datetime.date(2019, 5, 3), datetime.datetime(2025, 6, 2, 9, 30)),
        (TC[1], "Yiğit Ali Koç", "Erkek", datetime.date(2018, 10, 17), datetime.datetime(2025, 6, 2, 10, 15)),
        (TC[2], "Hüma Çınar", "Kız", "28.02.2019", datetime.datetime(2025, 6, 3, 14, 5)),
    ]
    for i, (tc, name, sex, born, registered) in enumerate(children, start=1):
        ws.write(i, 0, i)
        ws.write(i, 1, tc)
        ws.write(i, 2, name)
        ws.write(i, 3, sex)
        ws.write(i, 4, born, DAY) if isinstance(born, datetime.date) else ws.write(i, 4, born)
        ws.write(i, 5, registered, DAY_TIME)
    return wb


def cell_kinds():
    # Sheet "Hücreler", one row per kind (rows 1-based):
    #   1  TRUE, FALSE, error #N/A, error #DIV/0!
    #   2  0.5 as hh:mm, 1.75 as [h]:mm, 0.25 as built-in h:mm:ss (21)
    #   3  serials as dd.mm.yyyy: 59, 60, 61, 73109, 73110, 0, -1, 43539.75
    #   4  numbers: 12345678901, 0.1, -2.5, 1e-07, 2958465.5 in General
    #   5  text: "  iki boşluk  ", "satır 1\nsatır 2", "" (an empty string), "Iıİi"
    #   6  a serial in a date-time format: 43539.5 as dd.mm.yyyy hh:mm:ss; 43539.999999 likewise
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Hücreler")
    ws.write(0, 0, True)
    ws.write(0, 1, False)
    ws.row(0).set_cell_error(2, 0x2A)
    ws.row(0).set_cell_error(3, 0x07)
    ws.write(1, 0, 0.5, xlwt.easyxf(num_format_str="hh:mm"))
    ws.write(1, 1, 1.75, xlwt.easyxf(num_format_str="[h]:mm"))
    ws.write(1, 2, 0.25, xlwt.easyxf(num_format_str="h:mm:ss"))
    for c, serial in enumerate([59, 60, 61, 73109, 73110, 0, -1, 43539.75]):
        ws.write(2, c, serial, DAY)
    for c, number in enumerate([12345678901, 0.1, -2.5, 1e-07, 2958465.5]):
        ws.write(3, c, number)
    for c, text in enumerate(["  iki boşluk  ", "satır 1\nsatır 2", "", "Iıİi"]):
        ws.write(4, c, text)
    seconds = xlwt.easyxf(num_format_str="dd.mm.yyyy hh:mm:ss")
    ws.write(5, 0, 43539.5, seconds)
    ws.write(5, 1, 43539.999999, seconds)
    return wb


def date1904():
    # The 1904 system: 15.03.2019 (serial 42077), 02.06.2025 09:30, serial 1 as a date
    # (02.01.1904) and serial 0 (01.01.1904, before what freexl counts right).
    wb = xlwt.Workbook(encoding="utf-8")
    wb.dates_1904 = True
    ws = wb.add_sheet("1904")
    ws.write(0, 0, datetime.date(2019, 3, 15), DAY)
    ws.write(0, 1, datetime.datetime(2025, 6, 2, 9, 30), DAY_TIME)
    ws.write(0, 2, 1, DAY)
    ws.write(0, 3, 0, DAY)
    return wb


def many_strings():
    # Sheet "Metinler": 1500 shared strings "Öğrenci 0001".."Öğrenci 1500" in column A
    # (UTF-16 for the ğ), which fill several CONTINUE records, and in B1 a 6000-character
    # text of "Çağrı " repeated, which is cut across two of them.
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Metinler")
    for i in range(1500):
        ws.write(i, 0, f"Öğrenci {i + 1:04d}")
    ws.write(0, 1, "Çağrı " * 1000)
    return wb


def records(stream):
    at = 0
    while at + 4 <= len(stream):
        kind, length = struct.unpack_from("<HH", stream, at)
        yield at, kind, stream[at + 4:at + 4 + length]
        at += 4 + length


def record(kind, data=b""):
    return struct.pack("<HH", kind, len(data)) + data


def compound(stream, name="Workbook"):
    """The stream in a compound file made by xlwt; BIFF5 names it "Book"."""
    class Sink:
        data = b""

        def write(self, chunk):
            self.data += chunk

    sink = Sink()
    XlsDoc().save(sink, stream)
    if name != "Workbook":
        old = "Workbook\0".encode("utf-16-le")
        new = f"{name}\0".encode("utf-16-le")
        at = sink.data.index(old + b"\0" * (64 - len(old)))
        sink.data = (sink.data[:at] + new + b"\0" * (64 - len(new)) + struct.pack("<H", len(new)) +
                     sink.data[at + 66:])
    return sink.data


def password_protected():
    # xlwt's one-sheet workbook with an RC4 FILEPASS record after the first BOF, the
    # sheets' offsets moved to match; the rest is not encrypted, which no reader may see.
    wb = xlwt.Workbook(encoding="utf-8")
    wb.add_sheet("Gizli").write(0, 0, "parola: 1234")
    stream = wb.get_biff_data()
    filepass = record(0x002F, struct.pack("<HHH", 1, 1, 1) + bytes(range(48)))
    out = b""
    for at, kind, data in records(stream):
        if kind == 0x0085:
            data = struct.pack("<I", struct.unpack_from("<I", data)[0] + len(filepass)) + data[4:]
        out += record(kind, data)
        if at == 0:
            out += filepass
    return compound(out)


def biff5():
    # An Excel 5.0/95 (BIFF5) workbook written by hand, text in Windows-1254 (CODEPAGE
    # 1254), stream "Book". Sheet "Öğrenci Listesi":
    #   A1 "Adı Soyadı", B1 "Doğum Tarihi", C1 "Tutar"
    #   A2 "Çağrı Öztürk", B2 43539 with built-in format 14 (15.03.2019), C2 1.5 as "0.00"
    #   A3 "Işıl Güneş" as a rich text (RSTRING), B3 43466 as "dd.mm.yyyy" (01.01.2019),
    #      C3 2.25 as "0.00"
    # The "0.00" format follows "dd.mm.yyyy": freexl 1.0.6 reads a BIFF5 format's first
    # character as its length, so it would read "0.00" with the letters left over from the
    # date format after it and call it a date.
    def bof(kind):
        return record(0x0809, struct.pack("<HHHH", 0x0500, kind, 0x0DBB, 0x07CC))

    def xf(number_format):
        return record(0x00E0, struct.pack("<HHHHHHHH", 0, number_format, 0x0001, 0x20, 0, 0, 0, 0))

    def text(row, col, value):
        data = value.encode("cp1254")
        return record(0x0204, struct.pack("<HHHH", row, col, 0, len(data)) + data)

    def number(row, col, xf_index, value):
        return record(0x0203, struct.pack("<HHHd", row, col, xf_index, value))

    name = "Öğrenci Listesi".encode("cp1254")
    rich = "Işıl Güneş".encode("cp1254")

    def globals_(sheet_at):
        return (bof(0x0005) + record(0x0042, struct.pack("<H", 1254)) +
                record(0x041E, struct.pack("<HB", 0xA4, 10) + b"dd.mm.yyyy") +
                record(0x041E, struct.pack("<HB", 0xA5, 4) + b"0.00") +
                xf(0) + xf(14) + xf(0xA4) + xf(0xA5) +
                record(0x0085, struct.pack("<IBBB", sheet_at, 0, 0, len(name)) + name) +
                record(0x000A))

    sheet = (bof(0x0010) + record(0x0200, struct.pack("<HHHHH", 0, 3, 0, 3, 0)) +
             text(0, 0, "Adı Soyadı") + text(0, 1, "Doğum Tarihi") + text(0, 2, "Tutar") +
             text(1, 0, "Çağrı Öztürk") + number(1, 1, 1, 43539) + number(1, 2, 3, 1.5) +
             record(0x00D6, struct.pack("<HHHH", 2, 0, 0, len(rich)) + rich + bytes([1, 0, 0])) +
             number(2, 1, 2, 43466) + number(2, 2, 3, 2.25) + record(0x000A))
    stream = globals_(len(globals_(0))) + sheet
    return compound(stream, "Book")


def record_kinds_stream():
    # A fuzz seed: a bare BIFF8 stream with the records xlwt does not write. Globals: the
    # 1904 system, "dd.mm.yyyy hh:mm" as format 164, XFs for General, built-in 14 and
    # 164, and a shared string table whose second string is cut across a CONTINUE (after
    # a flags byte of its own) and whose first has formatting runs. Sheet: formula results
    # (a number, a text in STRING, a boolean, an error), BOOLERR, RK, MULRK, LABEL,
    # RSTRING, LABELSST, and a BLANK.
    def at(row, col, xf=0):
        return struct.pack("<HHH", row, col, xf)

    def wide(text):
        return struct.pack("<HB", len(text), 1) + text.encode("utf-16-le")

    def formula(row, col, xf, result):
        return record(0x0006, at(row, col, xf) + result + struct.pack("<HIH", 0, 0, 0))

    format_code = "dd.mm.yyyy hh:mm"
    globals_ = (record(0x0022, struct.pack("<H", 1)) +
                record(0x041E, struct.pack("<HHB", 164, len(format_code), 0) + format_code.encode()) +
                record(0x00E0, struct.pack("<HH", 0, 0)) + record(0x00E0, struct.pack("<HH", 0, 14)) +
                record(0x00E0, struct.pack("<HH", 0, 164)) +
                record(0x00FC, struct.pack("<IIHBH", 2, 2, 5, 0x09, 1) + "Çağrı".encode("utf-16-le") +
                       struct.pack("<HH", 0, 1) + struct.pack("<HB", 6, 0) + b"Ay") +
                record(0x003C, b"\x01" + "şe K".encode("utf-16-le")))
    sheet = (formula(0, 0, 1, struct.pack("<d", 42077)) + formula(0, 1, 0, bytes([0, 0, 0, 0, 0, 0, 255, 255])) +
             record(0x0207, wide("İsim Soyisim")) + formula(0, 2, 0, bytes([1, 0, 1, 0, 0, 0, 255, 255])) +
             formula(0, 3, 0, bytes([2, 0, 0x2A, 0, 0, 0, 255, 255])) +
             record(0x0205, at(1, 0) + bytes([1, 0])) + record(0x027E, at(1, 1) + struct.pack("<I", 1201 << 2 | 2)) +
             record(0x00BD, struct.pack("<HH", 1, 2) + struct.pack("<HI", 2, 43466 << 2 | 2) +
                    struct.pack("<HI", 0, 0x3FE00000) + struct.pack("<H", 3)) +
             record(0x0204, at(2, 0) + wide("Şükrü")) + record(0x00D6, at(2, 1) + wide("Ayşe") + struct.pack("<HI", 1, 0)) +
             record(0x00FD, at(2, 2) + struct.pack("<I", 0)) + record(0x00FD, at(2, 3) + struct.pack("<I", 1)) +
             record(0x0201, at(3, 0)))
    bof_globals = record(0x0809, struct.pack("<HHHHII", 0x0600, 0x0005, 0x0DBB, 0x07CC, 0, 6))
    bof_sheet = record(0x0809, struct.pack("<HHHHII", 0x0600, 0x0010, 0x0DBB, 0x07CC, 0, 6))
    name = "Sayfa1".encode("latin-1")

    def head(offset):
        return (bof_globals + globals_ + record(0x0085, struct.pack("<IBBBB", offset, 0, 0, len(name), 0) + name) +
                record(0x000A))
    return head(len(head(0))) + bof_sheet + sheet + record(0x000A)


def save(path, data):
    with open(path, "wb") as f:
        f.write(data)


def workbook_bytes(wb):
    return compound(wb.get_biff_data())


def main():
    os.makedirs(CORPUS, exist_ok=True)
    eokul_bytes = workbook_bytes(eokul())
    fixtures = {
        "eokul_sube_listesi.XLS": eokul_bytes,
        "eokul_sube_listesi_renamed.xlsx": eokul_bytes,
        "kapak_sayfali.xls": workbook_bytes(cover()),
        "hucre_turleri.xls": workbook_bytes(cell_kinds()),
        "tarih_1904.xls": workbook_bytes(date1904()),
        "paylasilan_metinler.xls": workbook_bytes(many_strings()),
        "parolali.xls": password_protected(),
        "biff5_1254.xls": biff5(),
    }
    for name, data in fixtures.items():
        save(os.path.join(HERE, name), data)
    # Seeds: small whole files, and bare workbook streams, which the fuzz target puts
    # into a compound file itself so that mutations reach the records.
    for name in ("kapak_sayfali.xls", "hucre_turleri.xls", "tarih_1904.xls", "parolali.xls", "biff5_1254.xls"):
        save(os.path.join(CORPUS, name), fixtures[name])
    save(os.path.join(CORPUS, "eokul.biff"), eokul().get_biff_data())
    save(os.path.join(CORPUS, "hucre_turleri.biff"), cell_kinds().get_biff_data())
    save(os.path.join(CORPUS, "record_kinds.biff"), record_kinds_stream())


if __name__ == "__main__":
    main()
