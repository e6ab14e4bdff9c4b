#!/usr/bin/env bash
# Installs the build into a scratch prefix, starts the installed program on an
# Xvfb server of its own, waits for its main window to be shown and checks that
# the window's class is the one its desktop entry names; then starts it on a
# headless weston and checks that the app id it gives the compositor is the
# desktop entry's name, by which a Wayland desktop finds its icon and name.
# Usage: test-run.sh CMAKE BUILD_DIR SCRATCH_DIR WINDOW_TITLE APP_ID
set -euo pipefail
cmake=$1 build=$2 scratch=$3 title=$4 app_id=$5

# shellcheck source=packaging/scratch.sh
source "$(dirname "$0")/scratch.sh"
# shellcheck source=scripts/xvfb.sh
source "$(dirname "$0")/../scripts/xvfb.sh"
use_scratch run "$scratch"
app_pid='' weston_pid=''
stop_processes() {
    [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
    [ -z "$weston_pid" ] || kill "$weston_pid" 2>/dev/null || true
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

# The same program on Wayland: weston's headless backend in a runtime folder of
# this test's own. weston 14 names its backend and renderer by options that
# weston 10 does not know.
runtime=$work/runtime
mkdir -m 700 "$runtime"
weston_options=(--backend=headless-backend.so --use-pixman)
if weston --help 2>&1 | grep -q -- '--renderer='; then
    weston_options=(--backend=headless --renderer=pixman)
fi
XDG_RUNTIME_DIR=$runtime weston "${weston_options[@]}" --socket=wayland-velarin \
    >"$work/weston.log" 2>&1 &
weston_pid=$!
poll_until 100 test -S "$runtime/wayland-velarin" || fail "weston did not start within 10 s"
env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-velarin QT_QPA_PLATFORM=wayland \
    WAYLAND_DEBUG=1 "$prefix/bin/velarin" >"$work/wayland-protocol.txt" 2>&1 &
app_pid=$!
# libwayland 1.21 writes "xdg_toplevel@14.set_app_id(...)", 1.23 "xdg_toplevel#14.".
shown_app_id() { sed -n 's/.*xdg_toplevel[@#][0-9]*\.set_app_id("\(.*\)")$/\1/p' "$work/wayland-protocol.txt"; }
has_app_id() { [ -n "$(shown_app_id)" ]; }
poll_until 200 has_app_id || {
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended on Wayland before it showed a window"
    fail "the program gave weston no app id within 20 s; its protocol ends in:" \
        "$(grep -m5 -e app_id -e xdg_toplevel "$work/wayland-protocol.txt" || tail -n5 "$work/wayland-protocol.txt")"
}
[ "$(shown_app_id)" = "$app_id" ] ||
    fail "on Wayland the window's app id is \"$(shown_app_id)\", its desktop entry $app_id.desktop"
[ -f "$prefix/share/applications/$(shown_app_id).desktop" ] ||
    fail "no desktop entry is named after the app id $(shown_app_id)"
echo "On Wayland the window's app id \"$(shown_app_id)\" names its desktop entry"
kill "$app_pid"
poll_until 50 gone "$app_pid" || fail "the program did not end within 5 s of SIGTERM on Wayland"
app_pid=''
echo "PASS: the installed program showed its window on X11 and Wayland"
