"""Velarin with Orca, the screen reader, speaking to a silent speech module,
started after the window as a user who starts Orca later does: 1520 typed into
车子离墙距离, the caret moved word by word (Ctrl+Left, Ctrl+Right) and line by
line (Up, Down), the focus moved away and back, the field's line in flat
review, the box a typed "a" raises, the options' group, a press on 计算结果,
the results in flat review, in say-all and in flat review's say-all, and
where-am-I on a result, then a failed press, Orca's status-bar command and
Shift+Tab into the failed field. Orca must speak each number whole, the box's
reason once, the status in the status-bar command and with the failed field,
the group's name and each option's place in it, each result's caption, value
and unit in flat review, in flat review's say-all, in say-all (Orca 48) and
in where-am-I, and the window must still answer afterwards. What Orca spoke
is read from its debug log, one "SPEECH OUTPUT: '…'" line per utterance and
one "SAY ALL: … '…'" line per piece that say-all reads, each put with the
step during which Orca spoke it.

    test_orca.py VELARIN    (inside session.sh)
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import time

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

# Without a sound card the module would fail to open its audio output: ALSA's
# null device takes whatever it gets.
SPEECHD_CONF = """AddModule "silent" "sd_generic" "silent.conf"
DefaultModule silent
AudioOutputMethod "alsa"
AudioALSADevice "null"
"""
SILENT_MODULE = """GenericExecuteSynth "true"
AddVoice "zh" "MALE1" "x"
"""


# Orca's preference "speak the position of an object in its group" (off by
# default), so that it says "1 of 2" with each option.
PREFERENCES = {"enablePositionSpeaking": True}


def silent_speech():
    """speech-dispatcher's configuration for this session: one module that
    speaks nothing, so Orca's speech goes only to its log."""
    config = os.path.join(os.environ["XDG_CONFIG_HOME"], "speech-dispatcher")
    os.makedirs(os.path.join(config, "modules"), exist_ok=True)
    with open(os.path.join(config, "speechd.conf"), "w", encoding="utf-8") as conf:
        conf.write(SPEECHD_CONF)
    with open(os.path.join(config, "modules", "silent.conf"), "w", encoding="utf-8") as conf:
        conf.write(SILENT_MODULE)


class Orca:
    """Orca started on the session, with fresh preferences and a debug log."""

    def __init__(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="orca-")
        self.log_file = os.path.join(self.scratch.name, "debug.out")
        self.output = open(os.path.join(self.scratch.name, "orca.out"), "w+", encoding="utf-8")
        prefs = os.path.join(self.scratch.name, "prefs")
        os.mkdir(prefs)
        with open(os.path.join(prefs, "user-settings.conf"), "w", encoding="utf-8") as conf:
            json.dump({
                "general": PREFERENCES,
                "profiles": {"default": {"profile": ["Default", "default"], **PREFERENCES}},
                "pronunciations": {},
                "keybindings": {},
            }, conf)
        self.steps = []  # (time, step) of each step begun
        self.process = subprocess.Popen(
            ["orca", "-u", prefs, f"--debug-file={self.log_file}"],
            stdout=self.output,
            stderr=subprocess.STDOUT,
        )

    @staticmethod
    def running():
        desktop = pyatspi.Registry.getDesktop(0)
        return any(app is not None and app.name == "orca" for app in desktop)

    def step(self, name):
        """Marks the start of a step: what Orca speaks from now on is its."""
        self.steps.append((time.time(), name))

    @staticmethod
    def release():
        """Orca's major version: "43.1" or "Orca version 48.1, …"."""
        version = subprocess.run(["orca", "--version"], capture_output=True, text=True).stdout
        found = re.search(r"(\d+)\.\d+", version)
        return int(found.group(1)) if found else 0

    def spoken(self):
        """Ends Orca (it writes its log as it ends) and returns its log, what
        it spoke, by step what it spoke during each, and by step what say-all
        read during each."""
        self.process.terminate()
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout=10)
        try:
            with open(self.log_file, encoding="utf-8", errors="replace") as log:
                text = log.read()
        except FileNotFoundError:
            text = ""
        self.output.seek(0)
        if not text:
            print("--- Orca's output:\n" + self.output.read(), flush=True)
        # Each line begins with the local time of day; a text spoken in no
        # particular voice ends in "None" (flat review's say-all, Orca 43).
        starts = []
        for when, name in self.steps:
            clock = time.localtime(when)
            starts.append((clock.tm_hour * 3600 + clock.tm_min * 60 + clock.tm_sec
                           + when % 1, name))

        def step_at(hours, minutes, seconds):
            at = int(hours) * 3600 + int(minutes) * 60 + float(seconds)
            return next((name for start, name in reversed(starts) if start <= at), "start")

        spoken, by_step = [], {}
        for hours, minutes, seconds, said in re.findall(
            r"^(\d\d):(\d\d):(\d\d\.\d+) - SPEECH OUTPUT: '(.*)' ?(?:\[?\{.*\}\]?|None)?$",
            text,
            re.MULTILINE,
        ):
            spoken.append(said)
            by_step.setdefault(step_at(hours, minutes, seconds), []).append(said)
        # Say-all hands each piece it reads to the speech server on its own,
        # logged once as a line "SAY ALL: [object] 'piece' (start-end, …)".
        said_all = {}
        for hours, minutes, seconds, piece in re.findall(
            r"^(\d\d):(\d\d):(\d\d\.\d+) - .*?SAY ALL: .*? '(.*)' \(\d+-\d+",
            text,
            re.MULTILINE,
        ):
            said_all.setdefault(step_at(hours, minutes, seconds), []).append(piece)
        return text, spoken, by_step, said_all


