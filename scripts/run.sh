#!/usr/bin/env bash
# Builds Velarin and starts it, installing what it needs on Debian 12 or 13.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
install_missing "${build_packages[@]}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The program, and the gzipped pages that installing it from this build needs.
cmake --build build --target velarin velarin_compressed_docs
exec build/app/velarin "$@"
