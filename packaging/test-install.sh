#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what lands there: the
# file list, the desktop entry, the AppStream data and its release against the
# project's version and the changelog, the icons and the binary.
# Usage: test-install.sh CMAKE BUILD_DIR SCRATCH_DIR FILE_LIST APP_ID VERSION
set -euo pipefail
cmake=$1 build=$2 scratch=$3 file_list=$4 app_id=$5 version=$6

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
# AppStream 1.0 warns that the metadata names no homepage (url-homepage-missing)
# and fails validation on any warning. Velarin has no homepage, and an invented
# address would be worse than the warning, so that one tag is lowered to a note.
# AppStream 0.16 does not know the tag and refuses to override it.
overrides=(--override=url-homepage-missing=info)
probe=$(appstreamcli validate --no-net "${overrides[@]}" "$metainfo" 2>&1) || true
[[ "$probe" != *"'url-homepage-missing' is not recognized"* ]] || overrides=()
# validate-tree also checks that the metainfo's launchable names an installed
# desktop entry.
appstreamcli validate --no-net "${overrides[@]}" "$metainfo" || fail "appstreamcli rejects $metainfo"
appstreamcli validate-tree --no-net "${overrides[@]}" "$prefix" || fail "appstreamcli rejects the installed tree"
# Under a zh_CN locale, AppStream 0.16 shows the texts tagged zh_CN and AppStream
# 1.0 those tagged zh-CN, so the metainfo has both, and they must say the same.
python3 - "$metainfo" <<'EOF' || fail "the metainfo's zh_CN and zh-CN texts differ, or there are none"
import sys
import xml.etree.ElementTree as ET

lang = "{http://www.w3.org/XML/1998/namespace}lang"
root = ET.parse(sys.argv[1]).getroot()
def texts(tag):
    return [(e.tag, "".join(e.itertext()).strip()) for e in root.iter() if e.get(lang) == tag]
sys.exit(0 if texts("zh_CN") and texts("zh_CN") == texts("zh-CN") else 1)
EOF

# What the launcher does: start the installed program, without a terminal, with
# its icon, matched to its window by the class Qt gives it (the program file's
# name; packaging_installed_program_starts reads it from the window), listed
# among the calculators.
key() { sed -n "s/^$1=//p" "$desktop"; }
expect_key() {
    [ "$(key "$1")" = "$2" ] || fail "the desktop entry says $1=$(key "$1"), expected $1=$2"
}
expect_key Type Application
expect_key Terminal false
expect_key Exec velarin
[ -x "$prefix/bin/$(key Exec)" ] || fail "Exec=$(key Exec) is no installed program"
expect_key Icon "$app_id"
expect_key StartupWMClass "$(key Exec)"
expect_key Categories 'Utility;Calculator;'
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $app_id.desktop"
grep -q "<binary>$(key Exec)</binary>" "$metainfo" || fail "the metainfo does not provide $(key Exec)"

# Software centres show the AppStream name and summary, menus the desktop
# entry's name and comment: the same in English and in Chinese.
python3 - "$metainfo" "$desktop" <<'EOF' || fail "the metainfo's names and summaries are not the desktop entry's"
import re
import sys
import xml.etree.ElementTree as ET

lang = "{http://www.w3.org/XML/1998/namespace}lang"
root = ET.parse(sys.argv[1]).getroot()
entry = dict(re.findall(r"^([^#=\s][^=]*)=(.*)$", open(sys.argv[2], encoding="utf-8").read(), re.M))
for tag, key in (("name", "Name"), ("summary", "Comment")):
    for language, suffix in ((None, ""), ("zh_CN", "[zh_CN]"), ("zh-CN", "[zh_CN]")):
        texts = [e.text for e in root.findall(tag) if e.get(lang) == language]
        if texts != [entry.get(key + suffix)]:
            print(f"<{tag}> {language or 'untranslated'}: {texts}, the desktop entry's "
                  f"{key}{suffix}: {entry.get(key + suffix)!r}")
            sys.exit(1)
EOF

# The newest AppStream release is this version, on the day of the changelog's
# latest entry, which is this version too.
zcat "$prefix/share/doc/velarin/changelog.gz" >"$work/changelog"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[ "$changelog_version" = "$version" ] ||
    fail "the changelog's latest entry is $changelog_version, the project's version $version"
changelog_day=$(date -u -d "$(dpkg-parsechangelog -l "$work/changelog" -S Date)" +%F)
release=$(python3 - "$metainfo" <<'EOF'
import sys
import xml.etree.ElementTree as ET

release = ET.parse(sys.argv[1]).getroot().find("releases/release")
print(release.get("version"), release.get("date"))
EOF
) || fail "the metainfo has no release"
[ "$release" = "$version $changelog_day" ] ||
    fail "the metainfo's newest release is \"$release\", expected version $version of $changelog_day"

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
