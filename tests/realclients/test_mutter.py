"""Velarin on Wayland under mutter, GNOME's own compositor, headless: keys
come through mutter's remote desktop service as from a keyboard, and go
through mutter's own shortcuts. The digit check's box is raised and then
minimised with Super+H, which mutter 43 does without telling the program and
then gives the keyboard to the window: the box comes back at once, so that
Return closes it and what was typed is in the field (mutter 48 leaves the box,
a modal dialog to it, where it is). The window's maximise
shortcut (Super+Up) leaves it as it is, and the window still calculates;
Alt+F4 ends the program. The fields, results and windows are read over AT-SPI.

    test_mutter.py VELARIN    (inside session.sh --mutter)
"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import Gio, GLib
from velarin_session import BOX_TITLE, check, dump, find, finish, qt_version, result_for, start_on_wayland, text_of, velarin_app, wait_for

TITLE = "Velarin V1.1"
BOX = BOX_TITLE
RESULTS = {"近光应调离地高度": "70", "远光应调离地高度": "80", "近光实际照射距离": "12160"}
KEYSYMS = {  # X keysyms of the keys pressed here
    **{str(d): 0x30 + d for d in range(10)},
    "x": 0x78,
    "h": 0x68,
    "Return": 0xFF0D,
    "BackSpace": 0xFF08,
    "Tab": 0xFF09,
    "Up": 0xFF52,
    "F4": 0xFFC1,
    "Super": 0xFFEB,
    "Alt": 0xFFE9,
    "Shift": 0xFFE1,
}


class Keyboard:
    """A remote desktop session of mutter, which types as a keyboard does."""

    SERVICE = "org.gnome.Mutter.RemoteDesktop"

    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        (self.session,) = self._call("/org/gnome/Mutter/RemoteDesktop", "", "CreateSession")
        self._call(self.session, ".Session", "Start")
        # The new keyboard's first key is lost: Shift alone types nothing.
        time.sleep(0.5)
        self.press("Shift")
        time.sleep(0.5)

    def _call(self, path, interface, method, args=None, signature=None):
        reply = self.bus.call_sync(
            self.SERVICE, path, self.SERVICE + interface, method,
            GLib.Variant(signature, args) if signature else None, None, 0, 5000, None,
        )
        return reply.unpack()

    def press(self, *chord):
        """Presses the keys of a chord together (such as "Super", "h")."""
        for key in chord:
            self._call(self.session, ".Session", "NotifyKeyboardKeysym", (KEYSYMS[key], True), "(ub)")
        for key in reversed(chord):
            self._call(self.session, ".Session", "NotifyKeyboardKeysym", (KEYSYMS[key], False), "(ub)")
        time.sleep(0.1)

    def type(self, *keys):
        for key in keys:
            self.press(key)

    def stop(self):
        self._call(self.session, ".Session", "Stop")


def windows(app):
    """The names of the application's showing top-level windows."""
    return [
        w.name for w in app if w is not None and w.getState().contains(pyatspi.STATE_SHOWING)
    ]


def box_of(app):
    boxes = [w for w in app if w is not None and w.name == BOX]
    return boxes[0] if boxes else None


def modal_dialog(app):
    """Whether the program's box is a modal dialog of its window to mutter:
    Qt 6.8 declares it one through the xdg-dialog protocol where the
    compositor offers it, as mutter 48 does (mutter 43 does not, and Qt 6.4
    knows no such protocol). mutter then does not hide the box on its own."""
    offered = subprocess.run(["wayland-info"], capture_output=True, text=True, timeout=10).stdout
    return "xdg_wm_dialog_v1" in offered and qt_version(app) >= (6, 8)


def active(accessible):
    return accessible is not None and accessible.getState().contains(pyatspi.STATE_ACTIVE)


