# shellcheck shell=bash
# Sourced by the scripts that wait for a process or a file. poll_until TENTHS
# COMMAND... runs COMMAND every tenth of a second until it succeeds, at most
# TENTHS times, and succeeds when COMMAND did. poll_within SECONDS COMMAND...
# does the same for at most SECONDS by the clock, for a COMMAND that itself
# takes seconds (a try that starts before the limit is still waited for).
# gone PID succeeds when process PID has ended, a child of the shell or not (a
# daemon that forked itself).
poll_until() {
    local tenths=$1 _
    shift
    for _ in $(seq "$tenths"); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

poll_within() {
    local limit=$(($1 * 1000000 + ${EPOCHREALTIME/./}))
    shift
    until "$@"; do
        [ "${EPOCHREALTIME/./}" -lt "$limit" ] || return 1
        sleep 0.1
    done
}

gone() {
    ! kill -0 "$1" 2>/dev/null
}
