#!/usr/bin/python3
# Writes the .ods fixtures of ods_reader_test and the seeds of the ods fuzz target.
# Spreadsheets a real writer makes come from python3-odf (Debian's odfpy); the hostile
# ones from zipfile. Run once from anywhere; the output is committed, and the bytes come
# out the same on every run (odfpy stamps its entries with the time: they are repacked
# with a fixed one).
import io
import os
import zipfile

from odf import teletype
from odf.office import Annotation
from odf.opendocument import OpenDocumentSpreadsheet, OpenDocumentText
from odf.table import CoveredTableCell, Table, TableCell, TableColumn, TableRow
from odf.text import LineBreak, P, Span

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "..", "..", "fuzz", "corpus", "ods")
FIXED_TIME = (2024, 1, 1, 0, 0, 0)
MIMETYPE = "application/vnd.oasis.opendocument.spreadsheet"


def repack(data):
    """The same package with fixed timestamps, mimetype first and stored."""
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(data)) as src, zipfile.ZipFile(out, "w") as dst:
        for info in src.infolist():
            fixed = zipfile.ZipInfo(info.filename, FIXED_TIME)
            fixed.compress_type = info.compress_type
            fixed.external_attr = info.external_attr
            dst.writestr(fixed, src.read(info.filename))
    return out.getvalue()


def save(doc):
    buffer = io.BytesIO()
    doc.write(buffer)
    return repack(buffer.getvalue())


def text_cell(text, **args):
    cell = TableCell(valuetype="string", **args)
    for line in text.split("\n\n"):  # a blank line starts a new paragraph
        p = P()
        teletype.addTextToElement(p, line)  # spaces, tabs, line breaks as elements
        cell.addElement(p)
    return cell


def number_cell(value):
    cell = TableCell(valuetype="float", value=value)
    cell.addElement(P(text=str(value)))
    return cell


def date_cell(iso, shown):
    cell = TableCell(valuetype="date", datevalue=iso)
    cell.addElement(P(text=shown))
    return cell


def empty_cells(count):
    return TableCell(numbercolumnsrepeated=count)


def row(*cells, repeat=None):
    r = TableRow(numberrowsrepeated=repeat) if repeat else TableRow()
    for cell in cells:
        r.addElement(cell)
    return r


COLUMNS = 7
LAST_COLUMN = 16384  # LibreOffice's last column: rows end with the empty rest of it


def list_row(*cells):
    """A row as LibreOffice writes one: its cells, then the rest of the columns empty."""
    return row(*cells, empty_cells(LAST_COLUMN - COLUMNS))


def class_list():
    # An e-Okul-like list: a merged title, a header, children with date cells and a date
    # typed as text, a note on a cell, a multi-line address, a registration date-time,
    # empty rows and cells repeated in the middle and at the end, and a second sheet with
    # counts, one of them a formula LibreOffice never computed.
    doc = OpenDocumentSpreadsheet()
    sheet = Table(name="1-A Şubesi")
    sheet.addElement(TableColumn(numbercolumnsrepeated=LAST_COLUMN))

    title = text_cell("T.C. ÇANKAYA İLKOKULU 1/A SINIFI ÖĞRENCİ LİSTESİ", numbercolumnsspanned=COLUMNS)
    sheet.addElement(list_row(title, *[CoveredTableCell() for _ in range(COLUMNS - 1)]))
    header = ["S.No", "Öğrenci No", "Adı Soyadı", "Cinsiyeti", "Doğum Tarihi", "Kayıt Tarihi", "Adres"]
    sheet.addElement(list_row(*[text_cell(h) for h in header]))

    noted = text_cell("Çağrı Öztürk")
    note = Annotation()
    note.addElement(P(text="Nakil geldi"))
    noted.addElement(note)
    sheet.addElement(list_row(number_cell(1), number_cell(1234), noted, text_cell("Erkek"),
                              date_cell("2018-03-05", "05.03.2018"),
                              date_cell("2025-06-02T09:30:00", "02.06.2025 09:30"),
                              text_cell("Atatürk Cad. No: 5\n\nÇankaya  / Ankara")))
    address = TableCell(valuetype="string")
    p = P(text="Kızılay Mah.")
    p.addElement(LineBreak())
    span = Span(text="Çankaya")
    p.addElement(span)
    address.addElement(p)
    sheet.addElement(list_row(number_cell(2), number_cell(1235), text_cell("Şükrü Işık"), text_cell("Erkek"),
                              text_cell("31.12.2017"), empty_cells(1), address))
    sheet.addElement(row(empty_cells(LAST_COLUMN), repeat=2))
    sheet.addElement(list_row(number_cell(3), number_cell(1236), text_cell("İpek Güneş"), text_cell("Kız"),
                              date_cell("2018-09-30", "30.09.2018")))
    sheet.addElement(list_row(number_cell(4), number_cell(1240), text_cell("Gülşen Doğan"), empty_cells(2),
                              date_cell("2025-06-02T09:30:15", "02.06.2025 09:30:15")))
    sheet.addElement(row(empty_cells(LAST_COLUMN), repeat=1048576 - 9))
    doc.spreadsheet.addElement(sheet)

    summary = Table(name="Özet")
    computed = TableCell(formula="of:=COUNTIF($'1-A Şubesi'.D3:D9;\"Erkek\")", valuetype="float", value=2)
    computed.addElement(P(text="2"))
    summary.addElement(row(text_cell("Erkek"), computed))
    uncomputed = TableCell(formula="of:=COUNTIF($'1-A Şubesi'.D3:D9;\"Kız\")")
    summary.addElement(row(text_cell("Kız"), uncomputed))
    doc.spreadsheet.addElement(summary)
    return save(doc)