# What a press with 1520 and 80 announces.
ANNOUNCED = "近光应调离地高度 70 厘米，远光应调离地高度 80 厘米，近光实际照射距离 12160 厘米"


def keys(*names):
    """Presses keys one by one, with time for Orca to speak after each. A
    modifier is held down around its key and let go after it, as a person
    does: Orca tells a word move from a character move by the modifiers of the
    last key event it saw."""
    for name in names:
        *modifiers, key = name.split("+")
        for modifier in modifiers:
            xdotool("keydown", modifier)
        xdotool("key", key)
        pump(0.3)
        for modifier in modifiers:
            xdotool("keyup", modifier)
        pump(0.5)


# Orca runs once per user on the whole machine: it finds its other instances
# with pgrep, and with --replace it kills them, a user's own screen reader or
# the Orca of a test suite running beside this one (in a chroot too). So this
# test never replaces an Orca; while another runs, it is skipped, and it says
# why. In CI (CI=true) nothing else runs Orca, so there a skip is a failure.
SKIPPED = 77


def other_orcas():
    found = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"],
                           capture_output=True, text=True)
    return found.stdout.split()


def main():
    others = other_orcas()
    if others:
        reason = f"another Orca of this user runs (PIDs {' '.join(others)})"
        if os.environ.get("CI") == "true":
            print(f"FAIL: {reason}; under CI=true a skipped Orca test is a failure", flush=True)
            sys.exit(1)
        print(f"SKIP: {reason}", flush=True)
        sys.exit(SKIPPED)
    silent_speech()
    velarin = Velarin(sys.argv[1])
    if not check(velarin.x_window is not None, "the window of velarin is up"):
        velarin.close()
        finish()
    distance = find(velarin.window, pyatspi.ROLE_TEXT, "车子离墙距离")
    orca = Orca()
    # Orca ends first: a key Orca still listens to when the window closes
    # leaves Qt's copy of that key event unfreed (LeakSanitizer reports it).
    try:
        drive(velarin, distance, orca)
    finally:
        log, spoken, by_step, said_all = orca.spoken()
        velarin.close()
    release = Orca.release()
    print(f"Orca {release}", flush=True)
    for _, step in [(0, "start"), *orca.steps]:
        print(f"Orca spoke during {step}:", *by_step.get(step, []), sep="\n  ", flush=True)
        if step in said_all:
            print(f"Say-all read during {step}:", *said_all[step], sep="\n  ", flush=True)
    check(spoken, "Orca's debug log holds what it spoke")
    check("1520" in spoken, "Orca spoke '1520' whole, on a line of its own")
    # Typing echoes each digit and a character move speaks one; any longer
    # number Orca speaks before the press is a field's whole.
    before_press = [line for step in BEFORE_PRESS for line in by_step.get(step, [])]
    numbers = [n for line in before_press for n in re.findall(r"\d+", line) if len(n) > 1]
    check("1520" in numbers and set(numbers) <= {"1520", "80"},
          f"every number Orca spoke before the press is 1520 or 80 whole (got {numbers})")

    heard = {step: " ".join(lines) for step, lines in by_step.items()}
    # Orca reviews the window it was started after: the field's line, as
    # the window shows it, not "blank".
    check("计算结果 车子离墙距离 1520 CM" in by_step.get(REVIEW_FIELD, []),
          f"flat review speaks the line '计算结果 车子离墙距离 1520 CM' "
          f"(got {by_step.get(REVIEW_FIELD)})")
    check(heard.get(BOX, "").count(BOX_TEXT) == 1,
          f"the box after 'a' speaks its reason {BOX_TEXT} once (got {by_step.get(BOX)})")
    # The status bar command reads the status line; the field the press failed
    # on is described by the status.
    check("离地高度无效" in heard.get(STATUS_BAR, ""),
          f"Orca's status-bar command reads 离地高度无效 (got {by_step.get(STATUS_BAR)})")
    field_heard = heard.get(FAILED_FIELD, "") + " " + heard.get(AFTER_FAILED_FIELD, "")
    check("车灯离地高度" in field_heard and "离地高度无效" in field_heard,
          f"Shift+Tab into 车灯离地高度 after the failed press speaks its status 离地高度无效 "
          f"(got {by_step.get(FAILED_FIELD)})")
    check("计算方法" in heard.get(OPTIONS, "") and "1 of 2" in heard.get(OPTIONS, ""),
          f"Tab to the options speaks their group 计算方法 and '1 of 2' "
          f"(got {by_step.get(OPTIONS)})")
    # Qt 6.4 announces through a notification, Qt 6.8 through an announcement.
    check(ANNOUNCED in heard.get(PRESS, ""), f"Orca spoke the results: {ANNOUNCED}")
    # A result's row shares its line with the information block beside it.
    for line in RESULT_LINES:
        check(any(said.startswith(line) for said in by_step.get(REVIEW_RESULTS, [])),
              f"flat review of the results speaks a line beginning {line!r}")
    # Flat review's say-all (the say-all key twice) reads the window line by
    # line, as flat review shows it.
    for line in RESULT_LINES:
        check(any(said.startswith(line) for said in by_step.get(FLAT_REVIEW_SAY_ALL, [])),
              f"flat review's say-all speaks a line beginning {line!r} "
              f"(got {by_step.get(FLAT_REVIEW_SAY_ALL)})")
    # Say-all reads from the focus on, object by object, each object's text
    # (Orca 48), so each result comes between its caption and its unit. Orca
    # 43's say-all reads the focused object's text and then only the objects
    # its AT-SPI flows-to relation names; a push button has no text, so it
    # speaks the button alone, and Qt 6.4's bridge sends no flows-to relation.
    # Say-all's pieces go on into the next step while the speech server takes
    # them.
    names = [step for _, step in orca.steps]
    read = [piece for step in names[names.index(SAY_ALL):] for piece in said_all.get(step, [])]
    if release >= 48:
        for words in RESULT_WORDS:
            check(any(tuple(read[i:i + 3]) == words for i in range(len(read))),
                  f"say-all reads {' '.join(words)!r}, one after the other (got {read})")
    else:
        check("计算结果 push button." in by_step.get(SAY_ALL, []),
              f"Orca {release}'s say-all from 计算结果 speaks the button "
              f"(got {by_step.get(SAY_ALL)}, read {read})")
    # Orca 43 reads a label's name (the value and unit) after its label (the
    # caption), Orca 48 its text and then its description (the unit).
    check("近光应调离地高度 70 厘米" in heard.get(WHERE_AM_I, ""),
          f"where-am-I on a result speaks '近光应调离地高度 70 厘米' (got {by_step.get(WHERE_AM_I)})")
    check("离地高度无效" in heard.get(FAILED_PRESS, ""),
          f"a failed press speaks the status that names the field, 离地高度无效 "
          f"(got {by_step.get(FAILED_PRESS)})")
    check("Did not receive a reply" not in log, "every call Orca made got a reply")
    finish()


