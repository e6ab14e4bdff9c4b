#!/usr/bin/env bash
# Builds the Debian package with CPack into a scratch folder and checks its
# files, its control fields and its changelog, then runs lintian on it.
# Usage: test-deb.sh CPACK BUILD_DIR SCRATCH_DIR FILE_LIST VERSION
set -euo pipefail
cpack=$1 build=$2 scratch=$3 file_list=$4 version=$5

# shellcheck source=packaging/scratch.sh
source "$(dirname "$0")/scratch.sh"
use_scratch deb "$scratch"

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    fail "cpack -G DEB failed"
debs=("$work"/out/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "cpack made no single .deb: ${debs[*]}"
fi
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "velarin_${version}_$arch.deb" ] || fail "unexpected file name $(basename "$deb")"

echo "Files in $(basename "$deb"):"
dpkg-deb -c "$deb" | awk '{ print $NF }' | grep -v '/$' | sed 's|^\./usr/||' | LC_ALL=C sort |
    tee "$work/actual"
grep -v '^#' "$file_list" | LC_ALL=C sort >"$work/expected"
diff -u "$work/expected" "$work/actual" || fail "the package does not hold the expected files"
dpkg-deb -c "$deb" | awk '{ print $NF }' | grep -v '^\./usr/' | grep -v '^\./$' &&
    fail "the package holds files outside /usr"

dpkg-deb -f "$deb" >"$work/control"
echo "Control fields:"
cat "$work/control"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = velarin ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), expected $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture), expected $arch"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" == "The Velarin developers <"*">" ]] || fail "Maintainer: $(field Maintainer)"
description=$(field Description)
[[ "$description" == *headlamps* ]] || fail "the description does not say what the program does"
[[ "$description" != *CPack* ]] || fail "the description is CMake's placeholder"

depends=$(field Depends)
# Split the list at its commas: each entry is one library or one set of alternatives.
mapfile -t entries < <(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ *$//')
has() {
    local entry
    for entry in "${entries[@]}"; do
        [[ "$entry" =~ $1 ]] && return 0
    done
    return 1
}
# Debian 13 renamed the Qt libraries for its 64-bit time transition
# (libqt6core6t64); dpkg-shlibdeps names whichever the release has.
for library in 'libqt6core6(t64)?' 'libqt6gui6(t64)?' 'libqt6widgets6(t64)?' libc6 'libstdc\+\+6'; do
    has "^$library( \(|$)" || fail "Depends lacks $library: $depends"
done
has '^fonts-noto-cjk \| fonts-wqy-microhei$' || fail "Depends lacks the CJK font choice: $depends"
# Qt's own Chinese texts (the box's 确定, the fields' context menus); apt
# installs a recommended package by default.
[ "$(field Recommends)" = qt6-translations-l10n ] ||
    fail "Recommends is \"$(field Recommends)\", expected qt6-translations-l10n"

# The packaged program needs nothing but the system's libraries.
dpkg-deb -x "$deb" "$work/root"
readelf -d "$work/root/usr/bin/velarin" >"$work/dynamic"
! grep -E 'RPATH|RUNPATH' "$work/dynamic" || fail "the packaged program carries a library search path"
[[ "$(file -b "$work/root/usr/bin/velarin")" == *", stripped"* ]] || fail "the packaged program is not stripped"
readelf -S "$work/root/usr/bin/velarin" >"$work/sections"
! grep -qF ' .comment ' "$work/sections" || fail "the packaged program keeps its .comment section"

# The changelog's latest entry is this release, in Debian's format.
zcat "$work/root/usr/share/doc/velarin/changelog.gz" >"$work/changelog"
dpkg-parsechangelog -l "$work/changelog" >"$work/parsed" 2>"$work/parsechangelog.log" ||
    fail "dpkg-parsechangelog cannot read the changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] ||
    fail "the changelog's latest entry is $(dpkg-parsechangelog -l "$work/changelog" -S Version), not $version"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Source)" = velarin ] || fail "the changelog is not velarin's"

# Lintian's errors and warnings fail the test; its informational tags are shown.
# Lintian runs appstreamcli validate-tree and warns with
# appstream-metadata-validation-failed on any problem it reports. AppStream 1.0
# reports url-homepage-missing, and Velarin has no homepage (packaging_install
# explains), so that lintian tag is let through when the homepage is the only
# problem in the package's tree, and only then.
lintian_options=(--display-info --fail-on 'error,warning')
if ! appstreamcli validate-tree --no-net "$work/root" >"$work/appstream.log" 2>&1; then
    problems=$(grep -E '^[EW]: ' "$work/appstream.log" | grep -v -E ': url-homepage-missing$') || true
    [ -z "$problems" ] || fail "appstreamcli validate-tree finds problems in the package: $problems"
    lintian_options+=(--suppress-tags appstream-metadata-validation-failed)
fi
echo "Lintian:"
lintian "${lintian_options[@]}" "$deb" 2>"$work/lintian-stderr.log" | tee "$work/lintian.log" ||
    fail "lintian finds errors or warnings in $(basename "$deb")"

echo "PASS: the Debian package holds the program and says what it needs, and lintian passes it"
