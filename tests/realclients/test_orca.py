"""Velarin with Orca, the screen reader, speaking to a silent speech module:
1520 typed into 车子离墙距离, the caret moved word by word (Ctrl+Left,
Ctrl+Right) and line by line (Up, Down), the focus moved away and back. Orca
must speak the number whole, and the window must still answer afterwards.
What Orca spoke is read from its debug log, one "SPEECH OUTPUT: '…'" line per
utterance.

    test_orca.py VELARIN    (inside session.sh)
"""

import os
import re
import subprocess
import sys
import tempfile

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
        self.process = subprocess.Popen(
            ["orca", "-u", prefs, f"--debug-file={self.log_file}"],
            stdout=self.output,
            stderr=subprocess.STDOUT,
        )

    @staticmethod
    def running():
        desktop = pyatspi.Registry.getDesktop(0)
        return any(app is not None and app.name == "orca" for app in desktop)

    def spoken(self):
        """Ends Orca (it writes its log as it ends) and returns what it spoke."""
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
        return text, re.findall(
            r"SPEECH OUTPUT: '(.*)' ?(?:\[?\{.*\}\]?)?$", text, re.MULTILINE
        )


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
        drive(velarin, distance)
    finally:
        log, spoken = orca.spoken()
        velarin.close()
    print("Orca spoke:", *spoken, sep="\n  ", flush=True)
    check(spoken, "Orca's debug log holds what it spoke")
    check("1520" in spoken, "Orca spoke '1520' whole, on a line of its own")
    # Typing echoes each digit and a character move speaks one; any longer
    # number Orca speaks, but for the announcement, is a field's whole.
    numbers = [n for line in spoken if ANNOUNCED not in line
               for n in re.findall(r"\d+", line) if len(n) > 1]
    check("1520" in numbers and set(numbers) <= {"1520", "80"},
          f"every number Orca spoke is 1520 or 80 whole (got {numbers})")
    # Qt 6.4 announces through a notification, Qt 6.8 through an announcement.
    check(any(ANNOUNCED in line for line in spoken), f"Orca spoke the results: {ANNOUNCED}")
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


def drive(velarin, distance):
    """Types 1520 and moves through it with Orca listening, then checks that
    the window still answers."""
    check(wait_for("Orca on the AT-SPI desktop", Orca.running, seconds=30), "Orca starts")
    pump(2)  # Orca reads the desktop before it follows the focus
    velarin.activate()
    pump(1)

    type_digits(distance, "1520")
    pump(0.5)
    keys("ctrl+Left", "ctrl+Right", "ctrl+Left", "ctrl+Right", "Up", "Down", "Home", "End")
    # Orca's flat review, keypad with Num Lock off: the current line, the line
    # before, the line after. Orca 43 (Debian 12) speaks the field's line,
    # "计算结果 车子离墙距离 1520 CM"; the Orca of Debian 13 says "blank".
    keys("KP_Up", "KP_Home", "KP_Page_Up", "KP_Up")
    keys("Tab", "shift+Tab")
    keys("End", "ctrl+Left", "ctrl+Right")

    # The height, then Return on the focused 计算结果: the results are announced.
    keys("Tab")
    type_digits(find(velarin.window, pyatspi.ROLE_TEXT, "车灯离地高度"), "80")
    keys("Tab", "Return")
    low_beam = find(velarin.window, pyatspi.ROLE_LABEL, "近光应调离地高度", "厘米")
    check(wait_for("the results", lambda: text_of(low_beam) == "70", seconds=10),
          "Return on 计算结果 calculates")
    pump(2)  # time for Orca to speak the announcement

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
