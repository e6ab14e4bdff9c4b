# shellcheck shell=bash
# Sourced by the scripts that wait for a process or a file. poll_until TENTHS
# COMMAND... runs COMMAND every tenth of a second until it succeeds, at most
# TENTHS times, and succeeds when COMMAND did. gone PID succeeds when process
# PID has ended, a child of the shell or not (a daemon that forked itself).
poll_until() {
    local tenths=$1 _
    shift
    for _ in $(seq "$tenths"); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

gone() {
    ! kill -0 "$1" 2>/dev/null
}
