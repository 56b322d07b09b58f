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

Then the pre-school draw on the list and plan in tests/data/kura, as yasliste kura holds it:
the plan's year chosen by keyboard, the "Kura" tab by its letter, the school's
name and the groups' places and sections typed into the plan's cells, the draw list made and
its fingerprint read, the seed typed and the lots drawn, the results and the announcement
compared with the command's, and the projector shown full screen and closed with Esc. Every
control is found by its role and accessible name.

Run it inside an X server with a window manager and a session bus:
    xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- \
        /usr/bin/python3 tests/e2e/kayitlistesi_e2e.py --program build/app/KayitListesi
yasliste is the one beside the program unless --yasliste names another. Today is pinned to
5 March 2025 by libfaketime: the 2019 rules, school year 2025–2026.
"""

import argparse
import csv
import io
import json
import os
import re
import subprocess
import sys
import tempfile

import pyatspi

from atspi_driver import (Failure, FocusLog, Started, children, descendants, press, role_name, wait_equal,
                          wait_for)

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
UP, LEFT, RIGHT, CCEDILLA = 0xFF52, 0xFF51, 0xFF53, 0x00E7
SHIFT_MASK, ALT_MASK = 1, 8
# Alt and a letter (its X keysym is its lower-case ASCII code), in turn: where the focus
# goes. The year's box is named by its current item, the year walk_the_letters finds; a tab
# shown again gives the focus back to where it was on its page (after H, the check box).
LETTERS = [("e", ("combo box", None)), ("k", ("combo box", "2019 düzenlemesi (yürürlükte)")),
           ("r", ("text", "Ara")), ("m", ("combo box", "Tüm durumlar")),
           ("h", ("check box", "Yalnız hatalı satırlar")),
           ("a", ("table", "Doğum tarihi aralıkları")), ("t", ("check box", "Yalnız hatalı satırlar")),
           ("d", ("menu item", "Yeni Liste")), ("l", ("menu item", "Çocuk Ekle…")),
           ("y", ("menu item", "Kayıt Listesi Hakkında"))]
NAMES_SORTED = ["Çağrı Güneş", "IŞIK Ayşe", "İlayda Işık", "Ömer Çelik"]
# The engine's ranges for İlkokul (69–71 months), second row of the tab.
RANGE_2025 = ["İlkokul", "69", "71", "01.10.2019", "31.12.2019"]
RANGE_2026 = ["İlkokul", "69", "71", "01.10.2020", "31.12.2020"]
# The pre-school draw: applicants and plan as yasliste kura reads them, the seed the hall
# produced. The window says in words what the command writes as codes.
KURA_DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "kura")
KURA_SEED = "3 6 1 4 2"
OUTCOMES = {"ASIL": "Asıl", "KURASIZ": "Kurasız", "YEDEK": "Yedek"}
# The plan's fields for each column of the window's group table.
GROUP_CELLS = {"En az ay": "from_months", "En çok ay": "to_months", "Ertelenen en çok ay": "deferred_to_months",
               "Yer": "places", "Şubeler": "sections"}


def key_down():
    """Presses and releases the Down arrow as the keyboard would, through AT-SPI."""
    pyatspi.Registry.generateKeyboardEvent(0xFF54, None, pyatspi.KEY_SYM)


def type_text(text, field=None):
    """Types `text` as the keyboard would, a key for each letter, into the focused control.
    A letter the keyboard lacks gets a spare key for the while, the same key for each: the
    program must have read one such letter before the key is given the next, so `field`, the
    text control typed into, is read after each (the ASCII letters need no such wait)."""
    before = field.queryText().getText(0, -1) if field is not None else ""
    for at, letter in enumerate(text):
        if not letter.isascii() and field is None:
            raise Failure(f"typing {text!r} needs the field it goes into")
        pyatspi.Registry.generateKeyboardEvent(0, letter, pyatspi.KEY_STRING)
        if not letter.isascii():
            wait_equal(f"{letter!r} typed", lambda: field.queryText().getText(0, -1), before + text[:at + 1])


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


def find_in(window, role, name=None):
    """The one node of `window` with the role and accessible name."""
    same_role = [n for n in descendants(window) if role_name(n) == role]
    found = [n for n in same_role if name is None or n.name == name]
    if len(found) != 1:
        # What a screen reader would hear instead, the nameless said as such.
        names = sorted({n.name for n in same_role if n.name})
        nameless = sum(1 for n in same_role if not n.name)
        others = sorted({role_name(n) for n in descendants(window)})
        raise Failure(f"expected one {role} named {name!r} in {window.name!r}, found {len(found)}; its "
                      f"{role}s are named {names!r}, {nameless} have no name; its roles: {others!r}")
    return found[0]


class Program(Started):
    def __init__(self, program, list_path):
        super().__init__([program, list_path], TODAY, {"LANG": "tr_TR.UTF-8"}, "kayitlistesi-e2e-")
        title = os.path.basename(list_path)
        self.window = wait_for("the window", lambda: next(
            (n for n in children(self.app) if n is not None and n.name.startswith(title)), None))
        if self.window.getRoleName() != "frame":
            raise Failure(f"the window's role is {self.window.getRoleName()!r}")

    def find(self, role, name=None):
        return find_in(self.window, role, name)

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

    def focused_cell(self, table):
        """(row, column) of the table's cell that has the focus, or None."""
        cells = table.queryTable()
        for r in range(cells.nRows):
            for c in range(cells.nColumns):
                if cells.getAccessibleAt(r, c).getState().contains(pyatspi.STATE_FOCUSED):
                    return r, c
        return None

    def edit_cell(self, table, row, column, text):
        """In a table that has the keyboard focus, the arrows to the cell, `text` typed over
        what it holds, and Enter."""
        at = wait_for(f"a cell of {table.name!r} to have the focus", lambda: self.focused_cell(table))
        for keysym, steps in ((DOWN if row > at[0] else UP, abs(row - at[0])),
                              (RIGHT if column > at[1] else LEFT, abs(column - at[1]))):
            for _ in range(steps):
                key(keysym)
        wait_equal(f"the focus on a cell of {table.name!r}", lambda: self.focused_cell(table), (row, column))
        type_text(text)
        key(RETURN)
        wait_equal(f"cell ({row}, {column}) of {table.name!r}",
                   lambda: table.queryTable().getAccessibleAt(row, column).name, text)

    def fill_groups(self, groups):
        """The plan file's groups typed into the group table, reached by its label's letter:
        the cells the page does not hold already, places and sections at least."""
        table = self.find("table", "Gruplar ve yerler")
        key(ord("g"), alt=True)
        wait_for("the group table to have the focus", lambda: table.getState().contains(pyatspi.STATE_FOCUSED))
        headers, rows = self.table("Gruplar ve yerler")
        expect("the group table's columns", headers, ["Grup", *GROUP_CELLS])
        expect("the groups the page offers", [r[0] for r in rows], [g["name"] for g in groups])
        wanted = [[g["name"], *(plan_cell(g.get(field)) for field in GROUP_CELLS.values())] for g in groups]
        for r, want in enumerate(wanted):
            for c in range(1, len(want)):
                if rows[r][c] != want[c]:
                    self.edit_cell(table, r, c, want[c])
        expect("the groups as the plan has them", self.table("Gruplar ve yerler")[1], wanted)

    def check_projector(self, title, *shown):
        """The projector's window, opened by its button's letter: a frame of its own over the
        whole screen whose text takes the focus and holds each of `shown`; gone with Esc."""
        self.find("push button", "Sonuçları projeksiyonda tam ekran göster")
        key(ord("p"), alt=True)
        projector = wait_for("the projector's window", lambda: next(
            (n for n in children(self.app) if n is not None and n.name == title), None))
        expect("the projector's role", role_name(projector), "frame")

        def extents(node):
            box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            return box.x, box.y, box.width, box.height
        wait_equal("the projector's place and size", lambda: extents(projector),
                   extents(pyatspi.Registry.getDesktop(0)))
        view = find_in(projector, "label", "Kura sonuçları")  # a read-only text is a label to Qt
        wait_for("the projector's text to have the focus", lambda: view.getState().contains(pyatspi.STATE_FOCUSED))
        text = view.queryText().getText(0, -1)
        expect("what the projector shows", [part for part in shown if part not in text], [])
        key(ESCAPE)
        wait_for("the projector closed by Esc", lambda: all(n is None or n.name != title for n in children(self.app)))
        wait_for("the window active again", lambda: self.window.getState().contains(pyatspi.STATE_ACTIVE))

    def announcement(self):
        """The last announcement: the frame's notification child, as a screen reader reads it."""
        notes = [n for n in children(self.window) if n.getRoleName() == "notification"]
        if len(notes) != 1:
            raise Failure(f"expected one notification in the window, found {len(notes)}")
        return notes[0].name

    def alert(self):
        """The text of a message box the program shows, if one is open."""
        for node in children(self.app):
            if node is not None and node.getRoleName() == "alert":
                return " ".join(n.name for n in descendants(node) if n.getRoleName() == "label")
        return None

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


