"""Drives a running Velarin through the clients its users have: the AT-SPI
accessibility tree (as screen readers see it) and X key presses (xdotool).

Used by the real-client tests inside session.sh, which provides the display,
the session bus and the accessibility bus. Every wait here is bounded.
"""

import os
import re
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
import pyatspi  # noqa: E402

FAILURES = []


def window_word(name):
    """One of the window's words, as ui/window_words.h holds it."""
    header = os.path.join(os.path.dirname(__file__), "..", "..", "ui", "window_words.h")
    with open(header, encoding="utf-8") as words:
        found = re.search(r"\b" + name + r'\[\] = "([^"]*)"', words.read())
    if not found:
        sys.exit(f"no word {name} in {header}")
    return found.group(1)


def qt_version(app):
    """The version of the Qt that the program runs on, as AT-SPI gives it."""
    return tuple(int(part) for part in app.get_toolkit_version().split(".")[:2])


# The digit check's box: its title and its one sentence.
BOX_TITLE = window_word("boxTitle")
BOX_TEXT = window_word("boxText")


def check(condition, what):
    """Records a failed check (and says so) without stopping the test."""
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        FAILURES.append(what)
    return condition


def pump(seconds):
    """Lets the AT-SPI client handle its events for a while."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not context.iteration(False):
            time.sleep(0.01)


# Every limit below is three times what an idle machine needs, and the
# sanitizer build (VELARIN_WAIT_SCALE, set by ctest) is several times slower
# again. A wait ends as soon as its event has come, so a limit costs time only
# when the event never comes.
WAIT_SCALE = 3 * float(os.environ.get("VELARIN_WAIT_SCALE", "1"))


def limit(seconds):
    """The time allowed for something that takes up to a third of seconds
    in a release build on an idle machine."""
    return seconds * WAIT_SCALE


def wait_for(what, probe, seconds=10, seen=None):
    """Returns probe()'s first true value within limit(seconds), else None,
    saying what it waited for and what it saw last (seen(), when given, else
    probe()'s last value)."""
    deadline = time.monotonic() + limit(seconds)
    value = None
    while True:
        try:
            value = probe()
        except GLib.Error as error:
            value = error
        if value and not isinstance(value, GLib.Error):
            return value
        if time.monotonic() >= deadline:
            break
        pump(0.1)
    try:
        last = seen() if seen else value
    except GLib.Error as error:
        last = error
    print(f"timed out after {limit(seconds):g} s waiting for {what}; last seen: {last!r}", flush=True)
    return None


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True, timeout=10)


def x_window(*criteria):
    """The first visible X window that xdotool search finds by criteria
    (such as "--pid", PID or "--name", REGEX), or None."""
    found = subprocess.run(
        ["xdotool", "search", "--onlyvisible", *criteria],
        capture_output=True,
        text=True,
        timeout=10,
    ).stdout.split()
    return found[0] if found else None


def text_of(accessible):
    """The whole text of an object's Text interface, or None without one."""
    try:
        return accessible.queryText().getText(0, -1)
    except NotImplementedError:
        return None


def descendants(accessible):
    yield accessible
    for child in accessible:
        if child is not None:
            yield from descendants(child)


def find(root, role, name, description=None):
    """The one descendant with that role and name (and description, if given)."""
    found = [
        a
        for a in descendants(root)
        if a.getRole() == role
        and a.name == name
        and (description is None or a.description == description)
    ]
    return found[0] if len(found) == 1 else None


def result_for(root, caption):
    """The result that the label showing caption labels (AT-SPI's label-for)."""
    label = find(root, pyatspi.ROLE_LABEL, caption)
    if label is None:
        return None
    for relation in label.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABEL_FOR:
            return relation.getTarget(0)
    return None


def caption_of(accessible):
    """The name of the label that labels an object (AT-SPI's labelled-by), or
    else its own name."""
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return relation.getTarget(0).name
    return accessible.name


def dump(root, out=sys.stdout):
    """Prints the tree with roles, names, descriptions, texts and states."""

    def walk(accessible, depth):
        states = accessible.getState()
        showing = "showing" if states.contains(pyatspi.STATE_SHOWING) else "hidden"
        print(
            "  " * depth
            + f"{accessible.getRoleName()} name={accessible.name!r}"
            + f" description={accessible.description!r}"
            + f" text={text_of(accessible)!r} {showing}",
            file=out,
        )
        for child in accessible:
            if child is not None:
                walk(child, depth + 1)

    walk(root, 0)
    out.flush()


def velarin_app():
    """The application velarin on the AT-SPI desktop, or None."""
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.name == "velarin":
            return app
    return None


def start_on_wayland(program):
    """Starts the program on Qt's Wayland platform of the session's compositor,
    its accessibility on and its numbers in the C locale. Returns the process
    and the file that takes its standard error."""
    env = {
        **os.environ,
        "QT_QPA_PLATFORM": "wayland",
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        "LANG": "C.UTF-8",
    }
    env.pop("LC_ALL", None)
    log = tempfile.TemporaryFile()
    return subprocess.Popen([program], env=env, stderr=log), log


class Velarin:
    """The program started on the session's display, as an AT-SPI application."""

    def __init__(self, program, extra_env=None):
        self.log = tempfile.NamedTemporaryFile(prefix="velarin-", suffix=".log")
        env = {
            **os.environ,
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_QPA_PLATFORM": "xcb",
            "LANG": "C.UTF-8",
            **(extra_env or {}),
        }
        env.pop("LC_ALL", None)
        self.process = subprocess.Popen([program], env=env, stderr=self.log)
        self.app = wait_for("the application velarin on the AT-SPI desktop", velarin_app)
        self.window = self.app and wait_for("its window", self._window)
        self.x_window = self.window and wait_for("its X window", self._x_window)

    def _window(self):
        windows = [w for w in self.app if w is not None and w.name == "Velarin V1.1"]
        return windows[0] if windows else None

    def _x_window(self):
        return x_window("--pid", str(self.process.pid))

    def activate(self):
        xdotool("windowactivate", "--sync", self.x_window)

    def close(self):
        """Closes the window as a user does (Alt+F4 to openbox) and checks that
        the program ends cleanly, with no sanitizer report."""
        # On a busy machine openbox may not have made the window active in
        # time for the key: as a user would, press Alt+F4 again.
        for _ in range(3):
            if self.process.poll() is not None or not self.x_window:
                break
            try:
                self.activate()
                xdotool("key", "alt+F4")
                self.process.wait(timeout=limit(5))
            except (subprocess.SubprocessError, OSError):
                pass
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=limit(10))
            check(False, "the program ends when its window is closed")
        else:
            check(
                self.process.returncode == 0,
                f"the program ends with status 0 (got {self.process.returncode})",
            )
        self.log.seek(0)
        output = self.log.read().decode(errors="replace")
        if output:
            print("--- the program's output:\n" + output, flush=True)
        check(
            "Sanitizer" not in output and "runtime error" not in output,
            "no sanitizer report from the program",
        )
        self.log.close()


def finish():
    """Exits with the tests' verdict."""
    if FAILURES:
        print("failed checks:", *FAILURES, sep="\n  ", flush=True)
        sys.exit(1)
    print("all checks passed", flush=True)
    sys.exit(0)
