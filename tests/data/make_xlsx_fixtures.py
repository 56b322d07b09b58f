#!/usr/bin/python3
# Writes the .xlsx fixtures of xlsx_reader_test and the seeds of the xlsx fuzz target.
# Workbooks a real writer makes come from openpyxl (Debian's python3-openpyxl); the
# hand-made and hostile ones from zipfile. Run once from anywhere; the output is
# committed, and the bytes come out the same on every run.
import datetime
import io
import os
import struct
import zipfile

import openpyxl
from openpyxl.styles import Font

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "..", "..", "fuzz", "corpus", "xlsx")
FIXED_TIME = (2024, 1, 1, 0, 0, 0)

STUDENTS = [
    (1, "Çağrı Öztürk", datetime.date(2018, 3, 5)),
    (2, "Şükrü Işık", datetime.date(2017, 12, 31)),
    (3, "İpek Güneş", datetime.date(2018, 9, 30)),
    (4, "Ayşe Yılmaz", datetime.date(2019, 1, 1)),
    (5, "Gülşen Doğan", datetime.date(2016, 2, 29)),
]
HEADER = ["Sıra No", "Adı Soyadı", "Doğum Tarihi"]


def repack(data, compression=zipfile.ZIP_DEFLATED):
    """The same package with fixed timestamps, so that a rerun changes no byte."""
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(data)) as src, zipfile.ZipFile(out, "w") as dst:
        for info in src.infolist():
            fixed = zipfile.ZipInfo(info.filename, FIXED_TIME)
            fixed.compress_type = compression
            dst.writestr(fixed, src.read(info.filename))
    return out.getvalue()


def save_openpyxl(wb):
    wb.properties.creator = "make_xlsx_fixtures.py"
    wb.properties.created = wb.properties.modified = datetime.datetime(2024, 1, 1)
    buffer = io.BytesIO()
    wb.save(buffer)
    return repack(buffer.getvalue())


def class_list(text_dates):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Sınıf Listesi"
    ws.append(HEADER)
    for cell in ws[1]:
        cell.font = Font(bold=True)
    for number, name, born in STUDENTS:
        ws.append([number, name, born.strftime("%d.%m.%Y") if text_dates else born])
        if not text_dates:
            ws.cell(row=ws.max_row, column=3).number_format = "dd.mm.yyyy"
    return save_openpyxl(wb)


def date1904():
    wb = openpyxl.Workbook()
    wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    ws = wb.active
    ws.append(HEADER)
    for number, name, born in STUDENTS[:2]:
        ws.append([number, name, born])
        ws.cell(row=ws.max_row, column=3).number_format = "dd.mm.yyyy"
    return save_openpyxl(wb)


def date_edges():
    # openpyxl's own serial arithmetic, independent of ours, places these.
    wb = openpyxl.Workbook()
    ws = wb.active
    rows = [
        (datetime.date(1900, 1, 1), "dd.mm.yyyy"),
        (datetime.date(1900, 2, 28), "dd.mm.yyyy"),
        (datetime.date(1900, 3, 1), "dd.mm.yyyy"),
        (datetime.date(2000, 2, 29), "mm-dd-yy"),  # built-in 14, dd.mm.yyyy in Turkish Excel
        (datetime.date(9999, 12, 31), "d mmmm yyyy"),
        (datetime.datetime(2018, 3, 5, 14, 30), "dd.mm.yyyy hh:mm"),
        (datetime.time(12, 30), "hh:mm"),
        (datetime.timedelta(hours=36), "[h]:mm:ss"),
    ]
    for value, code in rows:
        ws.append([value])
        ws.cell(row=ws.max_row, column=1).number_format = code
    return save_openpyxl(wb)


def gaps():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws["A1"] = "Sıra No"
    ws["C1"] = "Doğum Tarihi"
    ws["D1"].font = Font(bold=True)  # styled but empty: trails off the row
    ws["B3"] = "Zeynep Kılıç"
    ws["E5"] = 7
    return save_openpyxl(wb)


def sheets():
    # A cover sheet, a chart sheet, then the list: two worksheets to choose from.
    wb = openpyxl.Workbook()
    cover = wb.active
    cover.title = "Kapak"
    cover["A1"] = "2025-2026 Eğitim Öğretim Yılı"
    cover["A2"] = "1/A Şubesi Öğrenci Listesi"
    wb.create_chartsheet("Grafik")
    ws = wb.create_sheet("Öğrenciler")
    ws.append(HEADER)
    for number, name, born in STUDENTS[:3]:
        ws.append([number, name, born])
        ws.cell(row=ws.max_row, column=3).number_format = "dd.mm.yyyy"
    return save_openpyxl(wb)


