#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the real, built Kayıt Listesi the way a screen-reader user would, through the
accessibility interface (AT-SPI) alone: it starts the program with a class list and sees the
focus on the table, reads the table cell by cell with each row's status code, the summary
in the status bar and the birth-date ranges tab, moves to the next school year with the
keyboard and sees the table and the ranges change, presses Tab round the window and sees
the focus go into the table and out again, opens the table's context menu from the
keyboard to hear a row's status code, presses Alt with each shortcut letter and sees the
focus reach that letter's control or menu, sorts the table by name from the keyboard
through Liste › Sırala, then quits through Dosya › Çıkış and sees the process end.

Run it inside an X server with a window manager and a session bus:
    xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- \
        /usr/bin/python3 tests/e2e/kayitlistesi_e2e.py --program build/app/KayitListesi
Today is pinned to 5 March 2025 by libfaketime: the 2019 rules, school year 2025–2026.
"""

import argparse
import os
import sys
import tempfile

import pyatspi

from atspi_driver import Failure, FocusLog, Started, children, descendants, press, role_name, wait_for

TODAY = "2025-03-05 12:00:00"

# Months at 30 September 2025 and 2026 (whole calendar months), worked out by hand.
CLASS = ("Sıra No;Adı Soyadı;Doğum Tarihi\r\n"
         "1;Çağrı Güneş;15.03.2018\r\n"
         "2;İlayda Işık;10.10.2019\r\n"
         "3;Ömer Çelik;31.02.2019\r\n"
         "4;IŞIK Ayşe;20.05.2021\r\n")
HEADERS = ["Sıra No", "Adı Soyadı", "Doğum Tarihi", "Ay", "Durum", "Açıklama"]
ROWS_2025 = [["1", "Çağrı Güneş", "15.03.2018", "90", "İlkokul, zorunlu"],
             ["2", "İlayda Işık", "10.10.2019", "71", "İlkokul"],
             ["3", "Ömer Çelik", "31.02.2019", "", "Hatalı satır"],
             ["4", "IŞIK Ayşe", "20.05.2021", "52", "Okul öncesi, yer varsa"]]
ROWS_2026 = [["1", "Çağrı Güneş", "15.03.2018", "102", "İlkokul, zorunlu"],
             ["2", "İlayda Işık", "10.10.2019", "83", "İlkokul, zorunlu"],
             ["3", "Ömer Çelik", "31.02.2019", "", "Hatalı satır"],
             ["4", "IŞIK Ayşe", "20.05.2021", "64", "Okul öncesi, öncelikli"]]
SUMMARY_2025 = ("4 çocuk — İlkokul, zorunlu: 1 · İlkokul: 1 · Okul öncesi, yer varsa: 1 · "
                "Hatalı satır: 1")
SUMMARY_2026 = "4 çocuk — İlkokul, zorunlu: 2 · Okul öncesi, öncelikli: 1 · Hatalı satır: 1"
ERROR_TEXT = "Takvimde böyle bir gün yok: “31.02.2019”."
CODES_2025 = ["ILKOKUL_ZORUNLU", "ILKOKUL", "HATA", "OKUL_ONCESI_YER_VARSA"]
# The controls that Tab visits in 2026–2027, from the year's box round to it again; a
# combo box is named by its current item.
TAB_CYCLE = [("combo box", "2026–2027"), ("combo box", "2019 düzenlemesi (yürürlükte)"),
             ("page tab list", "Liste"), ("text", "Ara"), ("combo box", "Tüm durumlar"),
             ("check box", "Yalnız hatalı satırlar"), ("table", "Sınıf listesi"),
             ("combo box", "2026–2027")]
TAB, BACKTAB, MENU, ESCAPE, DOWN, F10, RETURN = 0xFF09, 0xFE20, 0xFF67, 0xFF1B, 0xFF54, 0xFFC7, 0xFF0D
SHIFT_MASK, ALT_MASK = 1, 8
# Alt and a letter (its X keysym is its lower-case ASCII code), in turn: where the focus
# goes. The year's box is named by its current item, the year walk_the_letters finds; a tab
# shown again gives the focus back to where it was on its page (after H, the check box).
LETTERS = [("e", ("combo box", None)), ("k", ("combo box", "2019 düzenlemesi (yürürlükte)")),
           ("r", ("text", "Ara")), ("u", ("combo box", "Tüm durumlar")),
           ("h", ("check box", "Yalnız hatalı satırlar")),
           ("a", ("table", "Doğum tarihi aralıkları")), ("t", ("check box", "Yalnız hatalı satırlar")),
           ("d", ("menu item", "Yeni Liste")), ("l", ("menu item", "Çocuk Ekle…")),
           ("y", ("menu item", "Kayıt Listesi Hakkında"))]
NAMES_SORTED = ["Çağrı Güneş", "IŞIK Ayşe", "İlayda Işık", "Ömer Çelik"]
# The engine's ranges for İlkokul (69–71 months), second row of the tab.
RANGE_2025 = ["İlkokul", "69", "71", "01.10.2019", "31.12.2019"]
RANGE_2026 = ["İlkokul", "69", "71", "01.10.2020", "31.12.2020"]


def key_down():
    """Presses and releases the Down arrow as the keyboard would, through AT-SPI."""
    pyatspi.Registry.generateKeyboardEvent(0xFF54, None, pyatspi.KEY_SYM)


def key(keysym, shift=False, alt=False):
    """Presses and releases a key by its X keysym, with Shift or Alt held down if asked."""
    mask = (SHIFT_MASK if shift else 0) | (ALT_MASK if alt else 0)
    if mask:
        pyatspi.Registry.generateKeyboardEvent(mask, None, pyatspi.KEY_LOCKMODIFIERS)
    try:
        pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)
    finally:
        if mask:
            pyatspi.Registry.generateKeyboardEvent(mask, None, pyatspi.KEY_UNLOCKMODIFIERS)


class Program(Started):
    def __init__(self, program, list_path):
        super().__init__([program, list_path], TODAY, {"LANG": "tr_TR.UTF-8"}, "kayitlistesi-e2e-")
        title = os.path.basename(list_path)
        self.window = wait_for("the window", lambda: next(
            (n for n in children(self.app) if n is not None and n.name.startswith(title)), None))
        if self.window.getRoleName() != "frame":
            raise Failure(f"the window's role is {self.window.getRoleName()!r}")

    def find(self, role, name=None):
        found = [n for n in descendants(self.window)
                 if role_name(n) == role and (name is None or n.name == name)]
        if len(found) != 1:
            raise Failure(f"expected one {role} {name!r}, found {len(found)}")
        return found[0]

    def table(self, name):
        """Headers and rows of a table, read cell by cell through the table interface."""
        table = self.find("table", name).queryTable()
        headers = [table.getColumnHeader(c).name for c in range(table.nColumns)]
        rows = [[table.getAccessibleAt(r, c).name for c in range(table.nColumns)]
                for r in range(table.nRows)]
        return headers, rows

    def summary(self):
        bars = [n for n in descendants(self.window) if n.getRoleName() == "status bar"]
        if len(bars) != 1:
            raise Failure(f"expected one status bar, found {len(bars)}")
        labels = [n.name for n in children(bars[0]) if n.getRoleName() == "label" and n.name]
        if len(labels) != 1:
            raise Failure(f"the status bar reads as {labels!r}, not as one text")
        return labels[0]

    def combo(self, label):
        """The combo box that the label names (a combo box's own name is its current item)."""
        found = []
        for node in descendants(self.window):
            if node.getRoleName() != "combo box":
                continue
            for relation in node.getRelationSet():
                if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY and any(
                        relation.getTarget(i).name == label for i in range(relation.getNTargets())):
                    found.append(node)
        if len(found) != 1:
            raise Failure(f"expected one combo box labelled {label!r}, found {len(found)}")
        return found[0]

    def show_tab(self, name, content):
        press(self.find("page tab", name), "Press")
        wait_for(f"the tab {name!r} to show {content!r}",
                 lambda: self.find("table", content).getState().contains(pyatspi.STATE_SHOWING))

    def walk_the_keyboard(self):
        """Tab from the year's box round the window: each control once, the table among
        them and left by the next Tab; Shift+Tab back into the table and out before it.
        In the table, the context menu from the Menu key and from Shift+F10 says the
        current row's status code."""
        year = self.combo("Eğitim öğretim yılı:")
        key(ord("e"), alt=True)  # its label's letter (Qt's combo boxes take no focus through AT-SPI)
        wait_for("the year box to have the focus before Tab", lambda: year.getState().contains(pyatspi.STATE_FOCUSED))
        log = FocusLog()
        try:
            # A cell taking the focus is the table taking it.
            def control(stop):
                return ("table", "Sınıf listesi") if stop[0] == "table cell" else stop

            def press_key(keysym, shift=False):
                name = ("Shift+" if shift else "") + hex(keysym)
                return control(log.wait_for_focus(name, lambda: key(keysym, shift)))

            stops = [("combo box", year.name)]
            while len(stops) < len(TAB_CYCLE):
                stops.append(press_key(TAB))
            expect("the controls Tab visits, in turn", stops, TAB_CYCLE)
            expect("Shift+Tab from the year's box", press_key(BACKTAB), ("table", "Sınıf listesi"))
            expect("Shift+Tab from the table", press_key(BACKTAB), ("check box", "Yalnız hatalı satırlar"))
            expect("Tab back into the table", press_key(TAB), ("table", "Sınıf listesi"))
            # A menu opens with no item chosen; Down chooses the first.
            menu_item = ("menu item", "Durum kodunu kopyala: ILKOKUL_ZORUNLU")  # the first row's
            key(MENU)
            expect("the Menu key's menu", press_key(DOWN), menu_item)
            expect("Escape from the menu", press_key(ESCAPE), ("table", "Sınıf listesi"))
            key(F10, shift=True)
            expect("Shift+F10's menu", press_key(DOWN), menu_item)
            expect("Escape from the menu", press_key(ESCAPE), ("table", "Sınıf listesi"))
        finally:
            log.close()

    def walk_the_letters(self):
        """Alt and each shortcut letter in turn: the focus reaches that letter's
        control, or the first item of that letter's menu (closed again with Esc twice).
        Then Liste › Sırala from the keyboard: Alt+L, S, the second column (the names)
        and Enter sort the table; Alt+L, S, D give back the file's order."""
        year = self.combo("Eğitim öğretim yılı:").name
        log = FocusLog()
        try:
            # In turn, each letter takes the focus somewhere new: A shows the ranges' tab
            # and T the list's again.
            for letter, want in LETTERS:
                want = (want[0], want[1] or year)
                got = log.wait_for_focus(f"Alt+{letter}", lambda: key(ord(letter), alt=True))
                if got[0] == "table cell":  # a cell taking the focus is its table taking it
                    got = ("table", self.cell_table(got))
                expect(f"the focus after Alt+{letter.upper()}", got, want)
                if letter == "h":  # the check box's letter also ticks it: untick
                    key(ord("h"), alt=True)
                if want[0] == "menu item":  # Esc leaves the menu, then the menu bar
                    log.wait_for_focus("Esc", lambda: key(ESCAPE))
                    back = log.wait_for_focus("Esc again", lambda: key(ESCAPE))
                    expect(f"the focus after the menu of Alt+{letter.upper()}", back[0] != "menu item", True)
            key(ord("l"), alt=True)
            expect("Liste › Sırala opened with S", log.wait_for_focus("S", lambda: key(ord("s"))),
                   ("menu item", "Sıra No"))
            key(DOWN)
            key(RETURN)
            wait_for("the table sorted by name",
                     lambda: [r[1] for r in self.table("Sınıf listesi")[1]] == NAMES_SORTED)
            key(ord("l"), alt=True)
            log.wait_for_focus("S", lambda: key(ord("s")))
            key(ord("d"))
            wait_for("the file's order again",
                     lambda: [r[0] for r in self.table("Sınıf listesi")[1]] == ["1", "2", "3", "4"])
        finally:
            log.close()

    def cell_table(self, cell):
        """The name of the table whose cell `cell` (role, name) has the focus."""
        for name in ("Sınıf listesi", "Doğum tarihi aralıkları"):
            node = self.find("table", name)
            if node.getState().contains(pyatspi.STATE_SHOWING):
                return name
        raise Failure(f"no table shows for the focused cell {cell!r}")

    def quit(self):
        press(self.find("menu item", "Çıkış"), "Click", "Press")
        self.wait_for_end("Dosya › Çıkış", 10)


def expect(what, got, want):
    if got != want:
        raise Failure(f"{what}: expected {want!r}, got {got!r}")


def run(program):
    folder = tempfile.mkdtemp(prefix="kayitlistesi-e2e-list-")
    path = os.path.join(folder, "1-A.csv")
    with open(path, "w", encoding="utf-8-sig", newline="") as f:
        f.write(CLASS)
    p = Program(program, path)
    try:
        # The list has the focus once it shows, not the year's box before it.
        table = wait_for("the table", lambda: p.find("table", "Sınıf listesi"))
        wait_for("the table to have the focus", lambda: table.getState().contains(pyatspi.STATE_FOCUSED))
        expect("the school year shown", p.combo("Eğitim öğretim yılı:").name, "2025–2026")
        expect("the rule set shown", p.combo("Kural takımı:").name, "2019 düzenlemesi (yürürlükte)")
        headers, rows = wait_for("the four children", lambda: (lambda t: t if len(t[1]) == 4 else None)(
            p.table("Sınıf listesi")))
        expect("the columns", headers, HEADERS)
        expect("the rows", [r[:5] for r in rows], ROWS_2025)
        expect("the error row's explanation", rows[2][5], ERROR_TEXT)
        expect("the summary", p.summary(), SUMMARY_2025)
        # The status code, which the mouse finds in a tooltip, is each Durum cell's description.
        table = p.find("table", "Sınıf listesi").queryTable()
        expect("the Durum cells' descriptions",
               [table.getAccessibleAt(r, HEADERS.index("Durum")).description for r in range(table.nRows)],
               [f"Kod: {code}" for code in CODES_2025])

        p.show_tab("Doğum Tarihi Aralıkları", "Doğum tarihi aralıkları")
        _, ranges = p.table("Doğum tarihi aralıkları")
        expect("the ranges' row count", len(ranges), 7)
        expect("the İlkokul range", ranges[1][:5], RANGE_2025)
        p.show_tab("Liste", "Sınıf listesi")

        # The next school year, chosen with the keyboard on the year's box.
        year = p.combo("Eğitim öğretim yılı:")
        key(ord("e"), alt=True)
        wait_for("the year box to have the focus", lambda: year.getState().contains(pyatspi.STATE_FOCUSED))
        key_down()
        wait_for("the table for 2026", lambda: [r[:5] for r in p.table("Sınıf listesi")[1]] == ROWS_2026)
        wait_for("the summary for 2026", lambda: p.summary() == SUMMARY_2026)
        p.show_tab("Doğum Tarihi Aralıkları", "Doğum tarihi aralıkları")
        expect("the İlkokul range in 2026", p.table("Doğum tarihi aralıkları")[1][1][:5], RANGE_2026)
        # Last: once focus events are listened to, the accessibility library caches states.
        p.show_tab("Liste", "Sınıf listesi")
        p.walk_the_keyboard()
        p.walk_the_letters()
        p.quit()
    finally:
        p.kill()
    print("kayitlistesi_e2e: the first focus, table, summary, ranges, a change of year, Tab round "
          "the window, the status code's menu, the shortcut letters and sorting by keyboard, "
          "through AT-SPI")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    args = parser.parse_args()
    try:
        run(args.program)
    except Failure as failure:
        print(f"kayitlistesi_e2e: FAILED: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