def pick(table, *names):
    """The named columns of a table's rows; `table` is its headers and its rows."""
    headers, rows = table
    missing = [n for n in names if n not in headers]
    if missing:
        raise Failure(f"no column {missing!r} among {headers!r}")
    return [[row[headers.index(n)] for n in names] for row in rows]


def kura_by_command(yasliste, plan, applicants):
    """What yasliste kura makes of the list under the plan: the fingerprint it prints, its
    draw list, and its results with KURA_SEED (each a table: headers, rows)."""
    def command(*options):
        done = subprocess.run([yasliste, "kura", "--plan", plan, *options, applicants],
                              capture_output=True, text=True, check=False)
        if done.returncode != 0:
            raise Failure(f"yasliste kura {' '.join(options)} ended with {done.returncode}: {done.stderr}")
        return done

    def table(text):
        rows = list(csv.reader(io.StringIO(text.lstrip("\ufeff")), delimiter=";"))
        return rows[0], rows[1:]

    listed = command()
    printed = re.search(r"liste parmak izi: ([0-9a-f]{64})$", listed.stderr, re.MULTILINE)
    if printed is None:
        raise Failure(f"yasliste kura printed no fingerprint: {listed.stderr}")
    with tempfile.TemporaryDirectory(prefix="kayitlistesi-e2e-kura-") as folder:
        output = os.path.join(folder, "sonuc.csv")
        command("--seed", KURA_SEED, "--output", output)
        with open(output, encoding="utf-8", newline="") as f:
            results = table(f.read())
    return printed.group(1), table(listed.stdout), results


