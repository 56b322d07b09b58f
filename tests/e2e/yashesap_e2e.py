#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the real, built program the way a screen-reader user would: only through the
accessibility interface (AT-SPI). It sets the birth date in the date picker, ticks the
30-September option and the calendars, presses "Hesapla", reads and dismisses each message
box in order, reads the labels and both status panels, checks where the start-up signature
stands on the screen, presses "Çıkış" and sees the process end.

Run it inside an X server and a session bus, one locale at a time:
    xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- \
        /usr/bin/python3 tests/e2e/yashesap_e2e.py --program build/app/YasHesap --locale tr_TR
Today is pinned to 5 March 2024 by libfaketime; the regional settings come from LANG.
"""

import argparse
import os
import subprocess
import sys
import time
from dataclasses import dataclass

import pyatspi

from atspi_driver import Failure, Started, children, descendants, press, role_name, wait_for

TODAY = "2024-03-05 12:00:00"
WINDOW_TITLE = "  Orvak Yaş Hesaplamaları 1.0.0.1"


@dataclass(frozen=True)
class Texts:
    """Dates as the locale writes them, from Qt 6.4's locale data (printed once with
    QLocale(name).toString(date, QLocale::LongFormat / ShortFormat))."""
    today_long: str     # 5 March 2024
    today_short: str    # 5 March 2024
    birth_long: str     # 15 March 2018
    tomorrow_long: str  # 6 March 2024
    holiday_long: str   # 29 June 2023, 10 Zi"l-Hicce 1444: a day of Kurban Bayramı
    wrong_weekday: str  # 15 March 2018 named a Tuesday (it was a Thursday)
    no_such_day: str    # 31 February 2024, with the weekday 2 March 2024 would have


LOCALES = {
    "tr_TR": Texts("5 Mart 2024 Salı", "5.03.2024", "15 Mart 2018 Perşembe", "6 Mart 2024 Çarşamba", "29 Haziran 2023 Perşembe",
                   "15 Mart 2018 Salı", "31 Şubat 2024 Cumartesi"),
    "de_DE": Texts("Dienstag, 5. März 2024", "05.03.24", "Donnerstag, 15. März 2018", "Mittwoch, 6. März 2024", "Donnerstag, 29. Juni 2023",
                   "Dienstag, 15. März 2018", "Samstag, 31. Februar 2024"),
    "en_US": Texts("Tuesday, March 5, 2024", "3/5/24", "Thursday, March 15, 2018", "Wednesday, March 6, 2024", "Thursday, June 29, 2023",
                   "Tuesday, March 15, 2018", "Saturday, February 31, 2024"),
    "fr_FR": Texts("mardi 5 mars 2024", "05/03/2024", "jeudi 15 mars 2018", "mercredi 6 mars 2024", "jeudi 29 juin 2023",
                   "mardi 15 mars 2018", "samedi 31 février 2024"),
    "ja_JP": Texts("2024年3月5日火曜日", "2024/03/05", "2018年3月15日木曜日", "2024年3月6日水曜日", "2023年6月29日木曜日",
                   "2018年3月15日火曜日", "2024年2月31日土曜日"),
    "ar_SA": Texts("الثلاثاء، ٥ مارس ٢٠٢٤", "٥\u200f/٣\u200f/٢٠٢٤", "الخميس، ١٥ مارس ٢٠١٨", "الأربعاء، ٦ مارس ٢٠٢٤", "الخميس، ٢٩ يونيو ٢٠٢٣",
                   "الثلاثاء، ١٥ مارس ٢٠١٨", "السبت، ٣١ فبراير ٢٠٢٤"),
    "fa_IR": Texts("سه\u200cشنبه ۵ مارس ۲۰۲۴", "۲۰۲۴/۳/۵", "پنجشنبه ۱۵ مارس ۲۰۱۸", "چهارشنبه ۶ مارس ۲۰۲۴", "پنجشنبه ۲۹ ژوئن ۲۰۲۳",
                   "سه\u200cشنبه ۱۵ مارس ۲۰۱۸", "شنبه ۳۱ فوریهٔ ۲۰۲۴"),
    "C": Texts("Tuesday, 5 March 2024", "5 Mar 2024", "Thursday, 15 March 2018", "Wednesday, 6 March 2024", "Thursday, 29 June 2023",
               "Tuesday, 15 March 2018", "Saturday, 31 February 2024"),
}

# Where the 30-September text "30.09.2024" fits the short date (day.month.year with ".").
CUT_OFF_WORKS = {"tr_TR", "de_DE"}

# Expected results. Ages were worked out by hand and with Python's datetime under the
# program's rules (365.25-day years, 30.4375-day months, calendar-month steps back); the
# Hijri dates come from ICU's islamic-civil calendar, the Rumi ones from the Julian date
# (13 days behind in these years) with the year 584 behind.
AGE_TO_TODAY = ("5 Yıl 11 Ay 21  Gün Yaşadınız", "6 YAŞINDASINIZ..",
                "71  Aylıksınız..ve du duruma göre : \n"
                "İlkokulların KESİN kayıt yaşındasınız.Fakat, ilkokula başlamaya hazır olmadığını\n"
                "sağlık raporu ile belgeleyenler okul öncesi eğitime yönlendirebilir\n"
                "veya kayıtlarını bir yıl erteleyebilirler.")
AGE_TO_CUT_OFF = ("6 Yıl 6 Ay 15  Gün Yaşadınız", "7 YAŞINDASINIZ..",
                  "78  Aylıksınız..\nOkul veya öğrenme çağındasınız!")
AGE_OF_HOLIDAY_BIRTH = ("0 Yıl 8 Ay 6  Gün Yaşadınız", "1 YAŞINDASINIZ..", "")
BAD_DATE = "Lütfen TARİHİ doğru girin..."
FUTURE = "Gelecek zamana ait yaş hesaplaması yapamazsınız!.."
CONTACT_PANEL = "......!!..orvak@example.org..!......"

# Places within the window (its client area), as the form lays them out.
LABEL1_AT, LABEL2_AT, LABEL4_AT = (16, 172), (16, 210), (24, 120)
SIGNATURE_AT = (50, 200)


def normalize(text):
    return text.replace("\r\n", "\n").replace("\r", "\n")


def extents(node, coords=pyatspi.DESKTOP_COORDS):
    box = node.queryComponent().getExtents(coords)
    return box.x, box.y, box.width, box.height


def x_properties(title, *names):
    """xprop's lines for the X window whose title starts with `title` (ASCII)."""
    ids = subprocess.run(["xdotool", "search", "--name", "^" + title], capture_output=True,
                         text=True).stdout.split()
    if len(ids) != 1:
        raise Failure(f"{len(ids)} X windows titled {title!r}")
    return subprocess.run(["xprop", "-id", ids[0], *names], capture_output=True, text=True,
                          check=True).stdout