def type_digits(field, digits):
    """Types digits one by one, each once the one before has landed: with
    Orca listening, Qt's bridge hands each key to Orca and waits for its
    answer, and on a busy machine keys typed faster can land out of order
    (seen once as 5210 for 1520 in a sanitizer build)."""
    start = text_of(field)
    for count in range(1, len(digits) + 1):
        xdotool("type", digits[count - 1])
        wait_for("the digit to land", lambda: text_of(field) == start + digits[:count], seconds=5)
        pump(0.1)


# The steps whose speech the checks look at.
REVIEW_FIELD = "flat review of the distance's line"
BOX = "'a' typed into 车灯离地高度"
OPTIONS = "Tab to the options"
PRESS = "Return on 计算结果"
REVIEW_RESULTS = "flat review of the results' lines"
SAY_ALL = "say-all"
FLAT_REVIEW_SAY_ALL = "flat review's say-all"
WHERE_AM_I = "where-am-I on a result"
FAILED_PRESS = "Return on 计算结果 with 80cm in 车灯离地高度"
STATUS_BAR = "Orca's status-bar command after the failed press"
FAILED_FIELD = "Shift+Tab into 车灯离地高度 after the failed press"
AFTER_FAILED_FIELD = "Tab back to 计算结果 after the failed field"
BEFORE_PRESS = ("start", "typing 1520", REVIEW_FIELD, "moving through 1520", "typing 80", OPTIONS)