def plan_cell(value):
    """A plan file's value as the group table shows it: sections as "A:2, B:2"."""
    if value is None:
        return ""
    if isinstance(value, list):
        return ", ".join(f"{s['name']}:{s['places']}" for s in value)
    return str(value)


def run_kura(program, yasliste):
    """The pre-school draw held in the window by keyboard, every control found by its role and
    accessible name, and compared at each step with yasliste kura on the same list and plan."""
    applicants = os.path.join(KURA_DATA, "basvurular.csv")
    plan_file = os.path.join(KURA_DATA, "kura_plan.json")
    with open(plan_file, encoding="utf-8") as f:
        plan = json.load(f)
    fingerprint, cli_list, cli_results = kura_by_command(yasliste, plan_file, applicants)
    p = Program(program, applicants)

    def unless_alert(probe):  # a message box is the end of the scenario: say what it says
        def checked():
            said = p.alert()
            if said is not None:
                raise Failure(f"the program shows a message box: {said!r}")
            return probe()
        return checked

    try:
        # Every applicant is a row of the command's draw list, the left out too.
        listed = wait_for("the list's table", lambda: p.find("table", "Sınıf listesi"))
        wait_for("the list read", lambda: listed.queryTable().nRows == len(cli_list[1]))
        wait_for("the list's table to have the focus", lambda: listed.getState().contains(pyatspi.STATE_FOCUSED))
        # The tab by its letter: the list's table hidden, the focus goes to the page's first
        # field. (Qt 6.4 marks the current tab focused, not selected; its list is named after it.)
        tab = p.find("page tab", "Kura")
        key(ord("u"), alt=True)
        wait_for("the tab Kura chosen", lambda: tab.getState().contains(pyatspi.STATE_FOCUSED)
                 and p.find("page tab list").name == "Kura")
        school = p.find("text", "Okulun adı")
        wait_for("the school's name to have the focus", lambda: school.getState().contains(pyatspi.STATE_FOCUSED))
        type_text(plan["school"], school)
        wait_equal("the school's name typed", lambda: school.queryText().getText(0, -1), plan["school"])

        p.fill_groups(plan["groups"])

        # The plan's school year, by the year box's letter and the arrows: the months are
        # counted at its start. Its rules are the window's own.
        year = p.combo("Eğitim öğretim yılı:")
        key(ord("e"), alt=True)
        wait_for("the year box to have the focus", lambda: year.getState().contains(pyatspi.STATE_FOCUSED))
        steps = plan["school_year"] - int(year.name[:4])
        for _ in range(abs(steps)):
            key(DOWN if steps > 0 else UP)
        want_year = f"{plan['school_year']}–{plan['school_year'] + 1}"
        wait_equal("the plan's school year", lambda: year.name, want_year)
        expect("the rule set", (plan["rules"], p.combo("Kural takımı:").name), ("2019", "2019 düzenlemesi (yürürlükte)"))

        # The draw list by its button's letter: the command's fingerprint, rows and counts.
        p.find("push button", "Kura listesini hazırla")
        key(ord("s"), alt=True)
        field = p.find("text", "Kura listesinin parmak izi, SHA-256")
        shown = wait_for("the fingerprint", unless_alert(lambda: field.queryText().getText(0, -1)))
        expect("the fingerprint, against yasliste kura's", shown, fingerprint)
        taking_part = [[no, g, tier, "Evet" if code == "KURASIZ" else "", name] for no, g, tier, code, name in
                       pick(cli_list, "Kura No", "Grup", "Öncelik", "Durum", "Adı Soyadı") if no]
        expect("the draw list, against yasliste kura's",
               [r for r in pick(p.table("Kura listesi"), "Kura No", "Grup", "Öncelik", "Kurasız", "Ad Soyad")
                if r[0] != "—"], taking_part)
        groups = [g["name"] for g in plan["groups"]]
        per_group = ", ".join(f"{g}: {sum(1 for r in taking_part if r[1] == g)}" for g in groups)
        counts = (f"Kuraya katılan {len(taking_part)} çocuk ({per_group}); "
                  f"katılamayan {len(cli_list[1]) - len(taking_part)} çocuk.")
        p.find("label", counts)
        expect("the announcement of the draw list", p.announcement(), f"Kura listesi hazırlandı. {counts}")

        # The seed by its label's letter, then the lots by the button's: the command's results.
        seed = p.find("text", "Kura tohumu")
        key(ord("o"), alt=True)
        wait_for("the seed field to have the focus", lambda: seed.getState().contains(pyatspi.STATE_FOCUSED))
        type_text(KURA_SEED, seed)
        wait_equal("the seed typed", lambda: seed.queryText().getText(0, -1), KURA_SEED)
        p.find("push button", "Kurayı çek")
        key(CCEDILLA, alt=True)
        columns = ("Grup", "Sonuç", "Sıra", "Şube", "Kura No", "Anahtar")
        want = [[g, OUTCOMES[o], *rest] for g, o, *rest in pick(cli_results, *columns) if o != "KATILAMAZ"]
        got = wait_for("the results", unless_alert(lambda: pick(p.table("Kura sonuçları"), *columns)))
        expect("the results, against yasliste kura's", got, want)

        def tally(group):
            outcomes = [r[1] for r in want if r[0] == group]
            no_draw = outcomes.count("Kurasız")
            return (f"{group}: " + (f"{no_draw} kurasız, " if no_draw else "") +
                    f"{outcomes.count('Asıl')} asıl, {outcomes.count('Yedek')} yedek")
        outcome = "Kura çekildi. " + "; ".join(tally(g) for g in groups) + "."
        p.find("label", outcome)
        expect("the announcement of the draw", p.announcement(), outcome)

        # The fingerprint in groups of eight, as a hall reads it out.
        p.check_projector(f"Kura Sonuçları — {plan['school']}", f"Kura tohumu: {KURA_SEED}",
                          " ".join(fingerprint[i:i + 8] for i in range(0, len(fingerprint), 8)))
        p.quit()
    finally:
        p.kill()
    print("kayitlistesi_e2e: the pre-school draw by keyboard and accessible names, its fingerprint and "
          "results as yasliste kura's, and the projector, through AT-SPI")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--yasliste", help="yasliste, to hold the same draw; by default beside the program")
    args = parser.parse_args()
    yasliste = args.yasliste or os.path.join(os.path.dirname(os.path.abspath(args.program)), "yasliste")
    try:
        run(args.program)
        run_kura(args.program, yasliste)
    except Failure as failure:
        print(f"kayitlistesi_e2e: FAILED: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
