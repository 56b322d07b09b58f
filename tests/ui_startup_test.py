#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The window programs from the outside when no window can open: one line on standard
error that names the program that failed, and exit status 1 instead of Qt's abort."""
import os
import subprocess
import unittest

# The executables, and the name each one's messages start with.
PROGRAMS = [
    (os.environ.get("YASHESAP", "build/app/YasHesap"), "YasHesap"),
    (os.environ.get("KAYITLISTESI", "build/app/KayitListesi"), "Kayıt Listesi"),
]
DISPLAY_VARIABLES = ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")
NO_DISPLAY = ": ekran bulunamadı; pencere açılamıyor (DISPLAY veya WAYLAND_DISPLAY tanımlı değil)"
CANNOT_OPEN = ": pencere açılamadı: "


def run(program, **display):
    env = {k: v for k, v in os.environ.items() if k not in DISPLAY_VARIABLES}
    env.update(display)
    return subprocess.run([program], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=30)


class StartUpFailures(unittest.TestCase):

    def test_no_display_is_one_line_naming_the_program(self):
        for program, name in PROGRAMS:
            with self.subTest(name):
                result = run(program)
                self.assertEqual(result.returncode, 1, result.stderr.decode())
                self.assertEqual(result.stderr.decode(), name + NO_DISPLAY + "\n")

    def test_a_platform_that_fails_to_open_ends_with_a_line_naming_the_program(self):
        # A platform Qt has no plugin for, and an X display nobody serves (Qt's default
        # platform here): both end in Qt's fatal error, which the programs turn into
        # their own last line.
        failing = {"unknown platform": {"QT_QPA_PLATFORM": "yok-boyle-bir-platform"},
                   "X display not served": {"DISPLAY": ":65534"}}
        for program, name in PROGRAMS:
            others = [other for _, other in PROGRAMS if other != name]
            for case, display in failing.items():
                with self.subTest(f"{name}, {case}"):
                    result = run(program, **display)
                    err = result.stderr.decode()
                    self.assertEqual(result.returncode, 1, err)
                    last = err.rstrip("\n").splitlines()[-1]
                    self.assertTrue(last.startswith(name + CANNOT_OPEN), err)
                    self.assertGreater(len(last), len(name + CANNOT_OPEN), err)
                    for other in others:
                        self.assertNotIn(other + ":", err)


if __name__ == "__main__":
    unittest.main()
