#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""yasliste from the outside: real-looking class lists in, the files it writes read back
by independent readers (openpyxl for workbooks, pdftotext for PDF), exit statuses."""
import csv
import datetime
import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import openpyxl

YASLISTE = os.environ.get("YASLISTE", "build/app/yasliste")
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")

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


class InAFolder(unittest.TestCase):
    """A test with a folder of its own for the lists it writes and the files it gets."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def write(self, name, data: bytes):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)


class Lists(InAFolder):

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
            ("broken .xls", [self.write("bozuk.xls", b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + bytes(100))], "Excel 97–2003"),
            ("bad year", ["--year", "25", good], "--year"),
            ("date column beyond the widest row", ["--date-column", "99999", good], "99999. sütun yok"),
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

class FilesOfficesHave(InAFolder):
    """The files school offices really have, from independent writers (tests/data/make_*)."""

    # The e-Okul report of tests/data/make_xls_fixtures.py: two sections, I and İ, 9 children.
    EOKUL_CHILDREN = [("Zeynep", "1/I", "79"), ("Mustafa Emir", "1/I", "78"), ("Ayşe Nur", "1/I", "84"),
                      ("İbrahim", "1/I", "82"), ("Gülşen", "1/I", "80"), ("Ömer Faruk", "1/İ", "75"),
                      ("Irmak", "1/İ", "81"), ("Çağan", "1/İ", "85"), ("Şevval", "1/İ", "77")]

    def test_eokul_report_by_content_whatever_its_name(self):
        for name in ("eokul_sube_listesi.XLS", "eokul_sube_listesi_renamed.xlsx"):
            with self.subTest(name):
                result = run("--year", "2025", os.path.join(DATA, name))
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                self.assertEqual(result.stderr.decode().splitlines(),
                                 ["yasliste: sayfa: Şube Listesi", "yasliste: doğum tarihi sütunu: Doğum Tarihi"])
                rows = read_csv(result.stdout)
                # Every row of the report in its place: 25 rows, the header rows labelled.
                self.assertEqual(len(rows), 25)
                self.assertTrue(rows[0][0].startswith("T.C.\nANKARA VALİLİĞİ"))
                self.assertEqual(rows[2][15:], ["Şube", "Ay", "Durum", "Açıklama"])
                self.assertEqual(rows[14][15:], ["Şube", "Ay", "Durum", "Açıklama"])
                self.assertEqual(rows[24][0], "OOG01001R070")
                children = [(r[3], r[15], r[16]) for r in rows if r[17] not in ("", "Durum")]
                self.assertEqual(children, self.EOKUL_CHILDREN)
                # Title, teacher, footer, date and code rows: nothing added, nothing counted.
                for r in (0, 1, 8, 9, 10, 11, 19, 20, 21, 23, 24):
                    self.assertEqual(rows[r][15:], ["", "", "", ""], r)
                self.assertEqual(rows[23][0], "45810.60763888889")

    def test_workbook_output_keeps_every_cell_as_it_was(self):
        out = self.path("liste.xlsx")
        result = run("--year", "2025", "--output", out, os.path.join(DATA, "kapak_sayfali.xls"))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertIn("yasliste: sayfa: Liste", result.stderr.decode())  # the cover sheet skipped
        sheet = openpyxl.load_workbook(out)["Sınıf Listesi"]
        header = [c.value for c in sheet[1]]
        self.assertEqual(header[:6], ["Sıra No", "T.C. Kimlik No", "Adı Soyadı", "Cinsiyeti", "Doğum Tarihi",
                                      "Kayıt Tarihi"])
        self.assertEqual(sheet.freeze_panes, "A2")
        first = [c for c in sheet[2]]
        self.assertEqual(first[1].value, 10000000146)          # 11 digits, a number in full
        self.assertNotIn("E", first[1].number_format)
        self.assertEqual(first[4].value, datetime.datetime(2019, 5, 3))
        self.assertEqual(first[5].value, datetime.datetime(2025, 6, 2, 9, 30))  # the time kept
        self.assertEqual(first[5].number_format, "dd.mm.yyyy hh:mm")
        csv_out = run("--year", "2025", os.path.join(DATA, "kapak_sayfali.xls"))
        self.assertEqual(read_csv(csv_out.stdout)[1][5], "02.06.2025 09:30")
        # A sheet chosen by name that holds no list: refused, naming it.
        refused = run("--sheet", "Kapak", os.path.join(DATA, "kapak_sayfali.xls"))
        self.assertEqual(refused.returncode, 2)
        self.assertIn("“Kapak” sayfası", refused.stderr.decode())

    def test_other_files_offices_have(self):
        cases = [  # file, sheet read (or none), children, HATA children
            ("class_list.ods", "1-A Şubesi", 4, 1),
            ("web_listesi.xls", "Tablo 1", 6, 1),
            ("web_iki_tablo.html", "1-B Sınıfı Öğrenci Listesi", 3, 0),
            ("unicode_metin.txt", None, 4, 0),
        ]
        for name, sheet, children, errors in cases:
            with self.subTest(name):
                result = run("--year", "2025", os.path.join(DATA, name))
                self.assertEqual(result.returncode, 1 if errors else 0, result.stderr.decode())
                err = result.stderr.decode()
                if sheet:
                    self.assertIn(f"yasliste: sayfa: {sheet}\n", err)
                self.assertIn("yasliste: doğum tarihi sütunu: Doğum Tarihi\n", err)
                rows = read_csv(result.stdout)
                statuses = [r[-2] for r in rows if r[-2] not in ("", "Durum")]
                self.assertEqual(len(statuses), children)
                self.assertEqual(statuses.count("HATA"), errors)

    def test_the_birth_date_column_is_never_silently_wrong(self):
        kids = "1;Ali Kaya;02.06.2025;15.03.2019\n2;Ece Şahin;03.06.2025;1.10.2019\n"
        cases = [  # header, exit status, the column read (months of the first child) or the refusal
            ('No;Adı;Başvuru Tarihi;"Doğum\nTarihi"', 0, "78"),
            ("No;Adı;Başvuru Tarihi;DT", 0, "78"),
            ("No;Adı;Veli Doğum Tarihi;Öğrencinin Doğum Tarihi", 0, "78"),
            ("No;Adı;A;B", 2, "“A” (3. sütun), “B” (4. sütun)"),
        ]
        for header, status, expected in cases:
            with self.subTest(header):
                result = run("--year", "2025", self.write("liste.csv", (header + "\n" + kids).encode()))
                self.assertEqual(result.returncode, status, result.stderr.decode())
                if status == 0:
                    self.assertEqual(read_csv(result.stdout)[1][4], expected)
                else:
                    message = result.stderr.decode()
                    self.assertIn(expected, message)
                    self.assertIn("--date-column", message)
                    self.assertEqual(len(message.strip().splitlines()), 1, message)

    def test_a_footer_that_disagrees_is_reported(self):
        report = ("Atatürk İlkokulu 1. Sınıf / A Şubesi Sınıf Listesi;;\n"
                  "S.No;Adı Soyadı;Doğum Tarihi\n1;Ali Kaya;15.03.2019\n2;Ece Şahin;1.10.2019\n"
                  "Toplam Öğrenci Sayısı : 3;;\n").encode()
        src = self.write("kesik.csv", report)
        pdf = self.path("kesik.pdf")
        result = run("--year", "2025", "--output", pdf, src)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        err = result.stderr.decode()
        self.assertIn("yasliste: uyarı: 1/A şubesinin sonundaki toplam 3 öğrenci diyor, okunan çocuk 2", err)
        # Nothing but the program's own lines on standard error (no Qt warnings).
        self.assertTrue(all(line.startswith("yasliste: ") for line in err.splitlines()), err)
        text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, check=True).stdout.decode()
        self.assertIn("okunan çocuk 2", text)
        self.assertIn("1/A", text.splitlines()[0])

    def test_system_errors_in_turkish(self):
        result = run("--output", self.path("yok/cikti.csv"), os.path.join(DATA, "ornek-sinif.csv"))
        self.assertEqual(result.returncode, 2)
        self.assertIn("böyle bir dosya ya da klasör yok", result.stderr.decode())
        self.assertNotIn("No such file", result.stderr.decode())



