#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes one class list as three workbooks for the reader benchmark, each by an
independent writer: .xlsx by openpyxl, Excel 97-2003 .xls by xlwt, .ods by odfpy. Number,
name, birth date (a real date cell), class and a parent's telephone; the same seed gives
the same list.

    make_workbooks.py ROWS OUT_FOLDER
"""
import datetime
import os
import random
import sys

NAMES = ["Çağrı Güneş", "İlayda Işık", "Şükrü Öztürk", "Gülşen Ağaoğlu", "Ömer Çelik",
         "Ayşe Yıldız", "Emre Doğan", "Zeynep Kılıç", "Mehmet Şahin", "Elif Aydın"]
HEADER = ["Sıra No", "Adı Soyadı", "Doğum Tarihi", "Sınıfı", "Veli Telefonu"]


def rows(count):
    random.seed(7)
    for i in range(count):
        birth = datetime.date(random.randint(2016, 2022), random.randint(1, 12), random.randint(1, 28))
        yield [i + 1, random.choice(NAMES), birth, "1-A", f"0532 {i % 1000:03} 22 33"]


def write_xlsx(count, path):
    import openpyxl
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.append(HEADER)
    for row in rows(count):
        sheet.append(row)
        sheet.cell(row=sheet.max_row, column=3).number_format = "dd.mm.yyyy"
    book.save(path)


def write_xls(count, path):
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Liste")
    date = xlwt.easyxf(num_format_str="dd.mm.yyyy")
    for c, name in enumerate(HEADER):
        sheet.write(0, c, name)
    for r, row in enumerate(rows(count), start=1):
        for c, value in enumerate(row):
            sheet.write(r, c, value, date) if c == 2 else sheet.write(r, c, value)
    book.save(path)


def write_ods(count, path):
    from odf.opendocument import OpenDocumentSpreadsheet
    from odf.table import Table, TableRow, TableCell
    from odf.text import P
    doc = OpenDocumentSpreadsheet()
    table = Table(name="Liste")

    def text_cell(value):
        cell = TableCell(valuetype="string")
        cell.addElement(P(text=value))
        return cell

    header = TableRow()
    for name in HEADER:
        header.addElement(text_cell(name))
    table.addElement(header)
    for number, name, birth, klass, phone in rows(count):
        row = TableRow()
        cell = TableCell(valuetype="float", value=number)
        cell.addElement(P(text=str(number)))
        row.addElement(cell)
        row.addElement(text_cell(name))
        cell = TableCell(valuetype="date", datevalue=birth.isoformat())
        cell.addElement(P(text=birth.strftime("%d.%m.%Y")))
        row.addElement(cell)
        row.addElement(text_cell(klass))
        row.addElement(text_cell(phone))
        table.addElement(row)
    doc.spreadsheet.addElement(table)
    doc.save(path)


if __name__ == "__main__":
    count, folder = int(sys.argv[1]), sys.argv[2]
    write_xlsx(count, os.path.join(folder, "list.xlsx"))
    write_xls(count, os.path.join(folder, "list.xls"))
    write_ods(count, os.path.join(folder, "list.ods"))