def text_document():
    doc = OpenDocumentText()
    doc.text.addElement(P(text="Sınıf listesi değil, bir mektup."))
    return save(doc)


OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"
TEXT = "urn:oasis:names:tc:opendocument:xmlns:text:1.0"
MANIFEST = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"


def content(body, prolog=""):
    return (f'<?xml version="1.0" encoding="UTF-8"?>{prolog}<office:document-content xmlns:office="{OFFICE}" '
            f'xmlns:table="{TABLE}" xmlns:text="{TEXT}" office:version="1.2"><office:body><office:spreadsheet>'
            f'{body}</office:spreadsheet></office:body></office:document-content>')


def package(content_xml, manifest=None):
    """A minimal spreadsheet around a hand-written content.xml."""
    if manifest is None:
        manifest = (f'<manifest:manifest xmlns:manifest="{MANIFEST}" manifest:version="1.2">'
                    f'<manifest:file-entry manifest:full-path="/" manifest:media-type="{MIMETYPE}"/>'
                    '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
                    '</manifest:manifest>')
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for name, data, method in [("mimetype", MIMETYPE, zipfile.ZIP_STORED),
                                   ("content.xml", content_xml, zipfile.ZIP_DEFLATED),
                                   ("META-INF/manifest.xml", manifest, zipfile.ZIP_DEFLATED)]:
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = method
            z.writestr(info, data.encode("utf-8") if isinstance(data, str) else data)
    return out.getvalue()


def cell(text):
    return f'<table:table-cell office:value-type="string"><text:p>{text}</text:p></table:table-cell>'


HUGE = 2 ** 31


def huge_rows():
    # 2^31 empty rows between two with a value: past the row limit.
    return package(content(f'<table:table table:name="A"><table:table-row>{cell("üst")}</table:table-row>'
                           f'<table:table-row table:number-rows-repeated="{HUGE}"><table:table-cell/>'
                           f'</table:table-row><table:table-row>{cell("alt")}</table:table-row></table:table>'))


def huge_columns():
    # 2^31 empty cells before a value: past the column limit.
    return package(content(f'<table:table table:name="A"><table:table-row>'
                           f'<table:table-cell table:number-columns-repeated="{HUGE}"/>{cell("sağ")}'
                           '</table:table-row></table:table>'))


def huge_trailing():
    # 2^31 empty cells after the last value and 2^31 empty rows after the last row, each
    # run twice: nothing to give out, read at once.
    empty_row = (f'<table:table-row table:number-rows-repeated="{HUGE}">'
                 f'<table:table-cell table:number-columns-repeated="{HUGE}"/></table:table-row>')
    return package(content(f'<table:table table:name="A"><table:table-row>{cell("tek")}'
                           f'<table:table-cell table:number-columns-repeated="{HUGE}"/>'
                           f'<table:table-cell table:number-columns-repeated="{HUGE}"/></table:table-row>'
                           f'{empty_row}{empty_row}</table:table>'))


def huge_repeated_value():
    # A cell with a value repeated 2^31 times, in a row repeated 2^31 times.
    return package(content(f'<table:table table:name="A"><table:table-row table:number-rows-repeated="{HUGE}">'
                           f'<table:table-cell table:number-columns-repeated="{HUGE}" office:value-type="float" '
                           'office:value="1"/></table:table-row></table:table>'))


def deep():
    return package(content('<table:table table:name="A"><table:table-row><table:table-cell><text:p>'
                           + "<text:span>" * 100000))


def doctype():
    laughs = "".join(f'<!ENTITY l{i} "&l{i - 1};&l{i - 1};&l{i - 1};&l{i - 1};&l{i - 1};">' for i in range(1, 10))
    return package(content(f'<table:table table:name="A"><table:table-row>{cell("&l9;")}</table:table-row>'
                           '</table:table>', f'<!DOCTYPE office:document-content [<!ENTITY l0 "ha">{laughs}]>'))


def encrypted():
    # What a password gives: content.xml encrypted, the manifest saying how.
    manifest = (f'<manifest:manifest xmlns:manifest="{MANIFEST}" manifest:version="1.2">'
                f'<manifest:file-entry manifest:full-path="/" manifest:media-type="{MIMETYPE}"/>'
                '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml" '
                'manifest:size="1024"><manifest:encryption-data manifest:checksum-type="SHA1/1K" '
                'manifest:checksum="AAAA"><manifest:algorithm manifest:algorithm-name="Blowfish CFB" '
                'manifest:initialisation-vector="AAAA"/></manifest:encryption-data></manifest:file-entry>'
                '</manifest:manifest>')
    return package(bytes(range(256)) * 4, manifest)


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    fixtures = {
        "class_list.ods": class_list(),
        "text_document.ods": text_document(),
        "not_a_zip.ods": "S.No;Adı Soyadı;Doğum Tarihi\r\n1;Çağrı Öztürk;05.03.2018\r\n".encode("utf-8"),
        "huge_rows.ods": huge_rows(),
        "huge_columns.ods": huge_columns(),
        "huge_trailing.ods": huge_trailing(),
        "huge_repeated_value.ods": huge_repeated_value(),
        "deep.ods": deep(),
        "doctype.ods": doctype(),
        "encrypted.ods": encrypted(),
    }
    fixtures["truncated.ods"] = fixtures["class_list.ods"][:len(fixtures["class_list.ods"]) // 2]
    for name, data in fixtures.items():
        write(HERE, name, data)

    # Seeds: the fixtures, and for the target's other form the content.xml of the class
    # list on its own, which the target puts into a fixed package.
    for name, data in fixtures.items():
        write(CORPUS, name, data)
    with zipfile.ZipFile(io.BytesIO(fixtures["class_list.ods"])) as z:
        write(CORPUS, "content_class_list.xml", z.read("content.xml"))


if __name__ == "__main__":
    main()
