"""Velarin as a screen reader sees it over AT-SPI: the fields filled through
their EditableText interface, 计算结果 pressed through its Action interface,
the results read with their caption, value and unit, each new result sent as
a text change, and the announcement a press makes (under Qt 6.4 a
notification shown, under Qt 6.8 an announcement event; Orca speaks either).
Every showing text is asked for its pieces at, before and after each offset
at each boundary, each call bounded, so a program that stops answering fails
here; a result's value change comes as a text change with its old and new
text; choosing a method announces whether the reach field showed or went.
Every showing label reads as text, in the window's order each result between
its caption and its unit. A hostile sweep then asks a field of 5,000
characters, one of a million, a result, a caption and the notice for
everything at the ends of the int range and out of order, and edits a field
outside its text, each call within two seconds and the window still
answering after it. A press that changes one result tells that result once
and the others nothing; after a press that fails on the height the status
line is a status bar saying so, and the height's field is described by it
until its text changes. A result reports what is highlighted in it, a double
click's whole or a drag's part, as its one selection. Then the program once more in a German locale: the
numbers in the user's conventions, and Qt's own texts in Chinese in the digit
check's box.

    test_atspi.py VELARIN    (inside session.sh)
"""

import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import Atspi, GLib
from velarin_session import (
    BOX_TEXT,
    BOX_TITLE,
    FAILURES,
    Velarin,
    caption_of,
    check,
    descendants,
    dump,
    find,
    finish,
    pump,
    qt_version,
    text_of,
    wait_for,
    x_window,
    xdotool,
    result_for,
)

BOUNDARIES = {
    "char": pyatspi.TEXT_BOUNDARY_CHAR,
    "word start": pyatspi.TEXT_BOUNDARY_WORD_START,
    "word end": pyatspi.TEXT_BOUNDARY_WORD_END,
    "sentence start": pyatspi.TEXT_BOUNDARY_SENTENCE_START,
    "sentence end": pyatspi.TEXT_BOUNDARY_SENTENCE_END,
    "line start": pyatspi.TEXT_BOUNDARY_LINE_START,
    "line end": pyatspi.TEXT_BOUNDARY_LINE_END,
}

# A few answers checked exactly: (caption, call, offset, boundary, answer).
EXACT = [
    ("车子离墙距离", "getTextAtOffset", 4, "word start", ("1520", 0, 4)),
    ("车子离墙距离", "getTextAtOffset", 0, "line start", ("1520", 0, 4)),
    ("车子离墙距离", "getTextAtOffset", 2, "char", ("2", 2, 3)),
    ("车子离墙距离", "getTextBeforeOffset", 4, "char", ("0", 3, 4)),
    ("车子离墙距离", "getTextAfterOffset", 1, "char", ("2", 2, 3)),
    ("车灯离地高度", "getTextAtOffset", 2, "word start", ("80", 0, 2)),
    ("近光实际照射距离", "getTextAtOffset", 5, "word start", ("12160", 0, 5)),
    ("近光实际照射距离", "getTextAtOffset", 5, "line start", ("12160", 0, 5)),
]

RESULTS = {  # caption: value after 1520 cm from the wall, headlamps 80 cm high
    "近光应调离地高度": "70",
    "远光应调离地高度": "80",
    "近光实际照射距离": "12160",
}

shown = []  # messages announced (notifications shown, or announcements) since the last press
inserted = []  # (name, text) of each text inserted into a label
changes = []  # (kind, source name, text) of the text changes since they were cleared


def on_showing(event):
    if event.detail1 == 1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
        shown.append(caption_of(event.source))


def on_announcement(event):
    """Qt 6.8 and later announce through the window instead of a notification."""
    shown.append(event.any_data)


def on_text_inserted(event):
    if event.source.getRole() == pyatspi.ROLE_LABEL:
        inserted.append((caption_of(event.source), event.any_data))


def on_text_changed(event):
    kind = "insert" if event.type.endswith("insert") else "delete"
    changes.append((kind, caption_of(event.source), event.any_data))


