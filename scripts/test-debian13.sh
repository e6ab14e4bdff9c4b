#!/usr/bin/env bash
# Runs the test command (scripts/test.sh) once more on Debian 13 (trixie): in a
# fresh Debian 13 root with a clone of this repository's committed HEAD
# (scripts/in-debian13.sh --clone), as root there with CI=true; the root is
# removed afterwards, also when the tests fail. Its exit status is the tests'.
#
#   KEEP_ROOT=1 scripts/test-debian13.sh   the root is left in place for a look
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
CI=true scripts/in-debian13.sh --clone scripts/test.sh
echo "Debian 13: the test command passed in $((SECONDS - start)) s"