class WrittenFiles(InAFolder):
    """Files written over keep their permissions; new ones get what the umask leaves."""

    def test_permissions_of_every_kind(self):
        lines = [";".join(HEADER)] + [";".join(child[:3]) for child in CLASS]
        src = self.write("sinif.csv", "\n".join(lines).encode("utf-8"))
        for extension in (".csv", ".xlsx", ".pdf"):
            with self.subTest(extension):
                kept = self.write("eski" + extension, b"eski")
                os.chmod(kept, 0o640)
                result = run("--year", "2025", "--output", kept, src)
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                self.assertNotEqual(read_bytes(kept), b"eski")
                self.assertEqual(os.stat(kept).st_mode & 0o7777, 0o640)
                new = self.path("yeni" + extension)
                result = subprocess.run([YASLISTE, "--year", "2025", "--output", new, src],
                                        capture_output=True, timeout=60,
                                        preexec_fn=lambda: os.umask(0o027))
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                self.assertEqual(os.stat(new).st_mode & 0o7777, 0o640)


class Modules(InAFolder):
    """yasliste loads a heavy format's module only when a file of its kind comes: a copy of
    the program whose modules are missing or broken still reads and writes CSV, and says
    in one Turkish line what is wrong for the others, writing nothing."""

    def install(self, modules):
        """A copy of the program in bin/ of a folder of its own, the rules in share/, and
        `modules` ({file name: bytes}) in lib/yasliste/modules; the copy's path."""
        built = os.path.dirname(os.path.dirname(os.path.abspath(YASLISTE)))
        root = self.path("kurulu")
        shutil.copytree(os.path.join(built, "share", "yasliste"), os.path.join(root, "share", "yasliste"))
        os.makedirs(os.path.join(root, "bin"))
        os.makedirs(os.path.join(root, "lib", "yasliste", "modules"))
        program = os.path.join(root, "bin", "yasliste")
        shutil.copy(YASLISTE, program)
        for name, data in modules.items():
            with open(os.path.join(root, "lib", "yasliste", "modules", name), "wb") as f:
                f.write(data)
        return program

    def modules_built(self):
        return os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(YASLISTE))), "lib", "yasliste",
                            "modules")

    def test_csv_needs_no_module(self):
        program = self.install({})
        out = self.path("cikti.csv")
        result = subprocess.run([program, "--year", "2025", "--output", out, os.path.join(DATA, "ornek-sinif.csv")],
                                capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 1, result.stderr.decode())  # one child's date is wrong
        self.assertIn("ILKOKUL_ZORUNLU", read_bytes(out).decode("utf-8-sig"))

    def test_missing_or_broken_module(self):
        with open(os.path.join(self.modules_built(), "xls.so"), "rb") as f:
            another = f.read()  # a real module, of another format
        cases = [  # name, modules, input, output, what the message says
            ("reader missing", {}, "class_list.xlsx", None, "bulunamadı"),
            ("reader not a library", {"zip.so": b"\x7fELF bozuk"}, "class_list.xlsx", None, "yüklenemedi"),
            ("reader of another format", {"zip.so": another}, "class_list.ods", None, "ait değil"),
            ("web page reader missing", {}, "web_listesi.xls", None, "bulunamadı"),
            ("writer missing", {}, "ornek-sinif.csv", "cikti.xlsx", "bulunamadı"),
            ("pdf writer not a library", {"pdf.so": b""}, "ornek-sinif.csv", "cikti.pdf", "yüklenemedi"),
        ]
        for name, modules, source, output, fragment in cases:
            with self.subTest(name):
                program = self.install(modules)
                args = [program, "--year", "2025"]
                if output:
                    args += ["--output", self.path(output)]
                result = subprocess.run(args + [os.path.join(DATA, source)], capture_output=True, timeout=60)
                self.assertEqual(result.returncode, 2, result.stderr.decode())
                message = result.stderr.decode().strip()
                self.assertEqual(len(message.splitlines()), 1, message)
                self.assertTrue(message.startswith("yasliste: "), message)
                self.assertIn("modül", message)
                self.assertIn(fragment, message)
                self.assertEqual(result.stdout, b"")
                if output:
                    self.assertFalse(os.path.exists(self.path(output)))
                shutil.rmtree(self.path("kurulu"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
