"""Velarin on Wayland under weston, as a user there meets it: the window with
Qt's own title bar (weston draws none), typed into and clicked through
weston's seat. The digit check's box is raised, then its minimise and
maximise buttons and the window's maximise button are clicked: the box comes
back at its own size each time, the window keeps its size and the program
runs on (weston 10 ends a program whose window keeps another size than the
one it was maximised to). Once the box is closed, what was typed is in the
field, the window calculates, and its close button ends the program.
Where the windows are comes from weston's scene graph (weston-debug), the
fields and results from AT-SPI; two screenshots (weston-screenshooter) are
checked and left in the build folder for a look.

    test_weston.py VELARIN    (inside session.sh --weston)
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("GdkPixbuf", "2.0")
import pyatspi  # noqa: E402
from gi.repository import GdkPixbuf  # noqa: E402
from velarin_session import (  # noqa: E402
    check,
    dump,
    find,
    finish,
    result_for,
    text_of,
    start_on_wayland,
    velarin_app,
    wait_for,
    xdotool,
)

TITLE = "Velarin V1.1"
BOX = "错误"
# Qt's bradient title bar (Qt 6.4 and 6.8): 30 px high, buttons 18 px wide,
# their centres this far left of the window's right edge.
BAR = 15
MINIMISE, MAXIMISE, CLOSE = 63, 40, 17
BACKGROUND = (0x33, 0x66, 0x99)  # session.sh's weston.ini


def views():
    """The top-level windows in weston's scene graph, topmost first:
    {title: (x1, y1, x2, y2)} (the surface, title bar included)."""
    graph = subprocess.run(
        ["weston-debug", "scene-graph"], capture_output=True, text=True, timeout=10
    ).stdout
    found = {}
    for match in re.finditer(
        r"top-level window '([^']*)'.*?\n\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)",
        graph,
    ):
        found.setdefault(match[1], tuple(int(v) for v in match.group(2, 3, 4, 5)))
    return found


def stacked_first(graph_titles, upper, lower):
    titles = list(graph_titles)
    return upper in titles and lower in titles and titles.index(upper) < titles.index(lower)


def inside(view, point):
    return view[0] <= point[0] < view[2] and view[1] <= point[1] < view[3]


def size(box):
    return (box[2] - box[0], box[3] - box[1])


def click_button(view, offset):
    """Clicks a button of Qt's title bar as a hand does: the pointer comes
    to rest on it first, so that Qt's title bar has seen it there when the
    button goes down (a click that arrives with the pointer's first motion
    onto the bar is now and then lost)."""
    x, y = view[2] - offset, view[1] + BAR
    xdotool("mousemove", str(x - 4), str(y))
    time.sleep(0.2)
    xdotool("mousemove", str(x), str(y))
    time.sleep(0.2)
    xdotool("click", "1")


def screenshot(name):
    """Takes a screenshot, keeps it as NAME.png in the build folder and
    returns it as a pixbuf."""
    folder = tempfile.mkdtemp()
    subprocess.run(["weston-screenshooter"], cwd=folder, check=True, timeout=10)
    (shot,) = os.listdir(folder)
    kept = os.path.join(os.getcwd(), name + ".png")
    shutil.move(os.path.join(folder, shot), kept)
    os.rmdir(folder)
    print(f"screenshot: {kept}", flush=True)
    return GdkPixbuf.Pixbuf.new_from_file(kept)


def pixel(pixbuf, x, y):
    data = pixbuf.get_pixels()
    at = y * pixbuf.get_rowstride() + x * pixbuf.get_n_channels()
    return tuple(data[at : at + 3])


def covered(pixbuf, view):
    """Whether the view's pixels in the screenshot are not the background:
    checked at its title bar's middle and at its centre."""
    middle = (view[0] + view[2]) // 2
    points = [(middle, view[1] + BAR), (middle, (view[1] + view[3]) // 2)]
    return all(pixel(pixbuf, x, y) != BACKGROUND for x, y in points)


def focused(accessible):
    return accessible.getState().contains(pyatspi.STATE_FOCUSED)


def top_level(app):
    windows = [w for w in app if w is not None and w.name == TITLE]
    return windows[0] if windows else None


def main():
    process, log = start_on_wayland(sys.argv[1])

    def output():
        log.seek(0)
        return log.read().decode(errors="replace")

    def running():
        return process.poll() is None

    try:
        window = wait_for("the window in weston's scene graph", lambda: views().get(TITLE))
        app = window and wait_for("velarin on the AT-SPI desktop", velarin_app)
        frame = app and wait_for("its window over AT-SPI", lambda: top_level(app))
        if not check(window and frame, "the window shows under weston and over AT-SPI"):
            return
        distance = find(frame, pyatspi.ROLE_TEXT, "车子离墙距离")
        if not check(distance is not None, "the distance field is found by its name"):
            dump(app)
            return

        def close_box():
            """Return closes the box; weston gives the keyboard back to the
            window about a second later (to none at first), and a click on
            the title bar gives it at once: typing waits for the field's focus."""
            xdotool("key", "Return")
            check(wait_for("the box to close", lambda: BOX not in views(), seconds=5), "Return closes the box")
            if not wait_for("the field's focus", lambda: focused(distance), seconds=3):
                now = views().get(TITLE, window)
                xdotool("mousemove", str((now[0] + now[2]) // 2), str(now[1] + BAR), "click", "1")
                check(wait_for("the field's focus", lambda: focused(distance), seconds=5), "the field has the focus again")

        def maximise(window, when):
            """Clicks the window's maximise button: the window may fill the
            screen for a moment, then has its own size again."""
            click_button(window, MAXIMISE)
            time.sleep(1)
            now = wait_for("the window at its size", lambda: (v := views().get(TITLE)) and size(v) == size(window))
            check(now, f"the window has its size {size(window)} after its maximise button, {when}")
            check(running(), f"the program still runs after the window's maximise button, {when}")

        # weston gives the new window the keyboard; the distance field has the focus.
        xdotool("mousemove", str(window[0] + 5), str(window[3] - 5))
        xdotool("key", "--delay", "50", "1", "5", "2")
        check(wait_for("152 in the field", lambda: text_of(distance) == "152"), "typing 152 fills the field")

        xdotool("key", "x")
        box = wait_for("the box", lambda: views().get(BOX))
        if not check(box, "typing x raises the box titled 错误"):
            return
        own = size(box)
        check(text_of(distance) == "152", f"the field holds 152 while the box is up (got {text_of(distance)!r})")
        check(stacked_first(views(), BOX, TITLE), "the box stands above the window")
        shot = screenshot("weston-box")
        check(covered(shot, box) and covered(shot, window), "the screenshot shows the box and the window")

        for button, offset in (("minimise", MINIMISE), ("maximise", MAXIMISE)):
            click_button(box, offset)
            time.sleep(1)  # the box goes, and comes back at once
            box = wait_for(f"the box after its {button} button", lambda: views().get(BOX), seconds=5)
            if not check(box, f"the box is back after its {button} button"):
                return
            check(size(box) == own, f"the box has its own size {own} after {button} (got {size(box)})")

        # The window's maximise button, with the box up (where the box leaves
        # it uncovered: weston places the box anywhere), then with the box closed.
        if inside(box, (window[2] - MAXIMISE, window[1] + BAR)):
            print("the box covers the window's maximise button: clicked once the box is closed")
        else:
            maximise(window, "with the box up")
        if not running():
            return
        close_box()
        check(
            wait_for("152x in the field", lambda: text_of(distance) == "152x", seconds=5),
            f"the x typed is in the field once the box is closed (got {text_of(distance)!r})",
        )
        window = views().get(TITLE, window)
        maximise(window, "with the box closed")
        if not running():
            return

        # The window still takes keys and calculates, and paints itself anew
        # (when weston 10 would end a program of the wrong size). BackSpace
        # warns too, then takes the x away; then 0, a tab, 80, a tab and Return.
        xdotool("key", "BackSpace")
        check(wait_for("the box", lambda: BOX in views(), seconds=5), "BackSpace raises the box")
        close_box()
        xdotool("key", "--delay", "50", "0", "Tab", "8", "0", "Tab", "Return")
        results = {
            caption: result_for(frame, caption)
            for caption in ("近光应调离地高度", "远光应调离地高度", "近光实际照射距离")
        }
        expected = {"近光应调离地高度": "70", "远光应调离地高度": "80", "近光实际照射距离": "12160"}
        got = wait_for(
            "the results",
            lambda: all(r and text_of(r) == expected[c] for c, r in results.items()),
            seconds=5,
        )
        check(got, f"1520 and 80 give {expected} (got { {c: r and text_of(r) for c, r in results.items()} })")
        if not check(running(), "the program still runs after the calculation"):
            return
        now = views().get(TITLE)
        check(now and size(now) == size(window), f"the window still has its size {size(window)}")
        shot = screenshot("weston-window")
        check(now and covered(shot, now), "the screenshot shows the window")
        if not now:
            return

        # A click on the close button is now and then lost (seen in CI runs
        # under load, never alone): a user moves the pointer and clicks again.
        # weston's protocol log of those clicks is shown if the program runs on.
        protocol = tempfile.TemporaryFile(mode="w+")
        logger = subprocess.Popen(["weston-debug", "proto"], stdout=protocol, stderr=subprocess.STDOUT)
        clicks = 0
        for wait in (5, 5, 10):
            if clicks:
                xdotool("mousemove", str((now[0] + now[2]) // 2), str((now[1] + now[3]) // 2))
                time.sleep(0.3)
            click_button(now, CLOSE)
            clicks += 1
            try:
                process.wait(timeout=wait)
                break
            except subprocess.TimeoutExpired:
                pass
        logger.terminate()
        logger.wait(timeout=10)
        if clicks > 1 and process.returncode is not None:
            print(f"NOTE: the close button ended the program at click {clicks}", flush=True)
        if not check(process.returncode == 0,
                     f"the close button ends the program with status 0 (got {process.returncode})"):
            # Whether the click was lost (the window is still there) or the
            # program hangs on its way out, with its stacks where gdb is at hand.
            print(f"the window is {'still' if TITLE in views() else 'no longer'} in weston's scene graph",
                  flush=True)
            protocol.seek(0)
            pointer = [line.rstrip() for line in protocol if "wl_pointer" in line or "xdg_toplevel" in line]
            print("weston's pointer and toplevel protocol during the clicks:", *pointer[-60:], sep="\n  ", flush=True)
            if running() and shutil.which("gdb"):
                subprocess.run(["gdb", "-p", str(process.pid), "-batch", "-ex", "thread apply all bt"],
                               timeout=60, check=False)
    finally:
        if running():
            process.kill()
            process.wait(timeout=10)
        text = output()
        if text:
            print("--- the program's output:\n" + text, flush=True)
        check("Sanitizer" not in text and "runtime error" not in text, "no sanitizer report from the program")
        check("Protocol error" not in text, "no Wayland protocol error")


main()
finish()
