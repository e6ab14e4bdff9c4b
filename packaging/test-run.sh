#!/usr/bin/env bash
# Installs the build into a scratch prefix, starts the installed program on an
# Xvfb server of its own, waits for its main window to be shown and checks that
# the window's class is the one its desktop entry names.
# Usage: test-run.sh CMAKE BUILD_DIR SCRATCH_DIR WINDOW_TITLE APP_ID
set -euo pipefail
cmake=$1 build=$2 scratch=$3 title=$4 app_id=$5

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

# A dock or task switcher finds the window's desktop entry by the class part
# (the second string) of WM_CLASS.
wm_class=$(xprop -id "$window" WM_CLASS)
class=$(sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p' <<<"$wm_class")
startup_class=$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/$app_id.desktop")
[ -n "$class" ] || fail "cannot read the window's class from: $wm_class"
[ "$class" = "$startup_class" ] ||
    fail "the window's class is \"$class\", its desktop entry's StartupWMClass \"$startup_class\""
echo "The window's class \"$class\" is the desktop entry's StartupWMClass"

kill -0 "$app_pid" 2>/dev/null || fail "the program ended on its own"
kill "$app_pid"
poll_until 50 gone "$app_pid" || fail "the program did not end within 5 s of SIGTERM"
app_pid=''
echo "PASS: the installed program showed its window"
