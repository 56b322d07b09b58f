#!/usr/bin/python3
# Writes the pre-school draw's applicant lists: the same applicants as UTF-8 CSV,
# Windows-1254 CSV, .xlsx (openpyxl: T.C. numbers as number cells, dates as date cells)
# and .ods (odfpy, likewise). Their draw lists must have the same fingerprint. Run once
# from anywhere; the output is committed, and the bytes come out the same on every run.
import datetime
import io
import os
import zipfile

import openpyxl
from odf.opendocument import OpenDocumentSpreadsheet
from odf.table import Table, TableCell, TableRow
from odf.text import P

HERE = os.path.dirname(os.path.abspath(__file__))
FIXED_TIME = (2024, 1, 1, 0, 0, 0)

HEADER = ["S.No", "T.C. Kimlik No", "Adı Soyadı", "Doğum Tarihi", "Kayıt Alanı", "Kurasız", "Ertelendi"]
# (T.C., name, birth date or the text of one that does not exist, area, without a draw, deferred)
# Months at 30 September 2027 in the comments.
APPLICANTS = [
    (11111111110, "Ayşe Yılmaz", datetime.date(2022, 5, 10), "Evet", "", ""),      # 64
    (22222222220, "Mehmet Kaya", datetime.date(2022, 9, 30), "Hayır", "", ""),     # 60
    (33333333330, "Zeynep Şahin", datetime.date(2022, 1, 15), "Evet", "Evet", ""),  # 68, without a draw
    (44444444440, "Emre Çelik", datetime.date(2021, 10, 1), "Hayır", "", "Evet"),   # 71, deferred
    (55555555550, "Elif Öztürk", datetime.date(2021, 9, 30), "Evet", "", ""),      # 72, too old
    (66666666660, "Can Doğan", datetime.date(2022, 3, 12), "Evet", "", ""),        # 66
    (77777777770, "İpek Güneş", datetime.date(2022, 7, 20), "Hayır", "", ""),      # 62
    (88888888880, "Ömer Aydın", datetime.date(2022, 11, 5), "Hayır", "", ""),      # 58
    (11111111110, "Ayşe Yılmaz", datetime.date(2022, 5, 11), "Evet", "", ""),      # the same T.C.
    (99999999990, "MEHMET  KAYA", datetime.date(2022, 9, 30), "Hayır", "", ""),    # the same name and birth
    (12121212120, "Gülşen Işık", "31.02.2022", "Evet", "", ""),                    # no such day
    (13131313130, "Ali Er", datetime.date(2023, 1, 15), "Evet", "", ""),           # 56
    (14141414140, "Deniz Ak", datetime.date(2023, 10, 1), "Hayır", "", ""),        # 47
    (15151515150, "Selin Su", datetime.date(2024, 1, 1), "Evet", "", ""),          # 44
    (16161616160, "Kerem Taş", datetime.date(2024, 9, 30), "Hayır", "", ""),       # 36
    (17171717170, "Defne Kar", datetime.date(2024, 10, 1), "Evet", "", ""),        # 35, too young
    (18181818180, "Ece Tan", datetime.date(2022, 2, 20), "Bilmiyorum", "", ""),    # 67, unclear area
]


def rows():
    for number, (tc, name, born, area, no_draw, deferred) in enumerate(APPLICANTS, start=1):
        yield number, tc, name, born, area, no_draw, deferred


def csv_text():
    lines = [";".join(HEADER)]
    for number, tc, name, born, area, no_draw, deferred in rows():
        shown = born if isinstance(born, str) else born.strftime("%d.%m.%Y")
        lines.append(";".join([str(number), str(tc), name, shown, area, no_draw, deferred]))
    return "\r\n".join(lines) + "\r\n"


def repack(data):
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(data)) as src, zipfile.ZipFile(out, "w") as dst:
        for info in src.infolist():
            fixed = zipfile.ZipInfo(info.filename, FIXED_TIME)
            fixed.compress_type = info.compress_type
            fixed.external_attr = info.external_attr
            dst.writestr(fixed, src.read(info.filename))
    return out.getvalue()


def xlsx():
    wb = openpyxl.Workbook()
    wb.properties.creator = "make_kura_fixtures.py"
    wb.properties.created = wb.properties.modified = datetime.datetime(2024, 1, 1)
    ws = wb.active
    ws.title = "Başvurular"
    ws.append(HEADER)
    for number, tc, name, born, area, no_draw, deferred in rows():
        ws.append([number, tc, name, born, area or None, no_draw or None, deferred or None])
        if not isinstance(born, str):
            ws.cell(row=ws.max_row, column=4).number_format = "dd.mm.yyyy"
    buffer = io.BytesIO()
    wb.save(buffer)
    return repack(buffer.getvalue())


def ods():
    doc = OpenDocumentSpreadsheet()
    sheet = Table(name="Başvurular")

    def text(value):
        cell = TableCell(valuetype="string")
        cell.addElement(P(text=value))
        return cell

    def number(value):
        cell = TableCell(valuetype="float", value=value)
        cell.addElement(P(text=str(value)))
        return cell

    def date(value):
        cell = TableCell(valuetype="date", datevalue=value.isoformat())
        cell.addElement(P(text=value.strftime("%d.%m.%Y")))
        return cell

    def add(cells):
        r = TableRow()
        for cell in cells:
            r.addElement(cell)
        sheet.addElement(r)

    add([text(h) for h in HEADER])
    for number_, tc, name, born, area, no_draw, deferred in rows():
        add([number(number_), number(tc), text(name), text(born) if isinstance(born, str) else date(born),
             text(area) if area else TableCell(), text(no_draw) if no_draw else TableCell(),
             text(deferred) if deferred else TableCell()])
    doc.spreadsheet.addElement(sheet)
    buffer = io.BytesIO()
    doc.write(buffer)
    return repack(buffer.getvalue())


def main():
    text = csv_text()
    with open(os.path.join(HERE, "basvurular.csv"), "wb") as f:
        f.write(b"\xef\xbb\xbf" + text.encode("utf-8"))
    with open(os.path.join(HERE, "basvurular_1254.csv"), "wb") as f:
        f.write(text.encode("cp1254"))
    with open(os.path.join(HERE, "basvurular.xlsx"), "wb") as f:
        f.write(xlsx())
    with open(os.path.join(HERE, "basvurular.ods"), "wb") as f:
        f.write(ods())


if __name__ == "__main__":
    main()
