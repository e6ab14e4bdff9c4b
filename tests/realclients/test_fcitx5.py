"""Velarin typed into through fcitx5, a Chinese input method, whose committed
text reaches the program as input-method events rather than key presses:
full-width digits and a pinyin character each raise the digit check's box
before they land in the field, and full-width digits compute like ASCII ones.
The fields are read back through AT-SPI.

    test_fcitx5.py VELARIN    (inside session.sh --fcitx5)
"""

import subprocess
import sys

import pyatspi
from velarin_session import (
    BOX_TEXT,
    BOX_TITLE,
    FAILURES,
    Velarin,
    check,
    dump,
    find,
    finish,
    pump,
    text_of,
    wait_for,
    x_window,
    xdotool,
    result_for,
)


def remote(*arguments):
    return subprocess.run(
        ["fcitx5-remote", *arguments], capture_output=True, text=True, timeout=10
    ).stdout.strip()


def switch_on():
    """Activates pinyin for the focused field; fcitx5 needs a moment to attach
    to a new window, so this asks again until it is active."""

    def active():
        remote("-o")
        return remote() == "2" and remote("-n") == "pinyin"

    return check(wait_for("fcitx5 to activate pinyin", active), "fcitx5 activates pinyin")


def box_window():
    return x_window("--name", f"^{BOX_TITLE}$")


def type_through(velarin, field, keys, committed):
    """Types keys (an xdotool key list) into the focused field, which fcitx5
    turns into the commit committed: the digit check's box shows first, with
    the field unchanged; once it is closed, the commit is in the field."""
    before = text_of(field)
    xdotool("key", "--delay", "50", *keys)
    box = wait_for(f"the box after {committed!r}", box_window, seconds=5)
    if not check(box, f"committing {committed!r} raises the box titled {BOX_TITLE}"):
        return
    now = text_of(field)
    check(now == before, f"while the box is open the field still holds {before!r} (got {now!r})")
    boxes = [w for w in velarin.app if w is not None and w.name == BOX_TITLE]
    alert = boxes and find(boxes[0], pyatspi.ROLE_LABEL, BOX_TEXT)
    check(alert, f"the box says {BOX_TEXT}")
    xdotool("windowactivate", "--sync", box, "key", "Return")
    check(wait_for("the box to close", lambda: not box_window()), "Return closes the box")
    landed = wait_for(f"{committed!r} in the field", lambda: text_of(field) == before + committed)
    check(landed, f"then the field holds {before + committed!r} (got {text_of(field)!r})")
    pump(0.5)  # a second box would show now
    check(not box_window(), f"{committed!r} raises one box")


def main():
    velarin = Velarin(sys.argv[1])
    if not check(velarin.x_window is not None, "the window of velarin is up"):
        velarin.close()
        finish()
    window = velarin.window
    distance = find(window, pyatspi.ROLE_TEXT, "车子离墙距离")
    height = find(window, pyatspi.ROLE_TEXT, "车灯离地高度")
    button = find(window, pyatspi.ROLE_PUSH_BUTTON, "计算结果")
    low_beam = result_for(window, "近光应调离地高度")
    velarin.activate()
    check(
        distance and distance.getState().contains(pyatspi.STATE_FOCUSED),
        "车子离墙距离 has the focus at start",
    )
    if not (distance and height and button and switch_on()):
        dump(velarin.app)
        velarin.close()
        finish()

    xdotool("key", "shift+space")  # full width on
    for digit, full_width in zip("1520", "１５２０"):
        type_through(velarin, distance, [digit], full_width)
    xdotool("key", "Tab")
    check(
        wait_for("车灯离地高度 to take the focus",
                 lambda: height.getState().contains(pyatspi.STATE_FOCUSED)),
        "Tab moves the focus to 车灯离地高度",
    )
    for digit, full_width in zip("80", "８０"):
        type_through(velarin, height, [digit], full_width)
    button.queryAction().doAction(0)  # Press
    wait_for("the low-beam height", lambda: low_beam and text_of(low_beam) == "70", seconds=3)
    result = low_beam and text_of(low_beam)
    check(result == "70", f"１５２０ and ８０ give a low-beam height of '70' (got {result!r})")

    xdotool("key", "shift+space")  # full width off
    xdotool("key", "shift+Tab")
    check(
        wait_for("车子离墙距离 to take the focus",
                 lambda: distance.getState().contains(pyatspi.STATE_FOCUSED)),
        "Shift+Tab moves the focus back to 车子离墙距离",
    )
    # Tab selected the whole text; End puts the caret after it. "ni" then
    # stays in the input method's preedit: nothing is committed yet.
    xdotool("key", "--delay", "50", "End", "n", "i")
    pump(0.5)
    check(not box_window(), "the pinyin being composed raises no box")
    type_through(velarin, distance, ["space"], "你")

    if FAILURES:
        dump(velarin.app)
    # fcitx5's Qt frontend leaks the D-Bus calls still in flight when the
    # program quits (LeakSanitizer reports them, all allocated in its library
    # and Qt's D-Bus); a user does not close the window within milliseconds
    # of typing, so neither does the test.
    pump(2)
    velarin.close()
    finish()


if __name__ == "__main__":
    main()
