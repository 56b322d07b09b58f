#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""yasliste from the outside: real-looking class lists in, the files it writes read back
by independent readers (openpyxl for workbooks, pdftotext for PDF), exit statuses."""
import csv
import datetime
import io
import os
import subprocess
import sys
import tempfile
import unittest

import openpyxl

YASLISTE = os.environ.get("YASLISTE", "build/app/yasliste")

# A first-grade class as a school's records export it; the expected status is that of
# the school year 2025-2026 under the rules in force (months at 30.09.2025).
CLASS = [
    ("1", "Çağrı Güneş", "15.03.2019", "ILKOKUL_ZORUNLU"),   # 78 months
    ("2", "İlayda Işık", "30.09.2019", "ILKOKUL_ZORUNLU"),   # 72
    ("3", "Şükrü Öztürk", "1.10.2019", "ILKOKUL"),           # 71
    ("4", "Gülşen Ağaoğlu", "31.12.2019", "ILKOKUL"),        # 69
    ("5", "Ömer Çelik", "2020-01-01", "ILKOKUL_ISTEGE_BAGLI"),  # 68
    ("6", "Ayşe Yıldız", "31/03/2020", "ILKOKUL_ISTEGE_BAGLI"),  # 66
    ("7", "Emre Doğan", "01.04.2020", "OKUL_ONCESI"),         # 65
]
HEADER = ["Sıra No", "Adı Soyadı", "Doğum Tarihi"]


def run(*args, stdin=None):
    return subprocess.run([YASLISTE, *args], input=stdin, capture_output=True, timeout=60)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def read_csv(data: bytes):
    text = data.decode("utf-8")
    return list(csv.reader(io.StringIO(text, newline=""), delimiter=";"))


class Lists(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def write(self, name, data: bytes):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def check_statuses(self, rows, date_column=2):
        header, body = rows[0], rows[1:]
        self.assertEqual(header[-3:], ["Ay", "Durum", "Açıklama"])
        self.assertEqual([r[1] for r in body], [c[1] for c in CLASS])
        self.assertEqual([r[-2] for r in body], [c[3] for c in CLASS])

    def test_windows_1254_semicolon_csv_with_header(self):
        lines = [";".join(HEADER + ["Veli Telefonu"])]
        lines += [";".join(c[:3] + ("0532 111 22 33",)) for c in CLASS]
        src = self.write("1A.csv", ("\r\n".join(lines) + "\r\n").encode("cp1254"))
        out = self.path("1A-durum.csv")
        result = run("--year", "2025", "--output", out, src)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        data = read_bytes(out)
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"), "a file gets a byte-order mark")
        rows = read_csv(data[3:])
        self.assertEqual(rows[0], HEADER + ["Veli Telefonu", "Ay", "Durum", "Açıklama"])
        self.check_statuses(rows)
        self.assertEqual(rows[1][:5], ["1", "Çağrı Güneş", "15.03.2019", "0532 111 22 33", "78"])
        self.assertEqual(rows[3][4], "71")
        self.assertIn("erteleme yapılmaz", rows[1][6])

    def test_utf8_bom_csv_with_quoted_fields_to_standard_output(self):
        body = '\ufeffAdı Soyadı,Doğum Tarihi,Not\n'
        body += '"Yılmaz, Ali",5.3.2019,"iki\nsatır"\n'
        body += '"Ece ""Minik"" Şahin",6.4.2020,"a;b"\n'
        result = run("--year", "2025", stdin=body.encode("utf-8"))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertFalse(result.stdout.startswith(b"\xef\xbb\xbf"), "standard output gets no mark")
        rows = read_csv(result.stdout)
        self.assertEqual(rows[0], ["Adı Soyadı", "Doğum Tarihi", "Not", "Ay", "Durum", "Açıklama"])
        self.assertEqual(rows[1][:5], ["Yılmaz, Ali", "5.3.2019", "iki\nsatır", "78", "ILKOKUL_ZORUNLU"])
        self.assertEqual(rows[2][:5], ['Ece "Minik" Şahin', "6.4.2020", "a;b", "65", "OKUL_ONCESI"])

    def make_workbook(self, name, dates_as_text):
        wb = openpyxl.Workbook()
        ws = wb.active
        ws.title = "Öğrenciler"
        ws.append(HEADER)
        for no, name_, date, _ in CLASS:
            if dates_as_text:
                ws.append([int(no), name_, date])
            else:
                d = (datetime.datetime.strptime(date, "%d.%m.%Y") if "." in date else
                     datetime.datetime.strptime(date, "%d/%m/%Y") if "/" in date else
                     datetime.datetime.strptime(date, "%Y-%m-%d"))
                ws.append([int(no), name_, d])
                ws.cell(row=ws.max_row, column=3).number_format = "dd.mm.yyyy"
        wb.save(self.path(name))
        return self.path(name)

    def test_workbook_with_serial_dates_to_workbook(self):
        src = self.make_workbook("sinif.xlsx", dates_as_text=False)
        out = self.path("durum.xlsx")
        result = run("--year", "2025", "--output", out, src)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        wb = openpyxl.load_workbook(out)
        self.assertEqual(wb.sheetnames, ["Sınıf Listesi", "Özet"])
        ws = wb["Sınıf Listesi"]
        rows = [[c.value for c in r] for r in ws.iter_rows()]
        self.assertEqual(rows[0], HEADER + ["Ay", "Durum", "Açıklama"])
        self.assertEqual([r[4] for r in rows[1:]], [c[3] for c in CLASS])
        birth = ws.cell(row=2, column=3)
        self.assertEqual(birth.value, datetime.datetime(2019, 3, 15))
        self.assertEqual(birth.number_format.lower(), "dd.mm.yyyy")
        self.assertEqual(ws.cell(row=2, column=4).value, 78)
        self.assertTrue(ws.cell(row=1, column=1).font.b)
        self.assertEqual(ws.freeze_panes, "A2")
        self.assertTrue(ws.auto_filter.ref and ws.auto_filter.ref.startswith("A1:F"))
        summary = {r[0]: r[2] for r in wb["Özet"].iter_rows(values_only=True) if r[0]}
        self.assertEqual(summary["ILKOKUL_ZORUNLU"], 2)
        self.assertEqual(summary["ILKOKUL"], 2)
        self.assertEqual(summary["OKUL_ONCESI"], 1)

    def test_workbook_with_text_dates_to_pdf(self):
        src = self.make_workbook("sinif-metin.xlsx", dates_as_text=True)
        out = self.path("durum.pdf")
        result = run("--year", "2025", "--rules", "2019", "--output", out, src)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        text = subprocess.run(["pdftotext", "-layout", out, "-"], capture_output=True,
                              check=True).stdout.decode("utf-8")
        self.assertIn("2025–2026 Eğitim Öğretim Yılı", text)
        self.assertIn("10.07.2019, sayı 30827", text)
        for _, name, _, _ in CLASS:
            self.assertIn(name, text)
        # Grouped by status, oldest first, with counts.
        self.assertLess(text.index("Çağrı Güneş"), text.index("Şükrü Öztürk"))
        self.assertLess(text.index("Ayşe Yıldız"), text.index("Emre Doğan"))
        self.assertRegex(text, r"Sayfa 1 / \d")

    def test_error_rows_keep_their_place(self):
        lines = ["Ad;Doğum Tarihi", "Ali;5.3.2019", "Veli;31.02.2019", "Can;5.3.19", "Ece;",
                 "Naz;bilinmiyor", "Efe;1.10.2025"]
        src = self.write("hatali.csv", "\n".join(lines).encode("utf-8"))
        result = run("--year", "2025", src)
        self.assertEqual(result.returncode, 1)
        self.assertIn("HATA", result.stderr.decode())
        rows = read_csv(result.stdout)
        self.assertEqual([r[0] for r in rows[1:]], ["Ali", "Veli", "Can", "Ece", "Naz", "Efe"])
        self.assertEqual([r[3] for r in rows[1:]], ["ILKOKUL_ZORUNLU"] + ["HATA"] * 5)
        reasons = [r[4] for r in rows[2:]]
        for reason, fragment in zip(reasons, ["böyle bir gün yok", "iki haneli", "boş",
                                              "okunamadı", "30.09.2025"]):
            self.assertIn(fragment, reason)

    def test_nothing_done_writes_nothing(self):
        good = self.write("iyi.csv", "Ad;Doğum Tarihi\nAli;5.3.2019\n".encode("utf-8"))
        rules = self.write("bozuk.json", b'{"id": "x"}')
        cases = [
            ("missing file", [self.path("yok.csv")], "açılamıyor"),
            ("no date column", [self.write("tarihsiz.csv", b"Ad;Soyad\nAli;Kaya\n")], "--date-column"),
            ("broken rules", ["--rules", rules, good], "bozuk.json"),
            ("unknown rules", ["--rules", "1990", good], "1990"),
            ("broken workbook", [self.write("bozuk.xlsx", b"PK\x03\x04 bu bir zip degil")], ""),
            ("old .xls", [self.write("eski.xls", b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + bytes(100))], ".xls"),
            ("bad year", ["--year", "25", good], "--year"),
        ]
        for name, args, fragment in cases:
            with self.subTest(name):
                out = self.path("cikti.csv")
                result = run(*args[:-1], "--output", out, args[-1]) if args[0] != "--year" else \
                    run(*args, "--output", out)
                self.assertEqual(result.returncode, 2, result.stderr.decode())
                message = result.stderr.decode().strip()
                self.assertEqual(len(message.splitlines()), 1, message)
                self.assertIn(fragment, message)
                self.assertFalse(os.path.exists(out))
                self.assertEqual([f for f in os.listdir(self.dir.name) if f.startswith(".")], [],
                                 "no temporary file is left behind")

    def test_never_writes_over_its_input(self):
        data = "Ad;Doğum Tarihi\nAli;5.3.2019\n".encode("utf-8")
        src = self.write("liste.csv", data)
        result = run("--output", src, src)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(read_bytes(src), data)
        # Nor does a failed run touch an earlier output.
        out = self.write("onceki.csv", b"eski")
        result = run("--output", out, self.write("tarihsiz.csv", b"Ad\nAli\n"))
        self.assertEqual(result.returncode, 2)
        self.assertEqual(read_bytes(out), b"eski")

    def test_ranges(self):
        result = run("--ranges", "--year", "2025", "--rules", "2019")
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        rows = read_csv(result.stdout)
        self.assertEqual(rows[0], ["Durum", "En az ay", "En çok ay", "İlk doğum tarihi",
                                   "Son doğum tarihi", "Açıklama"])
        by_code = {r[0]: r for r in rows[1:]}
        self.assertEqual(by_code["ILKOKUL_ZORUNLU"][1:5], ["72", "", "", "30.09.2019"])
        self.assertEqual(by_code["ILKOKUL"][1:5], ["69", "71", "01.10.2019", "31.12.2019"])
        self.assertEqual(by_code["ILKOKUL_ISTEGE_BAGLI"][1:5], ["66", "68", "01.01.2020", "31.03.2020"])
        self.assertEqual(by_code["YAS_DISI"][4], "30.09.2025")
        self.assertEqual(list(by_code)[0], "ILKOKUL_ZORUNLU")

    def test_help_and_version(self):
        result = run("--help")
        self.assertEqual(result.returncode, 0)
        self.assertIn("Kullanım: yasliste", result.stdout.decode())
        self.assertRegex(run("--version").stdout.decode(), r"^yasliste \d+\.\d+")
        self.assertEqual(run("--bilinmeyen").returncode, 2)


if __name__ == "__main__":
    unittest.main(verbosity=2)