def sweep(window):
    """Asks every showing text of the window for its piece at, before and
    after every offset at every boundary; returns the answers by the text's
    name, or stops at the first call that gets none."""
    answers = {}
    texts = []
    for accessible in descendants(window):
        if accessible.getState().contains(pyatspi.STATE_SHOWING) and text_of(accessible):
            texts.append(accessible)
    for accessible in texts:
        text = accessible.queryText()
        name = f"{accessible.getRoleName()} {accessible.name!r}"
        for offset in range(text.characterCount + 1):
            for boundary_name, boundary in BOUNDARIES.items():
                for call in ("getTextAtOffset", "getTextBeforeOffset", "getTextAfterOffset"):
                    try:
                        answer = getattr(text, call)(offset, boundary)
                    except GLib.Error as error:
                        check(False, f"{name} answers {call}({offset}, {boundary_name}): {error}")
                        return None
                    answers[(caption_of(accessible), call, offset, boundary_name)] = tuple(answer)
    check(
        len({accessible.name for accessible in texts}) >= 6,
        f"the showing texts asked include the fields and the results "
        f"({[a.name for a in texts]})",
    )
    return answers


INT_MIN, INT_MAX = -(2**31), 2**31 - 1
# Offsets at the ends of the int range, around the text's ends and inside it.
HOSTILE = (INT_MIN, INT_MIN + 1, -2, -1, 0, 1, 3, 4999, 5000, 5001, INT_MAX - 1, INT_MAX)
slowest = {}  # call: (seconds, arguments) of its slowest answer


def bounded(what, call, *arguments):
    """One call, answered within two seconds (the AT-SPI timeout is set so),
    its time noted; None when it got no answer."""
    start = time.monotonic()
    try:
        answer = call(*arguments)
    except GLib.Error as error:
        check(False, f"{what}{arguments} answers within 2 s: {error}")
        return None
    took = time.monotonic() - start
    name = what.split(" ")[-1]
    if took > slowest.get(name, (0,))[0]:
        slowest[name] = (took, arguments)
    if took > 2:
        check(False, f"{what}{arguments} answers within 2 s (took {took:.2f} s)")
    return answer


def hostile_sweep(accessible, what):
    """Every text call at every hostile offset, and text ranges in and out of
    order; each answer lies within the text. Qt's bridge answers
    GetRangeExtents(start, end) by asking each offset from start to end in
    turn, so only ranges that it does not walk through billions of offsets
    are asked (it never ends one that ends at INT_MAX)."""
    text = accessible.queryText()
    count = text.characterCount
    whole = bounded(f"{what} getText", text.getText, 0, -1)
    calls = 0
    for offset in HOSTILE:
        for boundary in BOUNDARIES.values():
            for call in ("getTextAtOffset", "getTextBeforeOffset", "getTextAfterOffset"):
                answer = bounded(f"{what} {call}", getattr(text, call), offset, boundary)
                calls += 1
                if answer is not None:
                    piece, start, end = answer
                    if not (start == end == -1 and not piece) and not (
                        0 <= start <= end <= count and piece == whole[start:end]
                    ):
                        check(False, f"{what} {call}({offset}) lies within the text: {answer}")
        box = bounded(f"{what} getCharacterExtents", text.getCharacterExtents, offset,
                      pyatspi.DESKTOP_COORDS)
        inside = 0 <= offset < count
        if box is not None and not inside and tuple(box) != (0, 0, 0, 0):
            check(False, f"{what}: no box outside the text at {offset} (got {tuple(box)})")
        bounded(f"{what} getAttributeRun", text.getAttributeRun, offset, False)
        bounded(f"{what} getCharacterAtOffset", text.getCharacterAtOffset, offset)
        calls += 3
    for start in HOSTILE:
        for end in HOSTILE:
            got = bounded(f"{what} getText", text.getText, start, end)
            calls += 1
            low, high = max(0, min(start, count)), max(0, min(end, count))
            if end == -1:  # AT-SPI's "to the end"
                high = count
            expected = whole[low:high] if low < high else ""
            if got is not None and got != expected:
                check(False, f"{what} getText({start}, {end}) is the text between them, "
                      f"or none ({len(got)} characters)")
    # At most 10,000 characters' boxes at once: Qt asks them one by one.
    ranges = [(0, min(count, 10000)), (max(0, count - 10000), -1), (-1, 3), (3, 1), (INT_MAX, 0),
              (INT_MAX, INT_MIN), (INT_MAX - 1, INT_MAX - 2), (count, count + 5)]
    for start, end in ranges:
        bounded(f"{what} getRangeExtents", text.getRangeExtents, start, end,
                pyatspi.DESKTOP_COORDS)
        calls += 1
    return calls


