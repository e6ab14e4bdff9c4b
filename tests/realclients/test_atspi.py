"""Velarin as a screen reader sees it over AT-SPI: the fields filled through
their EditableText interface, 计算结果 pressed through its Action interface,
the results read with their caption, value and unit, and the announcement a
press makes (a notification shown, which Orca speaks).

    test_atspi.py VELARIN    (inside session.sh)
"""

import sys

import pyatspi
from velarin_session import (
    FAILURES,
    Velarin,
    check,
    dump,
    find,
    finish,
    pump,
    text_of,
    wait_for,
    xdotool,
)

RESULTS = {  # caption: value after 1520 cm from the wall, headlamps 80 cm high
    "近光应调离地高度": "70",
    "远光应调离地高度": "80",
    "近光实际照射距离": "12160",
}

shown = []  # names of the notifications shown since the last press


def on_showing(event):
    if event.detail1 == 1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
        shown.append(event.source.name)


def press(button, expected):
    """Presses the button and checks that it announces expected, once."""
    shown.clear()
    action = button.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if not check("Press" in names, f"计算结果 offers the action Press (it offers {names})"):
        return
    action.doAction(names.index("Press"))
    wait_for("a notification to show", lambda: shown, seconds=5)
    pump(0.5)  # a second announcement would come now
    check(shown == [expected], f"the press announces {expected!r} (shown: {shown})")


def main():
    velarin = Velarin(sys.argv[1])
    window = velarin.window
    if not check(window is not None, "the window of velarin is on the AT-SPI desktop"):
        velarin.close()
        finish()

    distance = find(window, pyatspi.ROLE_TEXT, "车子离墙距离")
    height = find(window, pyatspi.ROLE_TEXT, "车灯离地高度")
    button = find(window, pyatspi.ROLE_PUSH_BUTTON, "计算结果")
    results = {caption: find(window, pyatspi.ROLE_LABEL, caption, "厘米") for caption in RESULTS}
    check(distance and height and button, "the two fields and 计算结果 are found by their names")
    for caption, result in results.items():
        check(result is not None, f"one label named {caption!r} described '厘米' holds its result")
    if not all([distance, height, button, *results.values()]):
        dump(velarin.app)
        velarin.close()
        finish()

    for caption, result in results.items():
        text = text_of(result)
        check(text == "无结果", f"before a press {caption}'s text is '无结果' (got {text!r})")

    pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
    press(button, "请输入数据")

    distance.queryEditableText().setTextContents("1520")
    height.queryEditableText().setTextContents("80")
    check(
        (text_of(distance), text_of(height)) == ("1520", "80"),
        f"the fields hold what was set ({text_of(distance)!r}, {text_of(height)!r})",
    )
    press(
        button,
        "近光应调离地高度 70 厘米，远光应调离地高度 80 厘米，近光实际照射距离 12160 厘米",
    )
    for caption, result in results.items():
        text = text_of(result)
        check(text == RESULTS[caption], f"{caption}'s text is {RESULTS[caption]!r} (got {text!r})")
        check(
            (result.name, result.description) == (caption, "厘米"),
            f"{caption}'s result keeps its name and description ({result.name!r}, "
            f"{result.description!r})",
        )
    pyatspi.Registry.deregisterEventListener(on_showing, "object:state-changed:showing")

    # The required-reach method chosen through its radio button's action (as a
    # client without a mouse or keyboard does) shows the field it needs.
    option = find(window, pyatspi.ROLE_RADIO_BUTTON, "近光作标准距离计算")
    reach = find(window, pyatspi.ROLE_TEXT, "需要的照射距离")
    if check(option and reach, "近光作标准距离计算 and 需要的照射距离 are found by their names"):
        option.queryAction().doAction(0)
        check(
            wait_for("需要的照射距离 to show", lambda: option.getState().contains(
                pyatspi.STATE_CHECKED) and reach.getState().contains(pyatspi.STATE_SHOWING),
                seconds=3),
            "choosing 近光作标准距离计算 through its action checks it and shows 需要的照射距离",
        )

    # Keys typed into a field: every text event comes from the field itself,
    # none from the hidden field that tries each key before it lands.
    sources = []

    def on_text(event):
        sources.append((event.source.name, event.type))

    distance.queryComponent().grabFocus()
    velarin.activate()
    pump(0.5)
    for kind in ("object:text-changed", "object:text-caret-moved"):
        pyatspi.Registry.registerEventListener(on_text, kind)
    xdotool("type", "--delay", "100", "65")
    wait_for("the typed digits", lambda: text_of(distance).endswith("65"), seconds=5)
    pump(0.5)
    for kind in ("object:text-changed", "object:text-caret-moved"):
        pyatspi.Registry.deregisterEventListener(on_text, kind)
    check(
        sources and all(name == "车子离墙距离" for name, _ in sources),
        f"typing 65 sends text events from 车子离墙距离 alone (got {sources})",
    )

    if FAILURES:
        dump(velarin.app)
    velarin.close()
    finish()


if __name__ == "__main__":
    main()