def expect_window_hints():
    """The window manager is asked for no window buttons and no resizing (Motif hints:
    functions and decorations given, functions move alone, decorations border and
    title); the signature is kept off taskbars and pagers."""
    main = x_properties("  Orvak ", "_MOTIF_WM_HINTS", "WM_NORMAL_HINTS")
    if "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x4, 0xa, 0x0, 0x0" not in main:
        raise Failure(f"Motif hints: {main!r}")
    for size in ("minimum size: 642 by 354", "maximum size: 642 by 354"):
        if size not in main:
            raise Failure(f"size hints lack {size!r}: {main!r}")
    signature = x_properties("Kemrit ORVAK", "_NET_WM_STATE")
    for state in ("_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"):
        if state not in signature:
            raise Failure(f"the signature's state lacks {state}: {signature!r}")


class Program(Started):
    def __init__(self, program, locale):
        self.locale = locale
        super().__init__([program], TODAY, {"LANG": "C" if locale == "C" else f"{locale}.UTF-8"},
                         "yashesap-e2e-")
        self.window = wait_for("the main window", lambda: self._top_level(WINDOW_TITLE), 10)

    def _top_level(self, name):
        for node in children(self.app):
            if node is not None and node.name == name:
                return node
        return None

    def find(self, role, name=None, root=None):
        found = [n for n in descendants(root or self.window)
                 if role_name(n) == role and (name is None or n.name == name)]
        if len(found) != 1:
            raise Failure(f"expected one {role} {name!r}, found {len(found)}")
        return found[0]

    def label_at(self, place):
        """The label whose top-left corner is at `place` within the window."""
        wx, wy, _, _ = extents(self.window)
        for node in descendants(self.window):
            if node.getRoleName() == "label":
                x, y, _, _ = extents(node)
                if (x - wx, y - wy) == place:
                    return node
        raise Failure(f"no label at {place}")

    def text_at(self, place):
        return normalize(self.label_at(place).name)

    def status_panels(self):
        bar = [n for n in children(self.window) if n.getRoleName() == "status bar"]
        if len(bar) != 1:
            raise Failure(f"{len(bar)} status bars")
        return [n.name for n in children(bar[0]) if n.getRoleName() == "label"]

    def announcement(self):
        """The window's notification: the last announcement, when it is showing."""
        found = [n for n in children(self.window) if n.getRoleName() == "notification"]
        if len(found) != 1:
            raise Failure(f"{len(found)} notifications")
        return found[0].name if found[0].getState().contains(pyatspi.STATE_SHOWING) else None

    def expect_announced(self, label4, label1, label2):
        want = " ".join(normalize(t).replace("\n", " ").strip() for t in (label4, label1, label2) if t)
        wait_for(f"the announcement {want!r}", lambda: self.announcement() == want, 3)

    def picker(self):
        return self.find("spin button")

    def picker_text(self):
        node = self.picker()
        return node.queryText().getText(0, -1)

    def set_birth_date(self, text):
        self.picker().queryEditableText().setTextContents(text)
        wait_for(f"the picker to read {text!r}", lambda: self.picker_text() == text)

    def refuse_birth_date(self, text):
        """A text that is no date of the picker's format leaves the picker as it was."""
        before = self.picker_text()
        editable = self.picker().queryEditableText()
        editable.setTextContents(text)
        time.sleep(0.1)
        if self.picker_text() != before:
            raise Failure(f"after {text[:40]!r} the picker shows {self.picker_text()!r}, not {before!r}")
        editable.insertText(0, "1", 1)
        editable.deleteText(0, 1)
        time.sleep(0.1)
        if self.picker_text() != before:
            raise Failure(f"a partial edit left the picker at {self.picker_text()!r}")

    def alerts(self):
        return [n for n in children(self.app) if n is not None and n.getRoleName() == "alert"]

    def _message_texts(self):
        return [[normalize(n.name) for n in descendants(box) if n.getRoleName() == "label" and n.name]
                for box in self.alerts()]

    def answer_messages(self, expected):
        """Reads each message box in turn, checks its title and text, and presses its button."""
        for text in expected:
            box = wait_for(f"the message {text!r}", lambda: (self.alerts() or [None])[0])
            shown = [normalize(n.name) for n in descendants(box) if n.getRoleName() == "label" and n.name]
            if box.name != "Yashesap":
                raise Failure(f"message box titled {box.name!r}")
            if shown != [normalize(text)]:
                raise Failure(f"expected message {text!r}, the box shows {shown!r}")
            buttons = [n for n in descendants(box) if role_name(n) == "push button"]
            if len(buttons) != 1:
                raise Failure(f"the box has {len(buttons)} buttons")
            press(buttons[0], "Press")
            # Closed, or replaced by the next box (no flow shows the same text twice running).
            wait_for(f"the box {text!r} to close", lambda: self._message_texts() != [shown], 5)
        # No further box follows.
        time.sleep(0.3)
        if self.alerts():
            raise Failure(f"an unexpected message box: {[n.name for n in descendants(self.alerts()[0])]}")

    def calculate(self, messages=(), press_again=False):
        hesapla = self.find("push button", "Hesapla")
        press(hesapla, "Press")
        if press_again:
            # Again while the first box is open: it must not start a second command.
            wait_for("the first box", self.alerts)
            press(hesapla, "Press")
            time.sleep(0.3)
        self.answer_messages(messages)

    def expect_age(self, label1, label4, label2):
        wait_for(f"the age {label1!r}", lambda: self.text_at(LABEL1_AT) == label1)
        for place, text in ((LABEL4_AT, label4), (LABEL2_AT, label2)):
            got = self.text_at(place)
            if got != normalize(text):
                raise Failure(f"label at {place}: expected {text!r}, got {got!r}")

    def expect_status(self, date_text):
        want = [CONTACT_PANEL, f" {date_text} tarihi için değerlendirilir"]
        wait_for(f"the status bar {want!r}", lambda: self.status_panels() == want, 3)

    def toggle(self, role, name):
        node = self.find(role, name)
        was = node.getState().contains(pyatspi.STATE_CHECKED)
        press(node, "Toggle", "Press", "Click")
        wait_for(f"{name!r} to change", lambda: node.getState().contains(pyatspi.STATE_CHECKED) != was)

    def checked(self, role, name):
        return self.find(role, name).getState().contains(pyatspi.STATE_CHECKED)

    def quit(self):
        press(self.find("push button", "Çıkış"), "Press")
        self.wait_for_end("Çıkış", 5)