def hostile_edits(field):
    """Edits outside the text change nothing; the caret and the selection
    stay within it."""
    editable = field.queryEditableText()
    text = field.queryText()
    editable.setTextContents("1520")
    for start, end in ((INT_MAX, INT_MAX), (INT_MIN, INT_MAX), (3, 1), (-1, 2), (5, 9)):
        bounded("EditableText deleteText", editable.deleteText, start, end)
    for position in (INT_MAX, INT_MIN, -1, 5, 10**8):
        bounded("EditableText insertText", editable.insertText, position, "1", 1)
    check(text_of(field) == "1520",
          f"edits outside the field's text change nothing (it holds {text_of(field)!r})")
    bounded("Text setCaretOffset", text.setCaretOffset, INT_MAX)
    caret = text.caretOffset
    check(caret == 4, f"a caret set at INT_MAX stands at the text's end (at {caret})")
    bounded("Text setSelection", text.setSelection, 0, INT_MIN, INT_MAX)
    bounded("Text addSelection", text.addSelection, INT_MAX, INT_MIN)
    selection = tuple(text.getSelection(0))
    check(selection == (0, 4), f"a selection from INT_MIN to INT_MAX is the whole text ({selection})")
    bounded("EditableText insertText", editable.insertText, 2, "5", 1)
    check(text_of(field) == "15520", f"an edit inside the text is made (got {text_of(field)!r})")


def press(button, expected):
    """Presses the button and checks that it announces expected, once."""
    shown.clear()
    action = button.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if not check("Press" in names, f"计算结果 offers the action Press (it offers {names})"):
        return
    action.doAction(names.index("Press"))
    wait_for("an announcement", lambda: shown, seconds=5)
    pump(0.5)  # a second announcement would come now
    check(shown == [expected], f"the press announces {expected!r} (shown: {shown})")


def counts_changes_of_a_press(window, button, results):
    """One press after 12178.77 cm, now at 1520 cm: the low beam's result
    changes and is told once (one deletion, one insertion, one name change);
    the two results that stay the same tell nothing."""
    events = []

    def on_event(event):
        if event.source in results.values():
            events.append((caption_of(event.source), event.type))

    kinds = ("object:text-changed:insert", "object:text-changed:delete",
             "object:property-change:accessible-name")
    for kind in kinds:
        pyatspi.Registry.registerEventListener(on_event, kind)
    button.queryAction().doAction(0)
    wait_for("the low beam's new value", lambda: text_of(results["近光应调离地高度"]) == "70",
             seconds=5)
    pump(1)  # any later change, as the labels are drawn, would come now
    for kind in kinds:
        pyatspi.Registry.deregisterEventListener(on_event, kind)
    for caption in results:
        got = sorted(kind for source, kind in events if source == caption)
        expected = sorted(kinds) if caption == "近光应调离地高度" else []
        check(got == expected, f"one press tells {caption} "
              f"{'once' if expected else 'nothing'} (got {got})")


def finds_status_and_failed_field(window, height, button):
    """After a press that fails on the height, the status line is a status bar
    that says so, and the height's field has that as its description until
    its text changes."""
    height.queryEditableText().setTextContents("80cm")
    button.queryAction().doAction(0)
    status = wait_for("the status bar", lambda: find(window, pyatspi.ROLE_STATUS_BAR, "离地高度无效"),
                      seconds=5)
    check(status is not None and text_of(status) == "离地高度无效",
          "the status line is a status bar that reads 离地高度无效")
    check(height.description == "离地高度无效",
          f"车灯离地高度 is described by the status after the failed press (got {height.description!r})")
    height.queryEditableText().setTextContents("80")
    check(wait_for("the height's unit again", lambda: height.description == "单位：厘米", seconds=5),
          f"车灯离地高度 is described by its unit once its text changed (got {height.description!r})")
    button.queryAction().doAction(0)
    wait_for("the status to go", lambda: not find(window, pyatspi.ROLE_STATUS_BAR, "离地高度无效"),
             seconds=5)


