#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Kayıt Listesi while it reads a long list, as a screen reader meets it: the real, built
program is started with a generated list of a million rows, and the window is asked for
its size on the screen over the accessibility bus (a call answered by the window's own
thread) every 20 ms until the list is read. Every answer must come within 200 ms. Then the
list is opened again and Esc, sent as a key, must stop the load: the title gives the file
being read while it loads and "Kayıt Listesi" again once it has stopped, with no list.

Run it inside an X server with a window manager and a session bus:
    xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- \\
        /usr/bin/python3 tests/e2e/kayitlistesi_long_load.py --program build/app/KayitListesi
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

import pyatspi

from atspi_driver import Failure, Started, children, wait_for

TODAY = "2025-03-05 12:00:00"
ESCAPE = 0xFF1B
LIMIT = 0.200  # seconds an answer may take
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class Program(Started):
    def __init__(self, program, list_path):
        super().__init__([program, list_path], TODAY, {"LANG": "tr_TR.UTF-8"}, "kayitlistesi-long-")
        self.window = wait_for("the window", lambda: next(
            (n for n in children(self.app) if n is not None and n.getRoleName() == "frame"), None), 20)

    def title(self):
        return self.window.name

    def answer_time(self):
        """How long the window takes to say where it is on the screen."""
        start = time.monotonic()
        self.window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return time.monotonic() - start


def measured_load(program, path, name):
    """Asks the window every 20 ms while it reads the list; the answer times, in seconds."""
    running = Program(program, path)
    try:
        wait_for("the load to start", lambda: "okunuyor" in running.title(), 20)
        times = []
        deadline = time.monotonic() + 120
        while "okunuyor" in running.title():
            times.append(running.answer_time())
            if time.monotonic() > deadline:
                raise Failure("the list was not read within two minutes")
            time.sleep(0.02)
        if not running.title().startswith(name):
            raise Failure(f"after the load the title is {running.title()!r}")
        return times
    finally:
        running.kill()


def cancelled_load(program, path):
    """Opens the list and presses Esc while it is read; seconds until the load stopped."""
    running = Program(program, path)
    try:
        wait_for("the load to start", lambda: "okunuyor" in running.title(), 20)
        time.sleep(0.2)
        if "okunuyor" not in running.title():
            raise Failure("the list was read before Esc could be pressed: use a longer list")
        start = time.monotonic()
        pyatspi.Registry.generateKeyboardEvent(ESCAPE, None, pyatspi.KEY_SYM)
        wait_for("Esc to stop the load", lambda: "okunuyor" not in running.title(), 5)
        stopped = time.monotonic() - start
        if running.title() != "Kayıt Listesi":
            raise Failure(f"after Esc the title is {running.title()!r}, not the window's own")
        return stopped
    finally:
        running.kill()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--rows", type=int, default=1_000_000)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="kayitlistesi-long-") as work:
        path = os.path.join(work, "uzun-liste.csv")
        subprocess.run([sys.executable, os.path.join(ROOT, "bench", "make_list.py"), str(args.rows), path],
                       check=True)
        times = measured_load(args.program, path, "uzun-liste.csv")
        slowest = max(times)
        print(f"kayitlistesi-long-load: {args.rows:,} rows; {len(times)} questions while loading, "
              f"answered in {statistics.median(times) * 1000:.1f} ms (median), "
              f"{slowest * 1000:.1f} ms at the slowest")
        if len(times) < 5:
            raise Failure(f"only {len(times)} questions while loading: use a longer list")
        if slowest > LIMIT:
            raise Failure(f"the window took {slowest * 1000:.0f} ms to answer while loading "
                          f"(at most {LIMIT * 1000:.0f})")
        stopped = cancelled_load(args.program, path)
        print(f"kayitlistesi-long-load: Esc stopped the load in {stopped * 1000:.0f} ms")
    print("kayitlistesi-long-load: passed")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"kayitlistesi-long-load: FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