def main():
    process, log = start_on_wayland(sys.argv[1])
    keyboard = None
    try:
        app = wait_for("velarin on the AT-SPI desktop", velarin_app)
        frame = app and wait_for("its window", lambda: [w for w in app if w and w.name == TITLE])
        if not check(frame, "the window shows under mutter and over AT-SPI"):
            return
        frame = frame[0]
        distance = find(frame, pyatspi.ROLE_TEXT, "车子离墙距离")
        if not check(distance is not None, "the distance field is found by its name"):
            dump(app)
            return
        # The box's showing state as it changes, listened to from here on (a
        # listener takes a while to reach the program over the bus).
        showing = []

        def on_showing(event):
            if event.source is not None and event.source.name == BOX:
                showing.append(bool(event.detail1))

        pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
        keyboard = Keyboard()

        # mutter gives the new window the keyboard; the distance field has the focus.
        keyboard.type("1", "5", "2")
        check(wait_for("152 in the field", lambda: text_of(distance) == "152"), "typing 152 fills the field")
        keyboard.type("x")
        if not check(wait_for("the box", lambda: BOX in windows(app)), "typing x raises the box"):
            return

        # Super+H is for the box: it is pressed once the box has the
        # keyboard (pressed before, it hides the window with the box). mutter
        # hides the box and activates the window, without a word to the
        # program; the box comes back, as a new window, and takes the keyboard.
        if not check(wait_for("the box to be active", lambda: active(box_of(app))), "mutter activates the box"):
            return
        showing.clear()
        keyboard.press("Super", "h")
        if modal_dialog(app):
            # Then Return closing the box (below) shows that it kept the keyboard.
            print("the box is a modal dialog to mutter, which leaves it up on Super+H", flush=True)
        else:
            check(
                wait_for(
                    "the box to be hidden, shown again and active",
                    lambda: False in showing and showing[-1] and active(box_of(app)),
                    seen=lambda: (showing, [(w.name, w.getState().getStates()) for w in app if w is not None]),
                ),
                "the box comes back and is active",
            )
        # A listener left registered holds up the program's later keys: Qt's
        # bridge waits for each to be answered by the listening clients.
        pyatspi.Registry.deregisterEventListener(on_showing, "object:state-changed:showing")
        keyboard.press("Return")
        check(
            wait_for("the box to close", lambda: BOX not in windows(app), seconds=5),
            "after Super+H, Return still reaches the box and closes it",
        )
        check(
            wait_for("152x in the field", lambda: text_of(distance) == "152x", seconds=5),
            f"the x typed is in the field once the box is closed (got {text_of(distance)!r})",
        )

        keyboard.press("Super", "Up")
        time.sleep(1)
        keyboard.type("BackSpace")
        check(wait_for("the box", lambda: BOX in windows(app), seconds=5), "BackSpace raises the box")
        # A Return sent before mutter gave the box the keyboard reaches the
        # field, which raises the box anew: wait for it, and press again as a
        # user would while the box is still up.
        wait_for("the box to be active", lambda: active(box_of(app)), seconds=10)
        for _ in range(3):
            keyboard.press("Return")
            if wait_for("the box to close", lambda: BOX not in windows(app), seconds=5):
                break
            wait_for("the box to be active", lambda: active(box_of(app)), seconds=5)
        time.sleep(0.5)
        keyboard.type("0", "Tab", "8", "0", "Tab", "Return")
        results = {caption: result_for(frame, caption) for caption in RESULTS}
        got = wait_for(
            "the results",
            lambda: all(r and text_of(r) == RESULTS[c] for c, r in results.items()),
            seconds=10,
        )
        check(got, f"1520 and 80 give {RESULTS} (got { {c: r and text_of(r) for c, r in results.items()} })")

        keyboard.press("Alt", "F4")
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            pass
        check(process.returncode == 0, f"Alt+F4 ends the program with status 0 (got {process.returncode})")
    finally:
        if keyboard:
            keyboard.stop()
        if process.poll() is None:
            process.kill()
            process.wait(timeout=10)
        log.seek(0)
        text = log.read().decode(errors="replace")
        if text:
            print("--- the program's output:\n" + text, flush=True)
        check("Sanitizer" not in text and "runtime error" not in text, "no sanitizer report from the program")
        check("Protocol error" not in text, "no Wayland protocol error")


main()
finish()