def check_roles_and_states(window):
    """The window is a frame (Orca reviews no other top level), each number
    field is editable, and the options are the two members of a named group."""
    role = window.getRoleName()
    check(window.getRole() == pyatspi.ROLE_FRAME, f"the window is a frame (got {role!r})")
    for name in ("车子离墙距离", "车灯离地高度", "需要的照射距离"):
        field = find(window, pyatspi.ROLE_TEXT, name)
        states = field.getState() if field else None
        check(
            states is not None
            and states.contains(pyatspi.STATE_EDITABLE)
            and not states.contains(pyatspi.STATE_READ_ONLY),
            f"{name} is editable and not read-only",
        )
    option = find(window, pyatspi.ROLE_RADIO_BUTTON, "按车灯标准高度计算")
    group = option and option.parent
    members = [(child.getRoleName(), child.name) for child in group] if group else []
    check(
        group is not None
        and (group.getRole(), group.name) == (pyatspi.ROLE_PANEL, "计算方法")
        and members
        == [
            ("radio button", "按车灯标准高度计算"),
            ("radio button", "近光作标准距离计算"),
        ],
        f"the options are the two members of the panel 计算方法 (got "
        f"{group and (group.getRoleName(), group.name)}, {members})",
    )


# The notice that wraps within its box.
NOTICE = "Velarin 项目是一个开源小工具，帮助车主在墙前自行调校大灯。"


def reads_labels_as_text(window, results):
    """Every showing label of the window is read as text, a caption's, a
    unit's, the status line's and a notice's text its name (a result's name
    is its value and unit): say-all,
    which reads the texts object after object from the focus on, reads each
    result between its caption and its unit. Each character's box lies in its
    label, and the notice's on two lines, as the label draws it."""
    labels = [accessible for accessible in descendants(window)
              if accessible.getRole() == pyatspi.ROLE_LABEL
              and accessible.getState().contains(pyatspi.STATE_SHOWING)]
    texts = [text_of(label) for label in labels]
    unnamed = [(label.name, text) for label, text in zip(labels, texts)
               if label not in results and text != label.name]
    check(len(labels) >= 16 and not unnamed,
          f"each of the window's {len(labels)} showing labels has a text, its name unless it "
          f"is a result (not so: {unnamed})")
    for caption, value in RESULTS.items():
        check(any(texts[i:i + 3] == [caption, value, "CM"] for i in range(len(texts))),
              f"in the window's order the labels read {caption!r}, {value!r}, 'CM' (got {texts})")
    notice = find(window, pyatspi.ROLE_LABEL, NOTICE)
    if not check(notice is not None, "the notice is a label named by its text"):
        return
    x, y, width, height = notice.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    text = notice.queryText()
    boxes = [tuple(text.getCharacterExtents(offset, pyatspi.DESKTOP_COORDS))
             for offset in range(text.characterCount)]
    inside = [box for box in boxes
              if x <= box[0] and box[0] + box[2] <= x + width and y <= box[1]
              and box[1] + box[3] <= y + height]
    check(len(inside) == len(NOTICE) and len({box[1] for box in boxes}) == 2,
          f"the notice's characters stand in its box on two lines (box {(x, y, width, height)}, "
          f"characters {boxes})")


def clipboard():
    found = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                           text=True, timeout=10)
    return found.stdout if found.returncode == 0 else None


def copies_highlighted(velarin, distance, result):
    """Ctrl+A in 车子离墙距离, a double click on a result, Ctrl+C: the result
    is what is highlighted, and what the clipboard then holds (xclip reads it)."""
    distance.queryComponent().grabFocus()
    velarin.activate()
    pump(0.3)
    xdotool("key", "ctrl+a")
    x, y, width, height = result.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", str(x + 3), str(y + height // 2), "click", "--repeat", "2", "1")
    pump(0.5)
    xdotool("key", "ctrl+c")
    got = wait_for("the clipboard", lambda: clipboard() == text_of(result), seconds=5)
    check(got, f"Ctrl+C after a double click on a result copies it ({text_of(result)!r}, "
          f"clipboard {clipboard()!r})")
    selected = distance.queryText().getNSelections()
    check(selected == 0, f"the field's selection went when the result was selected ({selected})")
    check(result.getState().contains(pyatspi.STATE_FOCUSED), "the result took the focus")
    text = result.queryText()
    whole = (text.getNSelections(), text.getNSelections() and tuple(text.getSelection(0)))
    check(whole == (1, (0, len(text_of(result)))),
          f"the result reports its highlighted whole as its one selection (got {whole})")


