"""Velarin on X11 under openbox, as its window manager sees it: the window
asks for no maximise button (its Motif hints) and openbox offers no maximise
for it (its allowed actions); the digit check's box is modal and transient
for the window and stands over it. openbox iconifies the box as its minimise
button does (the box asks for no minimise button, which openbox does not
honour): the box comes back, with the window, so that Return closes it and
the typed character is in the field.

    test_openbox.py VELARIN    (inside session.sh)
"""

import re
import subprocess
import sys
import tempfile

import pyatspi
from velarin_session import BOX_TITLE, Velarin, check, dump, find, finish, text_of, wait_for, x_window, xdotool

MWM_FUNC_MAXIMIZE = 0x10


def xprop(window, *atoms):
    return subprocess.run(
        ["xprop", "-id", window, *atoms], capture_output=True, text=True, timeout=10
    ).stdout


def normal(window):
    """Whether the window is mapped as a normal (not iconic) window."""
    return "window state: Normal" in xprop(window, "WM_STATE")


def seen_states(spied):
    """The window states that xprop -spy has printed so far, in order."""
    spied.seek(0)
    return re.findall(r"window state: (\w+)", spied.read())


def geometry(window):
    out = subprocess.run(
        ["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True, timeout=10
    ).stdout
    values = dict(line.split("=") for line in out.split())
    return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def main():
    velarin = Velarin(sys.argv[1])
    if not check(velarin.x_window is not None, "the window of velarin is up"):
        velarin.close()
        finish()
    window = velarin.x_window
    distance = find(velarin.window, pyatspi.ROLE_TEXT, "车子离墙距离")
    if not check(distance is not None, "the distance field is found by its name"):
        dump(velarin.app)
        velarin.close()
        finish()

    allowed = xprop(window, "_NET_WM_ALLOWED_ACTIONS")
    check("MAXIMIZE" not in allowed, f"openbox offers no maximise for the window ({allowed.strip()})")
    motif = xprop(window, "_MOTIF_WM_HINTS").split("=")[-1].split(",")
    check(
        len(motif) == 5 and not int(motif[1], 16) & MWM_FUNC_MAXIMIZE,
        f"the window asks for no maximise in its Motif hints ({motif})",
    )

    velarin.activate()
    xdotool("key", "x")
    box = wait_for("the box", lambda: x_window("--name", f"^{BOX_TITLE}$"), seconds=5)
    if check(box, f"typing x raises the box titled {BOX_TITLE}"):
        check(
            f"window id # {hex(int(window))}" in xprop(box, "WM_TRANSIENT_FOR")
            and "_NET_WM_STATE_MODAL" in xprop(box, "_NET_WM_STATE"),
            "the box is modal and transient for the window",
        )
        x, y, width, height = geometry(window)
        bx, by, bwidth, bheight = geometry(box)
        centre = (bx + bwidth // 2, by + bheight // 2)
        check(
            x <= centre[0] < x + width and y <= centre[1] < y + height,
            f"the box {bx, by, bwidth, bheight} stands over the window {x, y, width, height}",
        )
        check(text_of(distance) == "", f"the field is empty while the box is up (got {text_of(distance)!r})")

        # What openbox and the program make of the box's state, from before
        # the minimise on: the minimise is shown to have arrived once the
        # box's state has changed. xprop prints a line at each change, with
        # the state it reads then, which on a busy machine may already be
        # Normal again.
        states = tempfile.TemporaryFile(mode="w+")
        spy = subprocess.Popen(["xprop", "-spy", "-id", box, "WM_STATE"], stdout=states, stderr=subprocess.STDOUT)
        before = wait_for("xprop to report the box's state", lambda: seen_states(states), seconds=5) or []
        xdotool("windowminimize", box)
        arrived = wait_for(
            "the box's state to change",
            lambda: len(seen_states(states)) > len(before),
            seconds=5,
            seen=lambda: seen_states(states),
        )
        check(arrived, "openbox iconifies the box: the minimise arrived")
        back = wait_for(
            "the box and the window to come back",
            lambda: (found := x_window("--name", f"^{BOX_TITLE}$")) and normal(found) and normal(window) and found,
            seconds=5,
            seen=lambda: (seen_states(states), xprop(window, "WM_STATE")),
        )
        spy.terminate()
        spy.wait(timeout=10)
        if check(back, "the box iconified by openbox comes back, and the window with it"):
            xdotool("windowactivate", "--sync", back)
            xdotool("key", "Return")
            check(
                wait_for("the box to close", lambda: not x_window("--name", f"^{BOX_TITLE}$"), seconds=5),
                "Return closes the box",
            )
        check(
            wait_for("x in the field", lambda: text_of(distance) == "x", seconds=5),
            f"the x typed is in the field once the box is closed (got {text_of(distance)!r})",
        )
    velarin.close()
    finish()


main()
