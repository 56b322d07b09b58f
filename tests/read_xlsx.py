#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints what a workbook holds, one fact a line, for the writer's tests to check.

  sheet <name>                       every sheet, in order
  dimension <sheet> <ref>            as the sheet's XML declares it
  freeze <sheet> <cell>              top-left cell of the scrolling pane
  autofilter <sheet> <ref>
  width <sheet> <column> <width>     columns with a width set
  cell <sheet> <ref> <kind> <number format> <bold> <value>
      kind: s text, n number, d date (value as yyyy-mm-dd, then " hh:mm" or " hh:mm:ss"
      where it has a time of day; a time alone as hh:mm); text escaped as \\ \n \r \t

Fields are tab-separated. With --no-cells only the sheet list and dimensions are read,
straight from the XML, so a million-row sheet costs nothing.
"""
import datetime
import re
import sys
import zipfile


def escape(text):
    return (text.replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r")
            .replace("\t", "\\t"))


def dimensions(path):
    with zipfile.ZipFile(path) as z:
        workbook = z.read("xl/workbook.xml").decode("utf-8")
        names = re.findall(r'<sheet [^>]*name="([^"]*)"', workbook)
        for i, name in enumerate(names, start=1):
            with z.open("xl/worksheets/sheet%d.xml" % i) as f:
                head = f.read(4096).decode("utf-8", "replace")
            m = re.search(r'<dimension ref="([^"]*)"', head)
            print("dimension\t%s\t%s" % (name, m.group(1) if m else ""))
    return names


def shown_date(value):
    """openpyxl's datetime, date, time (a time format on a number below 1) or timedelta."""
    if isinstance(value, datetime.timedelta):
        return str(value)
    if isinstance(value, datetime.date) and not isinstance(value, datetime.datetime):
        return value.isoformat()
    clock = value.time() if isinstance(value, datetime.datetime) else value
    shown = "%02d:%02d" % (clock.hour, clock.minute)
    if clock.second != 0:
        shown += ":%02d" % clock.second
    if isinstance(value, datetime.time):
        return shown
    day = value.date().isoformat()
    return day if clock == datetime.time(0) else day + " " + shown


def main():
    path = sys.argv[-1]
    names = dimensions(path)
    for name in names:
        print("sheet\t%s" % name)
    if "--no-cells" in sys.argv:
        return
    import openpyxl
    wb = openpyxl.load_workbook(path)
    for ws in wb.worksheets:
        if ws.freeze_panes:
            print("freeze\t%s\t%s" % (ws.title, ws.freeze_panes))
        if ws.auto_filter.ref:
            print("autofilter\t%s\t%s" % (ws.title, ws.auto_filter.ref))
        for letter, dim in sorted(ws.column_dimensions.items()):
            if dim.customWidth:
                print("width\t%s\t%s\t%.2f" % (ws.title, letter, dim.width))
        for row in ws.iter_rows():
            for c in row:
                if c.value is None:
                    continue
                if c.is_date:
                    kind, value = "d", shown_date(c.value)
                elif isinstance(c.value, (int, float)):
                    kind, value = "n", repr(float(c.value))
                else:
                    kind, value = "s", escape(str(c.value))
                bold = "1" if c.font is not None and c.font.b else "0"
                print("cell\t%s\t%s\t%s\t%s\t%s\t%s"
                      % (ws.title, c.coordinate, kind, c.number_format, bold, value))


main()
