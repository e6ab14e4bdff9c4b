#!/usr/bin/env bash
# Builds Velarin's Debian package from the tree as it stands, installing what it
# needs on Debian 12 or 13: a build of its own in build-package, whatever other
# builds left elsewhere (scripts/run.sh builds the program alone in build), then
# CPack. Prints the package's path; install it with
#   sudo apt install ./build-package/velarin_VERSION_ARCH.deb
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
install_missing "${build_packages[@]}" "${package_packages[@]}"

# The packaged program is built as the test command builds it, without the
# tests (CMakePresets.json, preset package).
cmake --preset package
cmake --build --preset package
rm -f build-package/velarin_*.deb
(cd build-package && cpack -G DEB)
debs=(build-package/velarin_*.deb)
echo "The Debian package: ${debs[0]}"
