#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what lands there: the
# file list, the desktop entry, the AppStream data, the icons and the binary.
# Usage: test-install.sh CMAKE BUILD_DIR SCRATCH_DIR FILE_LIST APP_ID
set -euo pipefail
cmake=$1 build=$2 scratch=$3 file_list=$4 app_id=$5

# shellcheck source=packaging/scratch.sh
source "$(dirname "$0")/scratch.sh"
use_scratch install "$scratch"

install_scratch "$cmake" "$build"

echo "Installed files:"
(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) | tee "$work/actual"
grep -v '^#' "$file_list" | LC_ALL=C sort >"$work/expected"
diff -u "$work/expected" "$work/actual" || fail "the installed files are not the expected ones"

desktop=$prefix/share/applications/$app_id.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml

desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
# validate-tree also checks that the metainfo's launchable names an installed
# desktop entry.
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli rejects the installed tree"

key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Icon)" = "$app_id" ] || fail "Icon=$(key Icon), expected $app_id"
[ "$(key Exec)" = velarin ] || fail "Exec=$(key Exec), expected velarin"
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $app_id.desktop"

for size in 16 32 48 64 128; do
    icon=$prefix/share/icons/hicolor/${size}x$size/apps/$app_id.png
    [[ "$(file -b "$icon")" == "PNG image data, $size x $size,"* ]] ||
        fail "$icon is not a $size px PNG: $(file -b "$icon")"
done
svg=$prefix/share/icons/hicolor/scalable/apps/$app_id.svg
[[ "$(file -b "$svg")" == *SVG* ]] || fail "$svg is not an SVG image: $(file -b "$svg")"

binary=$prefix/bin/velarin
[ -x "$binary" ] || fail "$binary is not executable"
[[ "$(file -b "$binary")" == ELF* ]] || fail "$binary is not an ELF program"
readelf -d "$binary" >"$work/dynamic"
! grep -E 'RPATH|RUNPATH' "$work/dynamic" || fail "$binary carries a library search path"

echo "PASS: the installed files are complete and valid"
