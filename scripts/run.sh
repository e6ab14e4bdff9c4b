#!/usr/bin/env bash
# Builds Velarin and starts it, installing what it needs on Debian 12 or 13.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
install_missing "${build_packages[@]}"

# The program, and the gzipped pages that installing it from this build needs
# (CMakePresets.json, preset run: the folder of test.sh's build, its warnings
# left as they were configured).
cmake --preset run
cmake --build --preset run
exec build/app/velarin "$@"