# Each result's line as flat review speaks it: caption, value, unit.
RESULT_LINES = ("近光应调离地高度 70 CM", "远光应调离地高度 80 CM", "近光实际照射距离 12160 CM")
# Each result as say-all reads it, object by object.
RESULT_WORDS = tuple(tuple(line.split()) for line in RESULT_LINES)


def drive(velarin, distance, orca):
    """Types 1520 and moves through it with Orca listening, raises the box,
    visits the options, presses 计算结果 and reviews the results, then checks
    that the window still answers."""
    check(wait_for("Orca on the AT-SPI desktop", Orca.running, seconds=30), "Orca starts")
    pump(2)  # Orca reads the desktop before it follows the focus
    velarin.activate()
    pump(1)

    orca.step("typing 1520")
    type_digits(distance, "1520")
    pump(0.5)
    # Orca's flat review, keypad with Num Lock off: the current line.
    orca.step(REVIEW_FIELD)
    keys("KP_Up")
    orca.step("moving through 1520")
    keys("ctrl+Left", "ctrl+Right", "ctrl+Left", "ctrl+Right", "Up", "Down", "Home", "End")
    # The line before, the line after, the current line again.
    keys("KP_Home", "KP_Page_Up", "KP_Up")
    keys("Tab", "shift+Tab")
    keys("End", "ctrl+Left", "ctrl+Right")

    # A letter raises the box; Return on its 确定 closes it, and the letter,
    # typed once the box is closed, is taken out again as a screen reader can.
    keys("Tab")
    height = find(velarin.window, pyatspi.ROLE_TEXT, "车灯离地高度")
    orca.step(BOX)
    xdotool("key", "a")
    box = wait_for("the digit check's box", lambda: x_window("--name", f"^{BOX_TITLE}$"), seconds=10)
    pump(2)
    orca.step("closing the box")
    if check(box, "'a' raises the box"):
        xdotool("windowactivate", "--sync", box, "key", "Return")
        wait_for("the box to close", lambda: not x_window("--name", f"^{BOX_TITLE}$"), seconds=10)
    wait_for("the letter to land", lambda: text_of(height) == "a", seconds=5)
    height.queryEditableText().setTextContents("")
    pump(1)
    orca.step("typing 80")
    type_digits(height, "80")

    # 计算结果, then the first option (the reach field is hidden) and back.
    keys("Tab")
    orca.step(OPTIONS)
    keys("Tab")
    orca.step("back to 计算结果")
    keys("shift+Tab")

    # Return on the focused 计算结果: the results are announced.
    orca.step(PRESS)
    keys("Return")
    low_beam = result_for(velarin.window, "近光应调离地高度")
    check(wait_for("the results", lambda: text_of(low_beam) == "70", seconds=10),
          "Return on 计算结果 calculates")
    pump(2)  # time for Orca to speak the announcement

    # From 计算结果's line down, line by line, over the three result rows.
    orca.step(REVIEW_RESULTS)
    keys("KP_Up", "KP_Page_Up", "KP_Page_Up", "KP_Page_Up", "KP_Page_Up", "KP_Page_Up")
    orca.step(SAY_ALL)
    keys("KP_Add")
    pump(6)
    # The say-all key twice, within Orca's double-click time (0.5 s).
    orca.step(FLAT_REVIEW_SAY_ALL)
    xdotool("key", "--delay", "150", "KP_Add", "KP_Add")
    pump(6)

    # A click gives the result the focus (Tab never does); Orca's where-am-I.
    orca.step(WHERE_AM_I)
    x, y, width, height = low_beam.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", str(x + 3), str(y + height // 2), "click", "1")
    pump(1)
    keys("KP_Enter")
    pump(3)
    orca.step("back to 车子离墙距离")
    keys("Tab")
    pump(1)

    # A height with its unit typed after it (set as a paste would, past the
    # digit check): the press fails and its status names the field.
    find(velarin.window, pyatspi.ROLE_TEXT, "车灯离地高度").queryEditableText() \
        .setTextContents("80cm")
    keys("Tab", "Tab")
    orca.step(FAILED_PRESS)
    keys("Return")
    check(wait_for("the status", lambda: find(velarin.window, pyatspi.ROLE_STATUS_BAR, "离地高度无效"),
                   seconds=10),
          "the failed press shows 离地高度无效 in the status line, a status bar")
    pump(2)  # time for Orca to speak the announcement
    # Orca's status-bar command (KP_Enter twice with the Orca key held) reads
    # the status line again; then Shift+Tab into the field the press failed on.
    orca.step(STATUS_BAR)
    xdotool("keydown", "Insert")
    xdotool("key", "--delay", "120", "KP_Enter", "KP_Enter")
    xdotool("keyup", "Insert")
    pump(3)
    orca.step(FAILED_FIELD)
    height = find(velarin.window, pyatspi.ROLE_TEXT, "车灯离地高度")
    keys("shift+Tab")
    check(wait_for("车灯离地高度 to take the focus",
                   lambda: height.getState().contains(pyatspi.STATE_FOCUSED), seconds=5),
          "Shift+Tab from 计算结果 gives 车灯离地高度 the focus")
    pump(3)
    # What Orca speaks late of the field counts with it.
    orca.step(AFTER_FAILED_FIELD)
    keys("Tab")
    pump(3)

    text = None
    try:
        text = text_of(distance)
    except Exception as error:  # a frozen program gives no answer, only a timeout
        print(f"no answer from 车子离墙距离: {error}", flush=True)
    check(text == "1520", f"after the moves the window still answers: 车子离墙距离 holds {text!r}")
    if text is not None and FAILURES:
        dump(velarin.app)


if __name__ == "__main__":
    main()
