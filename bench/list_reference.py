#!/usr/bin/python3
"""The yardstick for yasliste: a short script with the csv and datetime modules that does
the same work on a ';' CSV list with a "Doğum Tarihi" column: whole calendar months at
30 September of the year given, the status looked up in the same table, three columns
appended. Usage: list_reference.py YEAR IN.csv OUT.csv"""
import calendar
import csv
import datetime
import sys

BANDS = [(72, "ILKOKUL_ZORUNLU"), (69, "ILKOKUL"), (66, "ILKOKUL_ISTEGE_BAGLI"),
         (57, "OKUL_ONCESI"), (45, "OKUL_ONCESI_YER_VARSA"), (36, "ANAOKULU_YER_VARSA"),
         (0, "YAS_DISI")]


def months(birth, ref):
    m = (ref.year - birth.year) * 12 + ref.month - birth.month
    due = min(birth.day, calendar.monthrange(ref.year, ref.month)[1])
    return m if ref.day >= due else m - 1


def main():
    ref = datetime.date(int(sys.argv[1]), 9, 30)
    with open(sys.argv[2], encoding="utf-8-sig", newline="") as src, \
         open(sys.argv[3], "w", encoding="utf-8-sig", newline="") as dst:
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
            code = next(c for start, c in BANDS if m >= start)
            writer.writerow(row + [m, code, code])


main()
