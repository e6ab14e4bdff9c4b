# shellcheck shell=bash
# Sourced by scripts that need an X server of their own (a test, the benchmark):
#
#   # shellcheck source=scripts/xvfb.sh
#   source "path/to/scripts/xvfb.sh"
#   start_xvfb LOGFILE [SCREEN]   starts a private Xvfb (SCREEN default 1280x1024x24,
#                                 no TCP) on a free display it picks itself, waits
#                                 until it is ready, exports DISPLAY (":N") and sets
#                                 XVFB_PID. Xvfb's output goes to LOGFILE.
#   start_openbox LOGFILE         optional, after start_xvfb: the openbox window
#                                 manager on that display (so windows get activated),
#                                 waits until it runs and sets OPENBOX_PID.
#   stop_xvfb                     ends openbox and Xvfb if they run and waits for
#                                 them; safe to call more than once, returns 0.
#
# start_xvfb also puts stop_xvfb in front of the EXIT trap the script has at that
# moment (which still sees the script's exit status in $?), so the server ends
# with the script. A script that sets its EXIT trap later replaces that: it then
# calls stop_xvfb from its own trap. Both start functions print what went wrong
# (and the log) on stderr and return 1 on failure; call them in the script's own
# shell, not in $(...), so the PIDs stay its children.

# shellcheck source=scripts/poll.sh
source "$(dirname "${BASH_SOURCE[0]}")/poll.sh"

XVFB_PID=''
OPENBOX_PID=''

start_xvfb() {
    local log=$1 screen=${2:-1280x1024x24}
    local ready
    ready=$(mktemp)
    # Xvfb writes the number of the display it took once it accepts clients.
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$ready" >"$log" 2>&1 &
    XVFB_PID=$!
    _xvfb_chain_exit_trap
    if ! _xvfb_wait_for "$XVFB_PID" -s "$ready"; then
        rm -f "$ready"
        echo "xvfb.sh: Xvfb ended or gave no display within 10 s; its log ($log):" >&2
        cat "$log" >&2
        stop_xvfb
        return 1
    fi
    DISPLAY=:$(head -n1 "$ready")
    export DISPLAY
    rm -f "$ready"
}

start_openbox() {
    local log=$1
    [ -n "$XVFB_PID" ] || { echo "xvfb.sh: start_openbox before start_xvfb" >&2; return 1; }
    local ready
    ready=$(mktemp -u)
    # openbox runs its --startup command once it manages the screen.
    openbox --sm-disable --startup "touch $ready" >"$log" 2>&1 &
    OPENBOX_PID=$!
    if ! _xvfb_wait_for "$OPENBOX_PID" -e "$ready"; then
        echo "xvfb.sh: openbox ended or did not start within 10 s; its log ($log):" >&2
        cat "$log" >&2
        return 1
    fi
    rm -f "$ready"
}

stop_xvfb() {
    local pid
    for pid in "$OPENBOX_PID" "$XVFB_PID"; do
        [ -n "$pid" ] || continue
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    OPENBOX_PID='' XVFB_PID=''
}

# _xvfb_wait_for PID TEST-ARGS...: waits up to 10 s until `test TEST-ARGS`
# holds, giving up early when process PID has ended.
_xvfb_wait_for() {
    local pid=$1
    shift
    poll_until 100 _xvfb_settled "$pid" "$@"
    test "$@"
}

# _xvfb_settled PID TEST-ARGS...: `test TEST-ARGS` holds or process PID has ended.
_xvfb_settled() {
    local pid=$1
    shift
    test "$@" || gone "$pid"
}

_xvfb_previous_trap=''

# Replaces the EXIT trap by _xvfb_on_exit, which runs stop_xvfb and then the
# trap's previous command.
_xvfb_chain_exit_trap() {
    local current words=()
    current=$(trap -p EXIT) # "trap -- 'COMMAND' EXIT", quoted for the shell
    [[ $current == *_xvfb_on_exit* ]] && return 0
    eval "words=($current)"
    _xvfb_previous_trap=${words[2]:-}
    trap _xvfb_on_exit EXIT
}

_xvfb_on_exit() {
    local status=$?
    stop_xvfb
    # The previous command starts with $? as it was; "||" keeps set -e from
    # ending the trap on that status.
    if [ "$status" -eq 0 ]; then
        eval "$_xvfb_previous_trap"
    else
        (exit "$status") || eval "$_xvfb_previous_trap"
    fi
}
