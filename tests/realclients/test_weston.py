"""Velarin on Wayland under weston, as a user there meets it: the window with
Qt's own title bar (weston draws none), typed into and clicked through
weston's seat. The digit check's box is raised, then its minimise and
maximise buttons and the window's maximise button are clicked: the box comes
back at its own size each time, the window keeps its size and the program
runs on (weston 10 ends a program whose window keeps another size than the
one it was maximised to). Once the box is closed, what was typed is in the
field, the window calculates, and its close button ends the program.
Each click is shown to have reached its button in weston's protocol log
(weston-debug proto) before its effect is judged, by the requests the
program then makes. Where the windows are comes from weston's scene graph
(weston-debug), the fields and results from AT-SPI; two screenshots
(weston-screenshooter) are checked and left in the build folder for a look.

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
    BOX_TITLE,
    check,
    dump,
    find,
    finish,
    limit,
    result_for,
    text_of,
    start_on_wayland,
    velarin_app,
    wait_for,
    xdotool,
)

TITLE = "Velarin V1.1"
BOX = BOX_TITLE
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


class Protocol:
    """What weston says to and hears from velarin, read from weston-debug's
    protocol log while the test runs: each button press that reaches one of
    velarin's windows (its title and where on it), and the window requests
    that follow (set_minimized, set_maximized, unset_maximized, and a new
    window with its title). Other clients (weston's background) are left out."""

    APP_ID = '"org.velarin.Velarin"'
    # weston 14 names the client's PID after it, weston 10 does not.
    LINE = re.compile(r"client (0x[0-9a-f]+)(?: \(PID \d+\))? (rq|ev) (\w+)@(\d+)\.(\w+)\((.*)\)$")

    def __init__(self):
        self.file = tempfile.TemporaryFile(mode="w+")
        self.logger = subprocess.Popen(["weston-debug", "proto"], stdout=self.file, stderr=subprocess.STDOUT)
        self.read = 0
        self.client = None
        self.surface_of = {}  # (client, xdg_surface or xdg_toplevel id): its wl_surface
        self.title_of = {}  # (client, wl_surface id): the title of its window
        self.pointer = {}  # per client: the surface the pointer is on, and where
        self.events = []  # (client, kind, title, detail)

    def stop(self):
        self.logger.terminate()
        self.logger.wait(timeout=10)

    def update(self):
        """The events so far: (kind, title, detail), velarin's alone."""
        self.file.seek(self.read)
        text = self.file.read()
        complete = text[: text.rfind("\n") + 1]
        self.read += len(complete.encode())
        for line in complete.splitlines():
            self._take(line)
        return [e[1:] for e in self.events if e[0] == self.client]

    def _take(self, line):
        match = self.LINE.search(line)
        if not match:
            return
        client, _, interface, obj, message, args = match.groups()
        ids = re.findall(r"@(\d+)", args)
        numbers = [float(v) for v in re.findall(r"-?\d+\.\d+", args)]
        if message == "set_app_id" and args == self.APP_ID:
            self.client = client
        if interface == "xdg_wm_base" and message == "get_xdg_surface":
            self.surface_of[(client, ids[0])] = ids[1]
        elif interface == "xdg_surface" and message == "get_toplevel":
            self.surface_of[(client, ids[0])] = self.surface_of.get((client, obj))
        elif interface == "xdg_toplevel":
            surface = self.surface_of.get((client, obj))
            if message == "set_title":
                title = args.strip('"')
                self.title_of[(client, surface)] = title
                self.events.append((client, "window", title, None))
            elif message in ("set_minimized", "set_maximized", "unset_maximized", "destroy"):
                self.events.append((client, message, self.title_of.get((client, surface)), None))
        elif interface == "wl_pointer" and message == "enter":
            self.pointer[client] = (ids[0], numbers[0], numbers[1])
        elif interface == "wl_pointer" and message == "leave":
            self.pointer[client] = (None, 0.0, 0.0)
        elif interface == "wl_pointer" and message == "motion":
            surface = self.pointer.get(client, (None,))[0]
            self.pointer[client] = (surface, numbers[0], numbers[1])
        elif interface == "wl_pointer" and message == "button" and args.endswith(", 1"):
            surface, x, y = self.pointer.get(client, (None, 0.0, 0.0))
            self.events.append((client, "press", self.title_of.get((client, surface)), (x, y)))

    def pointer_on(self, title):
        """Where weston last put the pointer on velarin's window of that
        title, in the window's coordinates, or None when it is elsewhere."""
        self.update()
        surface, x, y = self.pointer.get(self.client, (None, 0.0, 0.0))
        return (x, y) if surface is not None and self.title_of.get((self.client, surface)) == title else None

    def since(self, mark, kind, title):
        """The events of that kind on the window of that title after the
        first mark events."""
        return [e for e in self.update()[mark:] if e[0] == kind and e[1] == title]


def rest_pointer(x, y):
    """Moves weston's pointer to (x, y) on the screen. weston's x11 backend
    follows the X pointer by its relative motion and drifts from it; from
    the screen's corner, where both stop, it follows exactly."""
    xdotool("mousemove", "0", "0")
    xdotool("mousemove", str(x), str(y))


def click_button(protocol, view, title, offset, name):
    """Clicks a button of Qt's title bar as a hand does, the pointer at rest
    on it first (a click that arrives with the pointer's first motion onto the
    bar is now and then lost), and checks in weston's protocol log that the
    press reached that window at the button. Returns the log's mark before the
    press, or None when the press went elsewhere."""
    x, y = view[2] - offset, view[1] + BAR
    aimed = (x - view[0], y - view[1])

    def at_button():
        where = protocol.pointer_on(title)
        return where is not None and all(abs(a - b) <= 1 for a, b in zip(aimed, where))

    # weston 14 may not yet have moved its pointer when a fixed pause is over
    # (a click then reached no window in 5 of 12 runs): the click waits until
    # weston has told the window that the pointer is on the button, and the
    # motion is made again if it has not within a second.
    for _ in range(5):
        rest_pointer(x - 4, y)
        time.sleep(0.2)
        xdotool("mousemove", str(x), str(y))
        if wait_for(f"weston to put the pointer on {title!r}'s {name} button", at_button, seconds=1):
            break
    time.sleep(0.2)
    mark = len(protocol.update())
    xdotool("click", "1")
    pressed = wait_for(
        f"weston to give a press to {title!r}",
        lambda: [e for e in protocol.update()[mark:] if e[0] == "press"],
        seconds=5,
    )
    got = pressed and pressed[0]
    arrived = bool(got) and got[1] == title and all(abs(a - b) <= 1 for a, b in zip(aimed, got[2]))
    check(
        arrived,
        f"the click on {title!r}'s {name} button arrived there, at {aimed} on it"
        + ("" if arrived else f" (weston gave velarin {got or 'no press'}: the click did not arrive)"),
    )
    return mark if arrived else None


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
    protocol = Protocol()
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
                rest_pointer((now[0] + now[2]) // 2, now[1] + BAR)
                xdotool("click", "1")
                check(wait_for("the field's focus", lambda: focused(distance), seconds=5), "the field has the focus again")

        def maximise(window, when):
            """Clicks the window's maximise button: the window asks to be
            maximised, may fill the screen for a moment, asks to be
            maximised no more and has its own size again."""
            mark = click_button(protocol, window, TITLE, MAXIMISE, "maximise")
            if mark is None:
                return
            asked = wait_for(
                "the window to ask to be maximised and then no more",
                lambda: protocol.since(mark, "set_maximized", TITLE) and protocol.since(mark, "unset_maximized", TITLE),
                seconds=5,
                seen=lambda: protocol.update()[mark:],
            )
            check(asked, f"the window's maximise button maximises it and the window undoes it, {when}")
            now = wait_for(
                "the window at its size",
                lambda: (v := views().get(TITLE)) and size(v) == size(window),
                seen=lambda: views().get(TITLE),
            )
            check(now, f"the window has its size {size(window)} after its maximise button, {when}")
            check(running(), f"the program still runs after the window's maximise button, {when}")

        # weston gives the new window the keyboard; the distance field has the focus.
        rest_pointer(window[0] + 5, window[3] - 5)
        xdotool("key", "--delay", "50", "1", "5", "2")
        check(wait_for("152 in the field", lambda: text_of(distance) == "152"), "typing 152 fills the field")

        xdotool("key", "x")
        box = wait_for("the box", lambda: views().get(BOX))
        if not check(box, f"typing x raises the box titled {BOX_TITLE}"):
            return
        own = size(box)
        check(text_of(distance) == "152", f"the field holds 152 while the box is up (got {text_of(distance)!r})")
        check(stacked_first(views(), BOX, TITLE), "the box stands above the window")
        shot = screenshot("weston-box")
        check(covered(shot, box) and covered(shot, window), "the screenshot shows the box and the window")

        # The box asks weston to be minimised or maximised; the program then
        # takes it away and shows it anew, as a new window at its own size.
        for button, offset, request in (
            ("minimise", MINIMISE, "set_minimized"),
            ("maximise", MAXIMISE, "set_maximized"),
        ):
            mark = click_button(protocol, box, BOX, offset, button)
            if mark is None:
                return
            check(
                wait_for(f"the box to ask for {request}", lambda: protocol.since(mark, request, BOX), seconds=5),
                f"the box's {button} button asks weston to {button} it",
            )
            anew = wait_for(
                f"the box anew after its {button} button",
                lambda: protocol.since(mark, "window", BOX) and views().get(BOX),
                seen=lambda: (protocol.update()[mark:], views()),
            )
            if not check(anew, f"the box is back, as a new window, after its {button} button"):
                return
            box = views()[BOX]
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

        # The close button: the click is shown to have arrived; then the
        # program ends. Where it does not, whether it hangs on its way out,
        # with its stacks where gdb is at hand.
        if click_button(protocol, now, TITLE, CLOSE, "close") is None:
            return
        try:
            process.wait(timeout=limit(10))
        except subprocess.TimeoutExpired:
            pass
        if not check(process.returncode == 0,
                     f"the close button ends the program with status 0 (got {process.returncode})"):
            print(f"the window is {'still' if TITLE in views() else 'no longer'} in weston's scene graph",
                  flush=True)
            if running() and shutil.which("gdb"):
                subprocess.run(["gdb", "-p", str(process.pid), "-batch", "-ex", "thread apply all bt"],
                               timeout=60, check=False)
    finally:
        protocol.stop()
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
