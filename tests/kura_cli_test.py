#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""`yasliste kura` from the outside: the draw list, the draw and its check on the applicant
fixtures, the order recomputed with Python's hashlib, the record read back with pdftotext
and the workbooks with openpyxl."""
import csv
import hashlib
import io
import json
import os
import subprocess
import tempfile
import unittest

import openpyxl

YASLISTE = os.environ.get("YASLISTE", "build/app/yasliste")
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "kura")
PLAN = os.path.join(DATA, "kura_plan.json")
LIST = os.path.join(DATA, "basvurular.xlsx")
SEED = "3 6 1 4 2"


def run(*args):
    return subprocess.run([YASLISTE, "kura", *args], capture_output=True, timeout=60)


def fingerprint_of(stderr: bytes):
    for line in stderr.decode("utf-8").splitlines():
        if "liste parmak izi:" in line:
            return line.rsplit(" ", 1)[1]
    raise AssertionError("no fingerprint on standard error: " + stderr.decode("utf-8"))


def read_text(path, encoding="utf-8"):
    with open(path, encoding=encoding) as f:
        return f.read()


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def pdf_text(path):
    return subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, check=True).stdout.decode("utf-8")


class Kura(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def draw(self, *more, seed=SEED, source=LIST):
        done = run("--plan", PLAN, "--seed", seed, source, *more)
        self.assertEqual(done.returncode, 0, done.stderr.decode("utf-8"))
        return done

    def test_the_order_is_what_hashlib_gives(self):
        done = self.draw("--output", self.path("sonuc.csv"), "--result", self.path("sonuc.json"))
        fingerprint = fingerprint_of(done.stderr)
        with open(self.path("sonuc.csv"), encoding="utf-8-sig") as f:
            rows = list(csv.reader(f, delimiter=";"))
        header, rows = rows[0], rows[1:]
        col = {name: header.index(name) for name in ("Grup", "Sonuç", "Sıra", "Kura No", "Anahtar", "Kayıt Alanı")}

        def key(number):
            return hashlib.sha256(f"{SEED}\n{fingerprint}\n{number}\n".encode()).hexdigest()

        # The five-year-olds: Zeynep without a draw, Emre (deferred) first of the rest,
        # then those of the registration area, then the others, each in key order.
        five = [r for r in rows if r[col["Grup"]] == "5 yaş"]
        self.assertEqual(five[0][col["Sonuç"]], "KURASIZ")
        drawn = five[1:]
        for row in drawn:
            self.assertEqual(row[col["Anahtar"]], key(row[col["Kura No"]]))
        tiers = [0 if r[col["Kura No"]] == "4" else 1 if r[col["Kayıt Alanı"]] == "Evet" else 2 for r in drawn]
        self.assertEqual(tiers, sorted(tiers))
        expected = sorted(drawn, key=lambda r: (tiers[drawn.index(r)], key(r[col["Kura No"]])))
        self.assertEqual([r[col["Kura No"]] for r in drawn], [r[col["Kura No"]] for r in expected])
        outcomes = [r[col["Sonuç"]] for r in five]
        self.assertEqual(outcomes, ["KURASIZ", "ASIL", "ASIL", "ASIL", "YEDEK", "YEDEK", "YEDEK"])
        self.assertEqual([r[col["Sıra"]] for r in five], ["1", "2", "3", "4", "1", "2", "3"])

        kept = json.loads(read_text(self.path("sonuc.json")))
        self.assertEqual(kept["fingerprint"], fingerprint)
        self.assertEqual(kept["seed"], SEED)
        # The same on a second run.
        again = self.draw("--result", self.path("yine.json"))
        self.assertEqual(read_bytes(self.path("yine.json")), read_bytes(self.path("sonuc.json")))
        self.assertEqual(fingerprint_of(again.stderr), fingerprint)

    def test_record_read_back_from_the_pdf(self):
        self.draw("--output", self.path("tutanak.pdf"), "--seed-how", "Velilerin attığı beş zar",
                  "--place", "Okul konferans salonu", "--date", "15.06.2027", "--time", "10:30")
        text = pdf_text(self.path("tutanak.pdf"))
        flat = " ".join(text.split())
        for expected in ("Okul Öncesi Kura Tutanağı", "Çiçek Anaokulu", "2027–2028 Eğitim Öğretim Yılı",
                         "15.06.2027", "10:30", "Okul konferans salonu", "Velilerin attığı beş zar",
                         "Okul Öncesi Eğitim ve İlköğretim Kurumları Yönetmeliği", SEED,
                         "5 yaş — asıl liste", "5 yaş — yedek liste", "Kuraya katılamayanlar",
                         "Yinelenen başvuru", "Komisyon Başkanı", "Veli Temsilcisi", "Zeynep Şahin"):
            self.assertIn(expected, flat)
        fingerprint = fingerprint_of(run("--plan", PLAN, LIST).stderr)
        self.assertIn(fingerprint, text.replace(" ", "").replace("\n", ""))
        # The order of the record's parts.
        self.assertLess(flat.index("Gruplar ve yerler"), flat.index("Öncelik sırası"))
        self.assertLess(flat.index("Öncelik sırası"), flat.index("5 yaş — asıl liste"))
        self.assertLess(flat.index("Kuraya katılamayanlar"), flat.index("Kura komisyonu"))

    def test_draw_list_and_the_public_lists_hide_names(self):
        done = run("--plan", PLAN, LIST, "--output", self.path("liste.pdf"), "--public", self.path("ilan.pdf"),
                   "--output", self.path("liste.xlsx"))
        self.assertEqual(done.returncode, 0, done.stderr.decode("utf-8"))
        fingerprint = fingerprint_of(done.stderr)
        full = pdf_text(self.path("liste.pdf"))
        public = pdf_text(self.path("ilan.pdf"))
        for text in (full, public):
            self.assertIn(fingerprint, text.replace(" ", "").replace("\n", ""))
        self.assertIn("Ayşe Yılmaz", full)
        self.assertIn("11111111110", full)
        self.assertIn("Ay*** Yıl***", public)
        self.assertNotIn("Yılmaz", public)
        self.assertNotIn("11111111110", public)
        sheet = openpyxl.load_workbook(self.path("liste.xlsx")).worksheets[0]
        rows = list(sheet.iter_rows(values_only=True))
        self.assertEqual(rows[0][:4], ("Kura No", "Grup", "Öncelik", "Durum"))
        self.assertEqual(sum(1 for r in rows[1:] if r[3] == "KATILAMAZ"), 6)

        self.draw("--public", self.path("sonuc-ilan.pdf"), "--public", self.path("sonuc-ilan.csv"))
        public = pdf_text(self.path("sonuc-ilan.pdf"))
        self.assertIn("Ze*** Şah***", public)
        self.assertNotIn("Şahin", public)
        data = read_text(self.path("sonuc-ilan.csv"), "utf-8-sig")
        self.assertNotIn("Şahin", data)
        self.assertNotIn("11111111110", data)

    def test_the_check_names_what_changed(self):
        self.draw("--result", self.path("sonuc.json"))
        same = run("--plan", PLAN, "--seed", SEED, "--check", self.path("sonuc.json"), LIST)
        self.assertEqual((same.returncode, same.stdout.decode("utf-8")), (0, "Aynı sonuç.\n"))
        # The same list in another format and encoding is the same list.
        other_format = run("--plan", PLAN, "--seed", SEED, "--check", self.path("sonuc.json"),
                           os.path.join(DATA, "basvurular_1254.csv"))
        self.assertEqual(other_format.returncode, 0, other_format.stdout.decode("utf-8"))

        seed = run("--plan", PLAN, "--seed", "3 6 1 4 3", "--check", self.path("sonuc.json"), LIST)
        self.assertEqual(seed.returncode, 1)
        self.assertIn("Tohum farklı", seed.stdout.decode("utf-8"))

        plan = json.loads(read_text(PLAN))
        plan["groups"][1]["places"] = 2
        with open(self.path("plan.json"), "w", encoding="utf-8") as f:
            json.dump(plan, f, ensure_ascii=False)
        changed = run("--plan", self.path("plan.json"), "--seed", SEED, "--check", self.path("sonuc.json"), LIST)
        self.assertEqual(changed.returncode, 1)
        self.assertIn("Plan farklı", changed.stdout.decode("utf-8"))

        with open(os.path.join(DATA, "basvurular.csv"), encoding="utf-8-sig") as f:
            text = f.read().replace("Can Doğan", "Can Doğru")
        with open(self.path("liste.csv"), "w", encoding="utf-8") as f:
            f.write(text)
        listed = run("--plan", PLAN, "--seed", SEED, "--check", self.path("sonuc.json"), self.path("liste.csv"))
        self.assertEqual(listed.returncode, 1)
        self.assertIn("Liste değişmiş", listed.stdout.decode("utf-8"))

    def test_mistakes_get_a_sentence_and_write_nothing(self):
        cases = [
            ((LIST,), "kura planı verilmedi"),
            (("--plan", PLAN, "--seed", "  ", LIST, "--output", self.path("x.pdf")), "tohumu boş"),
            (("--plan", os.path.join(DATA, "basvurular.csv"), LIST), "JSON değil"),
            (("--plan", PLAN, LIST, "--output", self.path("x.txt")), ".pdf, .csv ya da .xlsx"),
            (("--plan", PLAN, "--check", self.path("yok.json"), LIST), "--seed"),
            (("--plan", PLAN, "--seed", "1", "--check", self.path("yok.json"), LIST), "açılamadı"),
            (("--plan", PLAN, "--seed", "1", "--check", self.path("yok.json"), LIST, "--output", self.path("x.pdf")),
             "yalnız denetler"),
        ]
        for args, says in cases:
            with self.subTest(args=args):
                done = run(*args)
                self.assertEqual(done.returncode, 2)
                self.assertIn(says, done.stderr.decode("utf-8"))
        self.assertEqual(os.listdir(self.dir.name), [])

    def test_the_readme_example_is_this_draw(self):
        # The README's worked example quotes this fixture's fingerprint and keys.
        readme = read_text(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "README.md"))
        fingerprint = fingerprint_of(run("--plan", PLAN, LIST).stderr)
        self.assertIn("F=" + fingerprint + "\n", readme)
        quoted = hashlib.sha256(f"{SEED}\n{fingerprint}\n5\n".encode()).hexdigest()
        self.assertIn("# " + quoted + " 5\n", readme)

    def test_help(self):
        done = run("--help")
        self.assertEqual(done.returncode, 0)
        self.assertIn("sha256sum", done.stdout.decode("utf-8"))


if __name__ == "__main__":
    unittest.main()
