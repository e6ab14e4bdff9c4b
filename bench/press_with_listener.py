"""Instructions (callgrind, all threads) and AT-SPI events of one press of
计算结果 with a listening client, against 4 s of the same window without a
press. The program must run under callgrind, through a wrapper named velarin
(AT-SPI knows the program by that name):

    printf '#!/bin/sh\nexec valgrind -q --tool=callgrind --callgrind-out-file=/tmp/cg.out %s "$@"\n' \
        "$PWD/build/app/velarin" > /tmp/vg/velarin; chmod +x /tmp/vg/velarin  # after mkdir -p /tmp/vg
    VELARIN_WAIT_SCALE=10 PYTHONPATH=tests/realclients tests/realclients/session.sh \
        /usr/bin/python3 bench/press_with_listener.py /tmp/vg/velarin
"""
import subprocess
import sys
from velarin_session import Velarin, find, pump, pyatspi, result_for, text_of

velarin = Velarin(sys.argv[1])
window = velarin.window
distance = find(window, pyatspi.ROLE_TEXT, "车子离墙距离")
height = find(window, pyatspi.ROLE_TEXT, "车灯离地高度")
button = find(window, pyatspi.ROLE_PUSH_BUTTON, "计算结果")
low = result_for(window, "近光应调离地高度")
events = []
kinds = ["object:text-changed", "object:property-change", "object:state-changed",
         "object:children-changed", "object:announcement", "object:text-caret-moved",
         "object:text-selection-changed", "object:visible-data-changed", "window"]


def listener(event):
    events.append(event.type)


for kind in kinds:
    pyatspi.Registry.registerEventListener(listener, kind)


def callgrind(*arguments):
    return subprocess.run(["callgrind_control", *arguments, str(velarin.process.pid)],
                          capture_output=True, text=True).stdout


def counted(action, seconds=4.0):
    events.clear()
    callgrind("-z")
    action()
    pump(seconds)
    out = callgrind("-e", "Ir")
    # One line per thread, "Th N  COUNT": all threads together.
    count = sum(int(line.split()[2].replace(",", "")) for line in out.splitlines()
                if line.strip().startswith("Th "))
    return count, len(events)


pump(2)
for values, expected in ((("1520", "80"), "70"), (("1000", "70"), "62.3421")):
    distance.queryEditableText().setTextContents(values[0])
    height.queryEditableText().setTextContents(values[1])
    pump(1)
    quiet, quiet_events = counted(lambda: None)
    pressed, press_events = counted(lambda: button.queryAction().doAction(0))
    print(f"press {values}: {pressed - quiet} instructions more than a quiet window "
          f"({pressed} against {quiet}); {press_events} events (quiet: {quiet_events}); "
          f"low beam {text_of(low)!r}", flush=True)
velarin.close()
