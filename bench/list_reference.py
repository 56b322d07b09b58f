#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The yardstick for yasliste: a short script with the csv and datetime modules that does
the same work on a ';' CSV list with a "Doğum Tarihi" column: whole calendar months at
30 September of the year given, the status looked up in the same table, three columns
appended (the codes and texts from the same rule file).
Usage: list_reference.py RULES.json YEAR IN.csv OUT.csv"""
import calendar
import csv
import datetime
import json
import sys


def months(birth, ref):
    m = (ref.year - birth.year) * 12 + ref.month - birth.month
    due = min(birth.day, calendar.monthrange(ref.year, ref.month)[1])
    return m if ref.day >= due else m - 1


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        bands = sorted(((b["from"], b["code"], b["text"]) for b in json.load(f)["bands"]),
                       reverse=True)
    ref = datetime.date(int(sys.argv[2]), 9, 30)
    with open(sys.argv[3], encoding="utf-8-sig", newline="") as src, \
         open(sys.argv[4], "w", encoding="utf-8-sig", newline="") as dst:
        reader = csv.reader(src, delimiter=";")
        writer = csv.writer(dst, delimiter=";")
        header = next(reader)
        col = header.index("Doğum Tarihi")
        writer.writerow(header + ["Ay", "Durum", "Açıklama"])
        for row in reader:
            try:
                birth = datetime.datetime.strptime(row[col], "%d.%m.%Y").date()
            except ValueError:
                writer.writerow(row + ["", "HATA", "okunamadı"])
                continue
            m = months(birth, ref)
            _, code, text = next(b for b in bands if m >= b[0])
            writer.writerow(row + [m, code, text])


main()