def cell_formats():
    # Each value with the format a school's list would give it; openpyxl stores "0",
    # "#,##0.00" and "0%" as built-ins 1, 4 and 9, the others as the workbook's own.
    # Its formulas carry no cached result.
    wb = openpyxl.Workbook()
    ws = wb.active
    rows = [
        (datetime.datetime(2025, 6, 2, 9, 30), "dd.mm.yyyy hh:mm"),
        (datetime.datetime(2025, 6, 2, 9, 30, 15), "dd.mm.yyyy hh:mm:ss"),
        (datetime.date(2019, 3, 15), "d mmmm yyyy"),
        (10000000146, "General"),
        (10000000146, "0"),
        (1234.5, "#,##0.00"),
        (0.25, "0%"),
    ]
    for value, code in rows:
        ws.append([value])
        ws.cell(row=ws.max_row, column=1).number_format = code
    ws.append(["Toplam", "=SUM(A6:A7)", "son"])
    return save_openpyxl(wb)


MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships"


def package(sheet, shared=None, workbook_pr="", compression=zipfile.ZIP_DEFLATED):
    """A minimal workbook around a hand-written sheet."""
    rels = f'<Relationship Id="rId1" Type="{REL_NS}/worksheet" Target="worksheets/sheet1.xml"/>'
    if shared is not None:
        rels += f'<Relationship Id="rId2" Type="{REL_NS}/sharedStrings" Target="sharedStrings.xml"/>'
    parts = {
        "[Content_Types].xml":
            '<?xml version="1.0" encoding="UTF-8"?>'
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/></Types>',
        "_rels/.rels":
            f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG_REL_NS}">'
            f'<Relationship Id="rId1" Type="{REL_NS}/officeDocument" Target="xl/workbook.xml"/>'
            '</Relationships>',
        "xl/workbook.xml":
            f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="{MAIN_NS}" xmlns:r="{REL_NS}">'
            f'{workbook_pr}<sheets><sheet name="Sayfa1" sheetId="1" r:id="rId1"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels":
            f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG_REL_NS}">{rels}</Relationships>',
        "xl/worksheets/sheet1.xml": sheet,
    }
    if shared is not None:
        parts["xl/sharedStrings.xml"] = shared
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for name, text in parts.items():
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = compression
            z.writestr(info, text.encode("utf-8") if isinstance(text, str) else text)
    return out.getvalue()


def worksheet(rows):
    return f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{MAIN_NS}"><sheetData>{rows}</sheetData></worksheet>'


def inline_strings():
    # Rows and cells without r follow the ones before; rich runs join, phonetic runs
    # (rPh) are left out; _xHHHH_ escapes are decoded, _x005F_ guards a literal one.
    return package(worksheet(
        '<row r="1">'
        '<c r="A1" t="inlineStr"><is><t>Adı Soyadı</t></is></c>'
        '<c t="inlineStr"><is><r><rPr><b/></rPr><t>Emre </t></r><r><t xml:space="preserve">Çelik</t></r>'
        '<rPh sb="0" eb="1"><t>エムレ</t></rPh></is></c>'
        '<c t="inlineStr"><is><t>satır_x000D__x000A_sonu _x005F_x000D_</t></is></c>'
        '</row>'
        '<row>'
        '<c t="str"><f>A1&amp;"!"</f><v>Adı Soyadı!</v></c>'
        '<c t="b"><v>1</v></c>'
        '<c t="e"><f>1/0</f><v>#DIV/0!</v></c>'
        '<c t="n"><v>0.1</v></c>'
        '</row>'))


def zip_entry_offsets(data, name):
    """Offsets of the local header and the central directory entry of a part."""
    encoded = name.encode()
    local = central = None
    i = 0
    while True:
        i = data.find(b"PK", i)
        if i < 0:
            break
        if data[i:i + 4] == b"PK\x03\x04":
            n = struct.unpack_from("<H", data, i + 26)[0]
            if data[i + 30:i + 30 + n] == encoded:
                local = i
        elif data[i:i + 4] == b"PK\x01\x02":
            n = struct.unpack_from("<H", data, i + 28)[0]
            if data[i + 46:i + 46 + n] == encoded:
                central = i
        i += 2
    return local, central


