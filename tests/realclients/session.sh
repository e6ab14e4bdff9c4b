#!/usr/bin/env bash
# Runs a command inside a private desktop session made of the real clients a
# user of Velarin has: an Xvfb display with the openbox window manager, a D-Bus
# session bus, the AT-SPI accessibility bus and, with --fcitx5, the fcitx5 input
# method (pinyin, with Shift+space toggling full width). Nothing is shared with
# the machine's own session: the configuration, data and runtime folders are
# fresh, and every process started here is ended by its PID when the command
# ends, however it ends. The command's exit status is the script's.
#
#   session.sh [--fcitx5 | --weston | --mutter] COMMAND [ARGUMENT...]
#
# With --weston the window manager is weston instead, the Wayland compositor,
# running on the Xvfb display as one X window 1024 x 768 at its top-left
# corner (its x11 backend, which takes its pointer and keyboard from that
# display: its headless backend offers no seat at all), with the pixman
# renderer, its desktop shell without panel or screen lock, and --debug for
# weston-screenshooter and weston-debug; WAYLAND_DISPLAY names it. With
# --mutter it is GNOME's compositor, mutter, headless with one virtual monitor
# 1024 x 768 and no Xwayland, on the session bus, where its remote desktop
# service takes keys.
set -euo pipefail

with_fcitx5=false
with_weston=false
with_mutter=false
case "${1:-}" in
--fcitx5) with_fcitx5=true && shift ;;
--weston) with_weston=true && shift ;;
--mutter) with_mutter=true && shift ;;
esac
[ $# -gt 0 ] || { echo "usage: $0 [--fcitx5 | --weston | --mutter] COMMAND [ARGUMENT...]" >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
session_pids=()

end_session() {
    local status=$? pid
    # Last started, first ended: the clients before the buses they talk over.
    for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
        pid=${session_pids[i]}
        kill "$pid" 2>/dev/null || true
        # The session bus forked itself and is no child of this shell.
        poll_until 50 gone "$pid" || true
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    stop_xvfb
    rm -rf "$scratch"
    exit "$status"
}
trap 'rm -rf "$scratch"' EXIT

# shellcheck source=scripts/xvfb.sh
source "$here/../../scripts/xvfb.sh"
# shellcheck source=scripts/poll.sh
source "$here/../../scripts/poll.sh"
start_xvfb "$scratch/xvfb.log"
# Replaces the trap start_xvfb chained: this one ends Xvfb itself, after the
# clients on it.
trap end_session EXIT
$with_weston || $with_mutter || start_openbox "$scratch/openbox.log"

export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data
export XDG_CACHE_HOME=$scratch/cache XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

# Waits until the compositor NAME (started with its output in NAME.log) offers
# its Wayland socket, and points the session's programs at it.
wait_for_compositor() {
    export WAYLAND_DISPLAY=wayland-velarin
    poll_until 100 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || {
        echo "session.sh: $1 did not start within 10 s:" >&2
        cat "$scratch/$1.log" >&2
        exit 1
    }
}

if $with_weston; then
    printf '%s\n' '[core]' 'idle-time=0' '[shell]' 'panel-position=none' 'locking=false' \
        'background-color=0xff336699' >"$scratch/weston.ini"
    # weston 10 names the pixman renderer --use-pixman, weston 14 --renderer=pixman.
    renderer=--use-pixman
    weston --help 2>&1 | grep -q -- '--renderer=' && renderer=--renderer=pixman
    weston --config="$scratch/weston.ini" --backend=x11-backend.so "$renderer" --debug \
        --socket=wayland-velarin --width=1024 --height=768 >"$scratch/weston.log" 2>&1 &
    session_pids+=("$!")
    wait_for_compositor weston
fi

# The session bus: its address and PID on two lines.
dbus-daemon --session --fork --print-address=3 --print-pid=4 \
    3>"$scratch/bus-address" 4>"$scratch/bus-pid" >/dev/null
session_pids+=("$(head -n1 "$scratch/bus-pid")")
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$scratch/bus-address")
export DBUS_SESSION_BUS_ADDRESS

# The accessibility bus, which Qt's bridge and the AT-SPI client look up
# through org.a11y.Bus on the session bus.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$scratch/at-spi.log" 2>&1 &
session_pids+=("$!")
for _ in $(seq 50); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1 && break
    sleep 0.1
done

if $with_mutter; then
    mutter --headless --wayland --no-x11 --virtual-monitor 1024x768 \
        --wayland-display=wayland-velarin >"$scratch/mutter.log" 2>&1 &
    session_pids+=("$!")
    wait_for_compositor mutter
fi

if $with_fcitx5; then
    mkdir -p "$XDG_CONFIG_HOME/fcitx5/conf"
    cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'EOF'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
EOF
    # No full-width toggle key is set by default.
    printf '[Hotkey]\n0=Shift+space\n' >"$XDG_CONFIG_HOME/fcitx5/conf/fullwidth.conf"
    fcitx5 -r >"$scratch/fcitx5.log" 2>&1 &
    session_pids+=("$!")
    # Asks the bus without activating a second fcitx5 through its service file.
    ready=false
    for _ in $(seq 100); do
        dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 2>/dev/null | grep -q true &&
            ready=true && break
        kill -0 "${session_pids[-1]}" 2>/dev/null || break
        sleep 0.1
    done
    $ready || { echo "session.sh: fcitx5 did not start within 10 s:" >&2; cat "$scratch/fcitx5.log" >&2; exit 1; }
    export QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx
fi

"$@"
