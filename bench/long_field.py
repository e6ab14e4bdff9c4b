"""Idle CPU and AT-SPI call times with a long text in 车子离墙距离, focused
and not: for each length given, the text set through AT-SPI, then 10 s idle
with the field focused and with 计算结果 focused, each followed by three
calls on the field's text.

    PYTHONPATH=tests/realclients tests/realclients/session.sh /usr/bin/python3 \
        bench/long_field.py build/app/velarin 1000000 10000000
"""
import os
import sys
import time

from velarin_session import Atspi, Velarin, find, pump, pyatspi  # noqa: E402


def ticks(pid):
    f = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return int(f[11]) + int(f[12])

def timed(call):
    t = time.monotonic(); value = call(); return time.monotonic() - t, value

v = Velarin(sys.argv[1])
w = v.window
Atspi.set_timeout(120000, 120000)
distance = find(w, pyatspi.ROLE_TEXT, "车子离墙距离")
button = find(w, pyatspi.ROLE_PUSH_BUTTON, "计算结果")
hz = os.sysconf("SC_CLK_TCK")
for n in [int(x) for x in sys.argv[2:]]:
    took, _ = timed(lambda: distance.queryEditableText().setTextContents("1" * n))
    print(f"n={n}: setTextContents {took:.2f} s", flush=True)
    for focus in ("focused", "unfocused"):
        (distance if focus == "focused" else button).queryComponent().grabFocus()
        v.activate()
        pump(2)
        text = distance.queryText()
        t0 = ticks(v.process.pid); s0 = time.monotonic()
        time.sleep(10)
        cpu = (ticks(v.process.pid) - t0) / hz / (time.monotonic() - s0)
        calls = []
        for name, call in (("getText(0,10)", lambda: text.getText(0, 10)),
                           ("characterCount", lambda: text.characterCount),
                           ("caretOffset", lambda: text.caretOffset)):
            took, value = timed(call)
            calls.append(f"{name} {took*1000:.0f} ms")
        print(f"n={n} {focus}: idle CPU {cpu*100:.0f} % of a core over 10 s; " + ", ".join(calls), flush=True)
distance.queryEditableText().setTextContents("1520")
v.close()