def declare_size(data, name, size):
    """The package with the part's uncompressed size declared as `size`, in both headers."""
    local, central = zip_entry_offsets(data, name)
    out = bytearray(data)
    struct.pack_into("<I", out, local + 22, size)
    struct.pack_into("<I", out, central + 24, size)
    return bytes(out)


SHEET = "xl/worksheets/sheet1.xml"


def huge_declared():
    # A small part that says it inflates to nearly 4 GiB: refused before inflating.
    return declare_size(package(worksheet('<row r="1"><c r="A1"><v>1</v></c></row>')), SHEET, 0xFFFFFFF0)


def bomb():
    # 8 MiB of spaces inside sheetData deflate to a few KB; the part says 100 bytes.
    sheet = worksheet(" " * (8 << 20))
    return declare_size(package(sheet), SHEET, 100)


def deep():
    return package(f'<worksheet xmlns="{MAIN_NS}"><sheetData>' + "<row>" * 100000)


def doctype():
    laughs = "".join(f'<!ENTITY l{i} "&l{i - 1};&l{i - 1};&l{i - 1};&l{i - 1};&l{i - 1};">' for i in range(1, 10))
    sheet = (f'<?xml version="1.0"?><!DOCTYPE worksheet [<!ENTITY l0 "ha">{laughs}]>'
             f'<worksheet xmlns="{MAIN_NS}"><sheetData><row><c t="inlineStr"><is><t>&l9;</t></is></c></row>'
             '</sheetData></worksheet>')
    return package(sheet)


def shared_index():
    shared = (f'<?xml version="1.0" encoding="UTF-8"?><sst xmlns="{MAIN_NS}" count="2" uniqueCount="2">'
              '<si><t>Adı Soyadı</t></si><si><t>Elif Şahin</t></si></sst>')
    return package(worksheet('<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>2</v></c></row>'), shared)


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    fixtures = {
        "class_list.xlsx": class_list(text_dates=False),
        "class_list_text_dates.xlsx": class_list(text_dates=True),
        "date1904.xlsx": date1904(),
        "date_edges.xlsx": date_edges(),
        "gaps.xlsx": gaps(),
        "sheets.xlsx": sheets(),
        "cell_formats.xlsx": cell_formats(),
        "inline_strings.xlsx": inline_strings(),
        "not_a_zip.xlsx": "Sıra No;Adı Soyadı;Doğum Tarihi\r\n1;Çağrı Öztürk;05.03.2018\r\n".encode("utf-8"),
        "huge_declared.xlsx": huge_declared(),
        "bomb.xlsx": bomb(),
        "deep.xlsx": deep(),
        "doctype.xlsx": doctype(),
        "shared_index.xlsx": shared_index(),
    }
    fixtures["truncated.xlsx"] = fixtures["class_list.xlsx"][:len(fixtures["class_list.xlsx"]) // 2]
    for name, data in fixtures.items():
        write(HERE, name, data)

    # Seeds: the fixtures (the bomb aside: the fuzzer's limits stop it at once anyway),
    # a stored copy whose XML the fuzzer can change byte by byte, and inputs for the
    # target's other form, the sheet, shared strings and styles parts joined by NUL.
    for name, data in fixtures.items():
        if name != "bomb.xlsx":
            write(CORPUS, name, data)
    write(CORPUS, "class_list_stored.xlsx", repack(fixtures["class_list.xlsx"], zipfile.ZIP_STORED))
    styles = (f'<styleSheet xmlns="{MAIN_NS}"><numFmts count="1"><numFmt numFmtId="164" formatCode="dd.mm.yyyy"/>'
              '</numFmts><cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="14"/></cellXfs>'
              '</styleSheet>')
    shared = f'<sst xmlns="{MAIN_NS}"><si><t>Adı Soyadı</t></si><si><r><t>Ece </t></r><r><t>Ak</t></r></si></sst>'
    sheet = worksheet('<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" s="1"><v>43164</v></c></row>'
                      '<row r="3"><c t="s"><v>1</v></c><c s="2"><v>60</v></c><c t="b"><v>0</v></c>'
                      '<c t="inlineStr"><is><t>a_x000D_b</t></is></c><c t="d"><v>2018-03-05</v></c></row>')
    write(CORPUS, "parts_class_list", "\0".join([sheet, shared, styles]).encode("utf-8"))
    write(CORPUS, "parts_1904", "\0".join([sheet, shared, styles, "1904"]).encode("utf-8"))


if __name__ == "__main__":
    main()
