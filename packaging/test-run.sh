#!/usr/bin/env bash
# Installs the build into a scratch prefix, starts the installed program on an
# Xvfb server of its own and waits for its main window to be shown.
# Usage: test-run.sh CMAKE BUILD_DIR SCRATCH_DIR WINDOW_TITLE
set -euo pipefail
cmake=$1 build=$2 scratch=$3 title=$4

# shellcheck source=packaging/scratch.sh
source "$(dirname "$0")/scratch.sh"
# shellcheck source=scripts/xvfb.sh
source "$(dirname "$0")/../scripts/xvfb.sh"
use_scratch run "$scratch"
app_pid=''
stop_processes() {
    [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
    wait 2>/dev/null || true
}

install_scratch "$cmake" "$build"

# After use_scratch, so the EXIT trap ends Xvfb and then runs the scratch cleanup.
start_xvfb "$work/xvfb.log" || fail "Xvfb did not start"
echo "Xvfb on display $DISPLAY"

env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$prefix/bin/velarin" >"$work/velarin.log" 2>&1 &
app_pid=$!

pattern="^${title//./\\.}\$"
window=$(timeout 20 xdotool search --sync --onlyvisible --name "$pattern" | head -n1) || true
[ -n "$window" ] || {
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended before it showed a window"
    fail "no window titled \"$title\" within 20 s"
}
[ "$(xdotool getwindowpid "$window")" = "$app_pid" ] ||
    fail "the window \"$title\" belongs to another process"
echo "Window $window \"$(xdotool getwindowname "$window")\" shown by the installed program"

kill -0 "$app_pid" 2>/dev/null || fail "the program ended on its own"
kill "$app_pid"
poll_until 50 gone "$app_pid" || fail "the program did not end within 5 s of SIGTERM"
app_pid=''
echo "PASS: the installed program showed its window"