def run(program, locale):
    texts = LOCALES[locale]
    app = Program(program, locale)
    try:
        step = "start"
        # What screen readers need: a frame, its status bar, the calendars as one group.
        if app.window.getRoleName() != "frame":
            raise Failure(f"the window's role is {app.window.getRoleName()!r}")
        group = app.find("panel", "Takvim")
        radios = [n.name for n in children(group) if n.getRoleName() == "radio button"]
        if radios != ["Hicri Takvime Çevir", "Rumi Takvime Çevir"]:
            raise Failure(f"the calendar group holds {radios!r}")
        if app.announcement() is not None:
            raise Failure(f"an announcement before any result: {app.announcement()!r}")
        # At start: today in the picker, empty results, the signature beside the window.
        if app.picker_text() != texts.today_long:
            raise Failure(f"picker shows {app.picker_text()!r}, expected {texts.today_long!r}")
        for place in (LABEL1_AT, LABEL4_AT, LABEL2_AT):
            if app.text_at(place) != "":
                raise Failure(f"label at {place} is not empty at start")
        app.expect_status(texts.today_short)
        signature = wait_for("the signature", lambda: app._top_level("Kemrit ORVAK"))
        if extents(signature)[:2] != SIGNATURE_AT:
            raise Failure(f"the signature stands at {extents(signature)[:2]}")
        expect_window_hints()

        step = "age to today"
        app.set_birth_date(texts.birth_long)
        app.calculate()
        app.expect_age(*AGE_TO_TODAY)
        app.expect_announced(AGE_TO_TODAY[1], AGE_TO_TODAY[0], AGE_TO_TODAY[2])

        step = "texts that are no date"
        for text in ("abc", "", texts.wrong_weekday, texts.no_such_day, "X" * 5000,
                     texts.birth_long + " 1", texts.birth_long.upper()):
            if text != texts.birth_long:  # scripts without case
                app.refuse_birth_date(text)
        app.set_birth_date(texts.tomorrow_long)
        app.refuse_birth_date(texts.wrong_weekday)
        app.set_birth_date(texts.birth_long)

        step = "age to 30 September"
        app.toggle("check box", "30 Eylül tarihi için hesapla")
        app.expect_status("30.09.2024")
        if locale in CUT_OFF_WORKS:
            app.calculate()
            app.expect_age(*AGE_TO_CUT_OFF)
        else:
            app.calculate([BAD_DATE])
            # The results stay as they were; only the advice is cleared.
            app.expect_age(AGE_TO_TODAY[0], AGE_TO_TODAY[1], "")
            if not app.checked("check box", "30 Eylül tarihi için hesapla"):
                raise Failure("the option was cleared")
        app.toggle("check box", "30 Eylül tarihi için hesapla")
        app.expect_status(texts.today_short)

        step = "future birth date, pressed twice"
        app.set_birth_date(texts.tomorrow_long)
        app.calculate([FUTURE], press_again=True)
        wait_for("the focus on the picker", lambda: app.picker().getState().contains(pyatspi.STATE_FOCUSED))
        app.expect_age(AGE_TO_CUT_OFF[0] if locale in CUT_OFF_WORKS else AGE_TO_TODAY[0],
                       AGE_TO_CUT_OFF[1] if locale in CUT_OFF_WORKS else AGE_TO_TODAY[1], "")

        step = "Hijri"
        app.set_birth_date(texts.birth_long)
        app.toggle("radio button", "Hicri Takvime Çevir")
        app.calculate(['27 Cemaziye"l- Ahir 1439'], press_again=True)
        app.expect_age(*AGE_TO_TODAY)
        wait_for("the Hijri title line", lambda: app.find("label", 'Hicri Doğum Tarihiniz  : 27 Cemaziye"l- Ahir 1439'))

        step = "Hijri holiday"
        app.set_birth_date(texts.holiday_long)
        app.calculate(["Kurban Bayramı Tatili !!!", '10 Zi"l-Hicce 1444'])
        app.expect_age(*AGE_OF_HOLIDAY_BIRTH)
        app.find("label", 'Hicri Doğum Tarihiniz  : 10 Zi"l-Hicce 1444')

        step = "Rumi"
        app.toggle("radio button", "Rumi Takvime Çevir")
        if app.checked("radio button", "Hicri Takvime Çevir"):
            raise Failure("choosing Rumi left Hijri checked")
        app.set_birth_date(texts.birth_long)
        app.calculate(["2 Mart 1434"])
        app.expect_age(*AGE_TO_TODAY)
        app.find("label", "Rumi Doğum Tarihiniz  : 2 Mart 1434")

        step = "exit"
        app.quit()
    except Failure as failure:
        raise Failure(f"[{locale}] {step}: {failure}") from None
    finally:
        app.kill()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--locale", action="append", choices=sorted(LOCALES), required=True)
    args = parser.parse_args()
    failed = 0
    for locale in args.locale:
        started = time.monotonic()
        try:
            run(os.path.abspath(args.program), locale)
            print(f"PASS {locale} ({time.monotonic() - started:.1f} s)", flush=True)
        except Failure as failure:
            failed += 1
            print(f"FAIL {failure}", flush=True)
    print(f"e2e: {len(args.locale) - failed} passed, {failed} failed", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
