# shellcheck shell=bash
# Sourced by the packaging tests. use_scratch NAME DIR makes $work, a folder of
# the test's own under DIR (so tests run side by side), removed when the test
# passes and kept for a look when it fails. fail ends the test with a message
# and the logs in $work. A test that starts processes defines stop_processes,
# which runs first on every exit. install_scratch CMAKE BUILD_DIR installs the
# build into $work/prefix and sets $prefix to it.
use_scratch() {
    mkdir -p "$2"
    work=$(mktemp -d "$2/$1.XXXXXX")
    trap finish EXIT
}

finish() {
    local status=$?
    if declare -F stop_processes >/dev/null; then stop_processes; fi
    if [ $status -eq 0 ]; then rm -rf "$work"; else echo "left for a look: $work"; fi
}

install_scratch() {
    prefix=$work/prefix
    "$1" --install "$2" --prefix "$prefix" >"$work/install.log" 2>&1 ||
        fail "cmake --install failed"
}

# shellcheck source=scripts/poll.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/poll.sh"

fail() {
    echo "FAIL: $*" >&2
    local log
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $log"; cat "$log"; }
    done
    exit 1
}