def reports_dragged_selection(velarin, result):
    """A drag over the first four digits of 12160 highlights 1216: the result
    reports that selection, and Ctrl+C copies the same characters."""
    velarin.activate()
    text = result.queryText()
    first = text.getCharacterExtents(0, pyatspi.DESKTOP_COORDS)
    fourth = text.getCharacterExtents(3, pyatspi.DESKTOP_COORDS)
    middle = first[1] + first[3] // 2
    xdotool("mousemove", str(first[0] + 1), str(middle), "mousedown", "1")
    xdotool("mousemove", str(fourth[0] + fourth[2] // 2 + 1), str(middle))
    xdotool("mousemove", str(fourth[0] + fourth[2] - 1), str(middle), "mouseup", "1")
    pump(0.5)
    xdotool("key", "ctrl+c")
    pump(0.5)
    got = (text.getNSelections(), text.getNSelections() and tuple(text.getSelection(0)))
    check(got == (1, (0, 4)) and clipboard() == text_of(result)[:4],
          f"a drag over 1216 of {text_of(result)!r} reports the selection (0, 4) and copies it "
          f"(got {got}, clipboard {clipboard()!r})")


def main():
    velarin = Velarin(sys.argv[1])
    window = velarin.window
    if not check(window is not None, "the window of velarin is on the AT-SPI desktop"):
        velarin.close()
        finish()

    distance = find(window, pyatspi.ROLE_TEXT, "车子离墙距离")
    height = find(window, pyatspi.ROLE_TEXT, "车灯离地高度")
    button = find(window, pyatspi.ROLE_PUSH_BUTTON, "计算结果")
    results = {caption: result_for(window, caption) for caption in RESULTS}
    check(distance and height and button, "the two fields and 计算结果 are found by their names")
    for caption, result in results.items():
        check(result is not None, f"the label {caption!r} labels one result")
    if not all([distance, height, button, *results.values()]):
        dump(velarin.app)
        velarin.close()
        finish()

    for caption, result in results.items():
        text = text_of(result)
        check(text == "无结果", f"before a press {caption}'s text is '无结果' (got {text!r})")
    check_roles_and_states(window)

    pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
    pyatspi.Registry.registerEventListener(on_announcement, "object:announcement")
    pyatspi.Registry.registerEventListener(on_text_inserted, "object:text-changed:insert")
    press(button, "请输入数据")

    distance.queryEditableText().setTextContents("1520")
    height.queryEditableText().setTextContents("80")
    check(
        (text_of(distance), text_of(height)) == ("1520", "80"),
        f"the fields hold what was set ({text_of(distance)!r}, {text_of(height)!r})",
    )
    inserted.clear()
    press(
        button,
        "近光应调离地高度 70 厘米，远光应调离地高度 80 厘米，近光实际照射距离 12160 厘米",
    )
    check(
        set(inserted) == set(RESULTS.items()),
        f"each result reaches screen readers as a text change (got {inserted})",
    )
    for caption, result in results.items():
        text = text_of(result)
        check(text == RESULTS[caption], f"{caption}'s text is {RESULTS[caption]!r} (got {text!r})")
        # Orca 43 reads a label's name, Orca 48 its text and then its description.
        check(
            (caption_of(result), result.name, result.description)
            == (caption, RESULTS[caption] + " 厘米", "厘米"),
            f"{caption}'s result is labelled by its caption, named by its value and "
            f"unit and described by its unit ({caption_of(result)!r}, {result.name!r}, "
            f"{result.description!r})",
        )

    reads_labels_as_text(window, results.values())

    copies_highlighted(velarin, distance, results["近光应调离地高度"])
    reports_dragged_selection(velarin, results["近光实际照射距离"])

    # A result rounded in its label: the text change carries the whole value
    # (the label's own text control tells only the rounded text it shows).
    distance.queryEditableText().setTextContents("12178.77")
    inserted.clear()
    press(
        button,
        "近光应调离地高度 -0.123487 厘米，远光应调离地高度 80 厘米，近光实际照射距离 12160 厘米",
    )
    check(
        ("近光应调离地高度", "-0.123487") in inserted,
        f"the rounded result reaches screen readers whole (got {inserted})",
    )
    distance.queryEditableText().setTextContents("1520")
    pyatspi.Registry.deregisterEventListener(on_showing, "object:state-changed:showing")
    pyatspi.Registry.deregisterEventListener(on_announcement, "object:announcement")
    pyatspi.Registry.deregisterEventListener(on_text_inserted, "object:text-changed:insert")
    counts_changes_of_a_press(window, button, results)
    finds_status_and_failed_field(window, height, button)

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

    # A result's value that changes where its label shows the same start:
    # the change still comes, with the old and the new value.
    pyatspi.Registry.registerEventListener(on_text_changed, "object:text-changed")
    high_beam = results["远光应调离地高度"]
    long_heights = ("80000000000000000000001", "80000000000000000000002")
    for long_height in long_heights:
        changes.clear()
        height.queryEditableText().setTextContents(long_height)
        button.queryAction().doAction(0)
        wait_for("the high beam's text change",
                 lambda: ("insert", "远光应调离地高度", long_height) in changes, seconds=5)
    check(
        ("delete", "远光应调离地高度", long_heights[0]) in changes
        and ("insert", "远光应调离地高度", long_heights[1]) in changes,
        f"a new high-beam value, shown alike, comes as its old and new text ({changes})",
    )
    pyatspi.Registry.deregisterEventListener(on_text_changed, "object:text-changed")
    height.queryEditableText().setTextContents("80")
    button.queryAction().doAction(0)
    wait_for("the results of 80", lambda: text_of(high_beam) == "80", seconds=5)

    # Each method choice says whether the reach field showed or went.
    pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
    pyatspi.Registry.registerEventListener(on_announcement, "object:announcement")
    first = find(window, pyatspi.ROLE_RADIO_BUTTON, "按车灯标准高度计算")
    for choice, expected in ((first, "已隐藏需要的照射距离"), (option, "已显示需要的照射距离")):
        shown.clear()
        choice.queryAction().doAction(0)
        wait_for("an announcement", lambda: shown, seconds=5)
        pump(0.5)
        check(shown == [expected], f"the method choice announces {expected!r} (shown: {shown})")
    pyatspi.Registry.deregisterEventListener(on_showing, "object:state-changed:showing")
    pyatspi.Registry.deregisterEventListener(on_announcement, "object:announcement")
    reach.queryEditableText().setTextContents("5000")

    # Keys typed into a field: every text event comes from the field itself,
    # none from the hidden field that tries each key before it lands.
    sources = []

    def on_text(event):
        sources.append((caption_of(event.source), event.type))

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

    distance.queryEditableText().setTextContents("1520")


    # Every call on every showing text gets its answer within two seconds.
    Atspi.set_timeout(2000, 2000)
    answers = sweep(window)
    if answers is not None:
        for name, call, offset, boundary, expected in EXACT:
            got = answers.get((name, call, offset, boundary))
            check(got == expected, f"{name}: {call}({offset}, {boundary}) is {expected} (got {got})")
        check(text_of(reach) == "5000", "after the calls the window still answers")

    # The hostile sweep: a field of 5,000 characters, one of a million, a
    # result, and edits outside a field's text.
    if answers is not None:
        calls = 0
        started = time.monotonic()
        distance.queryEditableText().setTextContents("1" * 5000)
        calls += hostile_sweep(distance, "a 5,000-character field:")
        calls += hostile_sweep(results["近光实际照射距离"], "a result:")
        calls += hostile_sweep(find(window, pyatspi.ROLE_LABEL, "近光实际照射距离"), "a caption:")
        calls += hostile_sweep(find(window, pyatspi.ROLE_LABEL, NOTICE), "the notice:")
        print(f"NOTE: the 5,000-character field, a result, a caption and the notice: "
              f"{time.monotonic() - started:.1f} s",
              flush=True)
        # Away from the field, whose caret would blink: each blink repaints
        # all its million characters (Qt's own cost, some 0.4 s here).
        button.queryComponent().grabFocus()
        started = time.monotonic()
        distance.queryEditableText().setTextContents("1" * 10**6)
        check(distance.queryText().characterCount == 10**6, "the field holds a million characters")
        calls += hostile_sweep(distance, "a field of a million characters:")
        print(f"NOTE: the million-character field: {time.monotonic() - started:.1f} s", flush=True)
        hostile_edits(distance)
        check(text_of(reach) == "5000", "after the hostile calls the window still answers")
        print(f"NOTE: {calls} hostile calls; the slowest of each kind:", flush=True)
        for name, (took, arguments) in sorted(slowest.items()):
            print(f"NOTE:   {name}{arguments} {took * 1000:.0f} ms", flush=True)

    if answers is not None and FAILURES:
        dump(velarin.app)
    velarin.close()
    in_german(sys.argv[1])
    finish()


def german_locale(work):
    """LANG and LOCPATH for de_DE.UTF-8: the system's locale, or one made in work."""
    env = {"LANG": "de_DE.UTF-8"}
    have = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower()
    if "de_de.utf8" not in have.split():
        made = subprocess.run(
            ["localedef", "-i", "de_DE", "-f", "UTF-8", os.path.join(work, "de_DE.UTF-8")],
            capture_output=True,
        )
        if made.returncode == 0:
            env["LOCPATH"] = work
        else:
            print("NOTE: no de_DE.UTF-8 locale here; LANG names it all the same", flush=True)
    return env


def in_german(program):
    """The program as a German user starts it: a decimal comma in and out, and
    the digit check's box with Qt's own button text in Chinese."""
    with tempfile.TemporaryDirectory() as work:
        velarin = Velarin(program, german_locale(work))
        window = velarin.window
        distance = window and find(window, pyatspi.ROLE_TEXT, "车子离墙距离")
        height = window and find(window, pyatspi.ROLE_TEXT, "车灯离地高度")
        button = window and find(window, pyatspi.ROLE_PUSH_BUTTON, "计算结果")
        low_beam = window and result_for(window, "近光应调离地高度")
        if not check(
            all([distance, height, button, low_beam]), "the German window and its controls"
        ):
            velarin.close()
            return
        distance.queryEditableText().setTextContents("1000")
        height.queryEditableText().setTextContents("65,5")
        button.queryAction().doAction(0)
        got = wait_for(
            "the low-beam height", lambda: text_of(low_beam) == "58,9211", seconds=5
        ) and text_of(low_beam)
        check(got == "58,9211", f"under de_DE 1000 and 65,5 give 58,9211 (got {got!r})")

        velarin.activate()
        distance.queryComponent().grabFocus()
        xdotool("key", "period")
        box = wait_for("the digit check's box", lambda: x_window("--name", f"^{BOX_TITLE}$"), seconds=5)
        boxes = [w for w in velarin.app if w is not None and w.name == BOX_TITLE]
        ok = boxes and find(boxes[0], pyatspi.ROLE_PUSH_BUTTON, "确定")
        if not check(box and ok, "the digit check's box has Qt's button 确定"):
            if boxes:
                dump(boxes[0])
        # Orca 48 (with Qt 6.8) speaks an alert's description, not a label of
        # fewer than three words; Orca 43 (with Qt 6.4) speaks the label, and
        # would speak a description again.
        described = BOX_TEXT if qt_version(velarin.app) >= (6, 8) else ""
        check(
            boxes
            and (boxes[0].getRole(), boxes[0].description) == (pyatspi.ROLE_ALERT, described)
            and find(boxes[0], pyatspi.ROLE_LABEL, BOX_TEXT),
            f"the box is an alert saying {BOX_TEXT}, described {described!r} "
            f"(got {boxes and (boxes[0].getRoleName(), boxes[0].description)})",
        )
        if box:
            xdotool("windowactivate", "--sync", box, "key", "Return")
            wait_for("the box to close", lambda: not x_window("--name", f"^{BOX_TITLE}$"), seconds=5)
        velarin.close()


if __name__ == "__main__":
    main()
