# SPDX-License-Identifier: GPL-3.0-or-later
"""What the end-to-end suites share: starting a program with a pinned clock so that it
shows on the accessibility bus, waiting for the tree to settle, and walking and pressing
its nodes. Only Debian's python3 has the accessibility bindings (pyatspi)."""

import glob
import os
import subprocess
import tempfile
import time

import pyatspi


class Failure(AssertionError):
    pass


def wait_for(what, probe, timeout=5.0):
    """Polls probe() until it returns something true; fails with `what` and the last value."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            last = probe()
            if last:
                return last
        except Failure:
            raise
        except Exception as error:  # the tree changes under us while windows come and go
            last = error
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what} (last: {last!r})")
        time.sleep(0.05)


def wait_equal(what, probe, want, timeout=5.0):
    """Polls probe() until it returns `want`; fails with what it returned last."""
    seen = []

    def same():
        seen[:] = [probe()]
        return seen[0] == want
    try:
        wait_for(what, same, timeout)
    except Failure:
        raise Failure(f"timed out waiting for {what}: expected {want!r}, got "
                      f"{seen[0] if seen else None!r}") from None


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def descendants(node):
    out = []
    for child in children(node):
        if child is not None:
            out.append(child)
            out.extend(descendants(child))
    return out


def role_name(node):
    """The node's role as at-spi2-core 2.46 (Debian 12) names it; later versions name a
    push button "button"."""
    name = node.getRoleName()
    return "push button" if name == "button" else name


def press(node, *names):
    """Runs the first of the named actions that the node offers."""
    action = node.queryAction()
    available = [action.getName(i) for i in range(action.nActions)]
    for name in names:
        if name in available:
            action.doAction(available.index(name))
            return
    raise Failure(f"{node.name!r} offers none of {names}: {available}")


class FocusLog:
    """The controls that take the keyboard focus, in turn, as the accessibility bus tells a
    screen reader (its object:state-changed:focused events). Events arrive only while
    wait_for_focus pumps GLib's main context."""

    def __init__(self):
        self.seen = []
        pyatspi.Registry.registerEventListener(self._on_focus, "object:state-changed:focused")

    def _on_focus(self, event):
        try:
            if event.detail1:
                self.seen.append((role_name(event.source), event.source.name))
        except Exception:  # a node that has just gone
            pass

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._on_focus, "object:state-changed:focused")

    def wait_for_focus(self, what, after, timeout=5.0, settle=0.3):
        """Runs `after` (a key press), then the last control focused once the events have
        settled: the last of those that `after` caused, read `settle` seconds after the
        latest arrived."""
        from gi.repository import GLib
        context = GLib.MainContext.default()
        while context.pending():  # what came before is not this key's
            context.iteration(False)
        start = len(self.seen)
        after()
        deadline = time.monotonic() + timeout
        quiet_since, count = None, start
        while time.monotonic() < deadline:
            while context.pending():
                context.iteration(False)
            if len(self.seen) != count:
                count, quiet_since = len(self.seen), time.monotonic()
            elif quiet_since is not None and time.monotonic() - quiet_since >= settle:
                return self.seen[-1]
            time.sleep(0.02)
        raise Failure(f"timed out waiting for the focus to move: {what} (seen: {self.seen[start:]!r})")


def faketime_environment(today):
    """What the faketime command sets to run a program with its clock at `today` (local
    time), less the semaphore it shares with the child, which a killed run leaves behind
    in /dev/shm for a later process of the same ID to trip over."""
    if not glob.glob("/usr/lib/*/faketime/libfaketime.so.1"):
        raise Failure("libfaketime is not installed (Debian package faketime)")
    offset = time.mktime(time.strptime(today, "%Y-%m-%d %H:%M:%S")) - time.time()
    return {"LD_PRELOAD": "/usr/$LIB/faketime/libfaketime.so.1", "FAKETIME": f"{round(offset):+d}"}


class Started:
    """A program started with its clock at `today` and `env` over this process's
    environment less its LC_ settings; `app` is its node on the accessibility bus."""

    def __init__(self, argv, today, env, prefix):
        self.runtime = tempfile.mkdtemp(prefix=prefix)  # mode 0700, as Qt wants it
        environment = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
        environment.update(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                           XDG_RUNTIME_DIR=self.runtime, **faketime_environment(today))
        self.process = subprocess.Popen(argv, env=environment)
        try:
            self.app = wait_for("the program on the accessibility bus", self._find_app, 20)
        except BaseException:
            self.kill()
            raise

    def _find_app(self):
        if self.process.poll() is not None:
            raise Failure(f"the program ended at start with {self.process.returncode}")
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            try:
                app = desktop.getChildAtIndex(i)
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            except Exception:  # an application that has just gone
                continue
        return None

    def wait_for_end(self, after, timeout):
        """Waits for the program to end with status 0 after `after` was done."""
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program did not end after {after}") from None
        if code != 0:
            raise Failure(f"the program ended with {code}")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
