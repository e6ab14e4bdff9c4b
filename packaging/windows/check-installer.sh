#!/usr/bin/env bash
# Checks the Windows installer under Wine, as a user meets it:
#
#   packaging/windows/check-installer.sh INSTALLER STAGE [WORK]
#
# INSTALLER  the installer (velarin-VERSION-windows-x64-setup.exe)
# STAGE      the folder of the files it installs (the zip's files)
# WORK       the folder of its Wine prefix and logs, emptied first; without
#            it VELARIN_INSTALLER_WORK, else a new folder under /tmp
#
# It runs with the environment it is given: DISPLAY (an X server, running),
# WINEARCH=win64, WINEDEBUG and WINEDLLOVERRIDES, which should hold
# winemenubuilder.exe=d so that Wine adds nothing to the Linux menu of HOME
# (checked below). In a fresh Wine prefix it checks:
#  - the resources: the installer's version (its own numbers, the program's
#    name, company and copyright as velarin.exe has them), velarin.exe's one
#    manifest and its icon IDI_ICON1;
#  - a first silent install while velarin.exe runs (from a copy of the zip):
#    it ends with exit code 2 and installs nothing;
#  - a silent install into a folder with a space (/S /D=...), which holds the
#    stage's files and uninstall.exe, byte for byte, with both Start-menu
#    entries and the uninstall entry (InstallLocation, EstimatedSize);
#  - a second silent install, without /D=, into the same folder;
#  - a silent install and a silent uninstall while velarin.exe runs from that
#    folder: both end with exit code 2 and change no file;
#  - the silent uninstall: no file, folder, Start-menu entry or uninstall
#    entry left, and nothing of Velarin added to the Linux menu;
#  - an install into a folder with a file of the user's, which the uninstaller
#    leaves there with its folder.
# NSIS takes /D= only at the command line's end and unquoted, so the
# installer runs through cmd /c, which hands its command line over as it is
# (wine itself would put the argument with the space in quotes, and NSIS
# ignore it).
# Every wait has a limit; a failed check says what it found and exits 1.
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: check-installer.sh INSTALLER STAGE [WORK]" >&2
    exit 2
fi
installer=$(realpath "$1")
stage=$(realpath "$2")
# shellcheck source=scripts/poll.sh
source "$(dirname "$0")/../../scripts/poll.sh"

fail() {
    echo "check-installer.sh: $*" >&2
    exit 1
}
say() {
    echo "check-installer.sh: $*"
}
# wait_for_wine WHAT: until the prefix's processes have ended, at most 300 s.
wait_for_wine() {
    timeout 300 wineserver -w || fail "Wine's processes did not end within 300 s $1"
}
[ -f "$installer" ] || fail "no installer $1"
[ -f "$stage/velarin.exe" ] || fail "$2 holds no velarin.exe"
[ -n "${DISPLAY:-}" ] || fail "DISPLAY is not set; it needs a running X server"
for tool in wine wineserver xdotool python3; do
    command -v "$tool" >/dev/null || fail "$tool is missing"
done

work=${3:-${VELARIN_INSTALLER_WORK:-}}
if [ -z "$work" ]; then
    work=$(mktemp -d /tmp/check-installer.XXXXXX)
else
    rm -rf "$work"
    mkdir -p "$work"
fi
work=$(realpath "$work")
export WINEPREFIX=$work/prefix
drive_c=$WINEPREFIX/drive_c
velarin_pid=''
# Ends what it started in its prefix, also when a check failed.
cleanup() {
    if [ -n "$velarin_pid" ]; then
        kill "$velarin_pid" 2>/dev/null || true
        wait "$velarin_pid" 2>/dev/null || true
    fi
    [ -d "$WINEPREFIX" ] && { timeout 60 wineserver -k 2>/dev/null || true; }
}
trap cleanup EXIT

# A reader of Windows programs' resources (the PE resource table):
#   resources FILE       TYPE NAME SIZE for each resource, in the table's order
#   manifest FILE        the facts of each manifest (RT_MANIFEST) in FILE
#   version FILE         KEY=VALUE of its version resource, #FileVersion and
#                        #ProductVersion its numbers
#   icon-sizes FILE NAME the sizes of icon group NAME
#   names FILE TEXT      succeeds when FILE holds TEXT (as UTF-16 or ASCII):
#                        a shortcut's target, its folder
pe_reader=$(
    cat <<'PYTHON'
import struct, sys
import xml.etree.ElementTree as ET

def resources(path):
    data = open(path, 'rb').read()
    pe = struct.unpack_from('<I', data, 0x3c)[0]
    if data[pe:pe + 4] != b'PE\0\0':
        sys.exit('%s is not a PE file' % path)
    sections, optional_size = struct.unpack_from('<H12xH', data, pe + 6)
    optional = pe + 24
    pe32plus = struct.unpack_from('<H', data, optional)[0] == 0x20b
    table_rva = struct.unpack_from('<I', data, optional + (112 if pe32plus else 96) + 2 * 8)[0]
    mapped = []
    for i in range(sections):
        header = optional + optional_size + 40 * i
        virtual_size, address, raw_size, raw = struct.unpack_from('<IIII', data, header + 8)
        mapped.append((address, max(virtual_size, raw_size), raw))
    def offset(rva):
        for address, size, raw in mapped:
            if address <= rva < address + size:
                return rva - address + raw
        sys.exit('%s: address %#x is in no section' % (path, rva))
    if table_rva == 0:
        return []
    base = offset(table_rva)
    found = []
    def name(entry):
        if entry & 0x80000000:
            at = base + (entry & 0x7fffffff)
            length = struct.unpack_from('<H', data, at)[0]
            return data[at + 2:at + 2 + 2 * length].decode('utf-16-le')
        return entry
    def walk(at, path):
        named, numbered = struct.unpack_from('<HH', data, at + 12)
        for i in range(named + numbered):
            entry, target = struct.unpack_from('<II', data, at + 16 + 8 * i)
            if target & 0x80000000:
                walk(base + (target & 0x7fffffff), path + [name(entry)])
            else:
                rva, size = struct.unpack_from('<II', data, base + target)
                found.append((path[0], path[1], data[offset(rva):offset(rva) + size]))
    walk(base, [])
    return found

TYPES = {3: 'ICON', 14: 'GROUP_ICON', 16: 'VERSION', 24: 'MANIFEST'}

def manifest_facts(text):
    root = ET.fromstring(text)
    facts = []
    for element in root.iter():
        tag = element.tag.split('}')[-1]
        if tag == 'supportedOS':
            facts.append('supportedOS ' + element.get('Id'))
        elif tag == 'dependentAssembly':
            for identity in element:
                facts.append('dependency %s %s' % (identity.get('name'), identity.get('version')))
        elif tag in ('dpiAware', 'dpiAwareness'):
            facts.append('%s %s' % (tag, element.text.strip()))
        elif tag == 'requestedExecutionLevel':
            facts.append('requestedExecutionLevel ' + element.get('level'))
    return facts

def version_strings(data):
    found = {}
    def block(at):
        length, value_length, kind = struct.unpack_from('<HHH', data, at)
        end = at + 6
        while data[end:end + 2] != b'\0\0':
            end += 2
        key = data[at + 6:end].decode('utf-16-le')
        value = (end + 2 + 3) & ~3
        value_bytes = value_length * 2 if kind == 1 else value_length
        if key == 'VS_VERSION_INFO':
            numbers = struct.unpack_from('<13I', data, value)
            for label, high, low in (('#FileVersion', numbers[2], numbers[3]),
                                     ('#ProductVersion', numbers[4], numbers[5])):
                found[label] = '%d.%d.%d.%d' % (high >> 16, high & 0xffff, low >> 16, low & 0xffff)
        elif kind == 1 and value_length:
            found[key] = data[value:value + value_bytes].decode('utf-16-le').rstrip('\0')
        child = (value + value_bytes + 3) & ~3
        while child < at + length:
            child = (block(child) + 3) & ~3
        return at + length
    block(0)
    return found

command, path = sys.argv[1], sys.argv[2]
if command == 'names':
    data = open(path, 'rb').read()
    text = sys.argv[3]
    sys.exit(0 if text.encode('utf-16-le') in data or text.encode('ascii', 'replace') in data else 1)
table = resources(path)
if command == 'resources':
    for kind, name, data in table:
        print(TYPES.get(kind, kind), name, len(data))
elif command == 'manifest':
    for kind, name, data in table:
        if kind == 24:
            print('manifest', name)
            for fact in manifest_facts(data.decode('utf-8')):
                print(fact)
elif command == 'version':
    for kind, name, data in table:
        if kind == 16:
            for key, value in version_strings(data).items():
                print('%s=%s' % (key, value))
elif command == 'icon-sizes':
    for kind, name, data in table:
        if kind == 14 and str(name) == sys.argv[3]:
            count = struct.unpack_from('<H', data, 4)[0]
            print(' '.join(str(data[6 + 14 * i] or 256) for i in range(count)))
PYTHON
)
pe() { python3 -c "$pe_reader" "$@"; }

# --- The resources -----------------------------------------------------------
program=$stage/velarin.exe
version_of() { pe version "$1" | sed -n "s/^$2=//p"; }
version=$(version_of "$program" ProductVersion)
[ -n "$version" ] || fail "velarin.exe has no ProductVersion in its version resource"
setup_versions=$(pe version "$installer")
[ -n "$setup_versions" ] || fail "the installer has no version resource"
numbers=$(echo "$version.0.0.0" | cut -d. -f1-4)
for key in ProductName CompanyName LegalCopyright FileVersion ProductVersion '#FileVersion' '#ProductVersion' \
    FileDescription; do
    value=$(sed -n "s/^$key=//p" <<<"$setup_versions")
    case $key in
    FileVersion | ProductVersion) expected=$version ;;
    '#'*) expected=$numbers ;;
    FileDescription) expected=$(version_of "$program" FileDescription)' 安装程序' ;;
    *) expected=$(version_of "$program" "$key") ;;
    esac
    [ "$value" = "$expected" ] || fail "the installer's version resource has $key '$value', not '$expected'"
done
say "the installer's version resource: $(tr '\n' ';' <<<"$setup_versions" | sed 's/;$//; s/;/; /g')"

manifests=$(pe manifest "$program")
count=$(grep -c '^manifest ' <<<"$manifests" || true)
[ "$count" -eq 1 ] || fail "velarin.exe has $count manifests (resources of type 24), not one"
for fact in 'manifest 1' 'supportedOS {8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' \
    'dependency Microsoft.Windows.Common-Controls 6.0.0.0' 'dpiAware true/pm' 'dpiAwareness PerMonitorV2' \
    'requestedExecutionLevel asInvoker'; do
    grep -qFx "$fact" <<<"$manifests" || fail "velarin.exe's manifest lacks '$fact'; it has: $(tr '\n' ';' <<<"$manifests")"
done
say "velarin.exe's one manifest (id 1): $(sed 1d <<<"$manifests" | tr '\n' ';' | sed 's/;$//; s/;/; /g')"
# Explorer shows a program's first icon group: named groups come before
# numbered ones in the table, so IDI_ICON1 must be the first.
groups=$(pe resources "$program" | sed -n 's/^GROUP_ICON \([^ ]*\) .*/\1/p')
[ "$(head -n1 <<<"$groups")" = IDI_ICON1 ] ||
    fail "velarin.exe's first icon group is not IDI_ICON1; its groups: $(tr '\n' ' ' <<<"$groups")"
say "velarin.exe's icon groups: $(tr '\n' ' ' <<<"$groups" | sed 's/ $//'); IDI_ICON1, the first, has" \
    "$(pe icon-sizes "$program" IDI_ICON1) px"

# --- Under Wine --------------------------------------------------------------
# The Linux menu of HOME, where Wine's winemenubuilder would put the
# Start-menu entries: what of Velarin is newer than this mark was added here.
menu_mark=$work/menu-mark
touch "$menu_mark"
menu_folders=("$HOME/.local/share/applications/wine" "$HOME/.config/menus/applications-merged"
    "$HOME/.local/share/desktop-directories" "$HOME/.local/share/icons/hicolor")
linux_menu_entries() {
    local folder
    for folder in "${menu_folders[@]}"; do
        [ -d "$folder" ] && find "$folder" -ipath '*velarin*' "$@"
    done
    return 0
}
older=$(linux_menu_entries ! -newer "$menu_mark")
[ -z "$older" ] || say "note: the Linux menu of $HOME already held entries of Velarin, from before this check:" \
    "$(tr '\n' ' ' <<<"$older")"
check_linux_menu() {
    local added
    added=$(linux_menu_entries -newer "$menu_mark")
    [ -z "$added" ] || fail "$1 Wine added to the Linux menu of $HOME (is winemenubuilder.exe=d in WINEDLLOVERRIDES?):" \
        "$(tr '\n' ' ' <<<"$added")"
}

timeout 300 wine wineboot --init >"$work/wineboot.log" 2>&1 || fail "wineboot failed; its log: $work/wineboot.log"
wait_for_wine "after wineboot"
mkdir -p "$drive_c/check"
cp "$installer" "$drive_c/check/velarin-setup.exe"
folder='C:\Apps\Velarin 2'
installed="$drive_c/Apps/Velarin 2"
start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Velarin"
program_entry="$start_menu/Velarin 车灯对光.lnk"
manual_entry="$start_menu/使用说明.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velarin'

# run_setup ARGUMENTS: the installer with that command line, through cmd /c;
# sets status to its exit code (124: it did not end within 300 s).
run_setup() {
    status=0
    (cd "$drive_c/check" && timeout 300 wine cmd /c "velarin-setup.exe $1") >>"$work/wine.log" 2>&1 || status=$?
}
# The exit code of an installer or uninstaller that stopped before changing
# anything. A run cut off by its time limit gives 124 (a box that waited for
# an answer in a silent run, say).
aborted=2
# reg_value NAME: the uninstall entry's value NAME, empty when there is none.
reg_value() {
    timeout 60 wine reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' |
        sed -nE "s/^ +$1 +REG_[A-Z_]+ +//p" || true
}
key_exists() { timeout 60 wine reg query "$uninstall_key" >/dev/null 2>&1; }
file_list() { (cd "$1" && find . -type f | LC_ALL=C sort); }
# The installed folder's state: each file's path, size, time and contents.
snapshot() {
    (cd "$installed" && find . -type f -printf '%p %s %T@ ' -exec sha256sum {} \; | LC_ALL=C sort)
}
expected_files=$( (file_list "$stage" && echo ./uninstall.exe) | LC_ALL=C sort)

# check_installed WHAT: the folder holds the stage's files and uninstall.exe,
# the Start-menu entries name their targets, the uninstall entry its folder
# and the folder's size.
check_installed() {
    local what=$1 files size bytes kb
    [ -d "$installed" ] || fail "$what: no $folder"
    files=$(file_list "$installed")
    if [ "$files" != "$expected_files" ]; then
        diff <(echo "$expected_files") <(echo "$files") >&2 || true
        fail "$what: $folder does not hold the stage's files and uninstall.exe (< expected, > there)"
    fi
    diff -rq --exclude=uninstall.exe "$stage" "$installed" >&2 || fail "$what: files in $folder differ from the stage's"
    [ -f "$program_entry" ] || fail "$what: no Start-menu entry $program_entry"
    [ -f "$manual_entry" ] || fail "$what: no Start-menu entry $manual_entry"
    pe names "$program_entry" "$folder\\velarin.exe" || fail "$what: $program_entry does not start $folder\\velarin.exe"
    pe names "$manual_entry" "$folder\\manual\\velarin.zh_CN.html" ||
        fail "$what: $manual_entry does not open $folder\\manual\\velarin.zh_CN.html"
    key_exists || fail "$what: no uninstall entry $uninstall_key"
    [ "$(reg_value InstallLocation)" = "$folder" ] ||
        fail "$what: the uninstall entry's InstallLocation is '$(reg_value InstallLocation)', not '$folder'"
    size=$(reg_value EstimatedSize)
    bytes=$(find "$installed" -type f -printf '%s\n' | awk '{ sum += $1 } END { print sum }')
    kb=$((bytes / 1024))
    if [ -z "$size" ] || [ $((size)) -ne "$kb" ]; then
        fail "$what: the uninstall entry's EstimatedSize is '$size', not $kb (KB of the folder's $bytes bytes)"
    fi
    installed_size=$((size))
}

# start_velarin FOLDER: velarin.exe from FOLDER, until its window shows
# (window, its X id); stop_velarin closes it as a user does (WM_CLOSE to its
# window) and waits for its end, with exit code 0.
start_velarin() {
    (cd "$1" && exec timeout 300 wine velarin.exe) >>"$work/velarin.log" 2>&1 &
    velarin_pid=$!
    local title="Velarin V$version"
    window=$(timeout 60 xdotool search --sync --onlyvisible --name "^${title//./\\.}\$" 2>/dev/null | head -n1) || true
    [ -n "$window" ] || fail "velarin.exe, started from $1, showed no window '$title' within 60 s"
}
stop_velarin() {
    local status=0
    timeout 60 wine taskkill /im velarin.exe >>"$work/wine.log" 2>&1 || fail "taskkill could not close velarin.exe"
    poll_until 300 gone "$velarin_pid" || fail "velarin.exe did not end within 30 s of being closed"
    wait "$velarin_pid" || status=$?
    velarin_pid=''
    [ "$status" -eq 0 ] || fail "velarin.exe, closed, ended with exit code $status"
    wait_for_wine "after velarin.exe"
}

# While velarin.exe runs (here from an unpacked copy of the zip), the first
# install ends with a non-zero exit code and installs nothing.
cp -r "$stage" "$drive_c/check/zip"
start_velarin "$drive_c/check/zip"
run_setup "/S /D=$folder"
setup_status=$status
[ "$setup_status" -eq "$aborted" ] ||
    fail "a silent install while Velarin runs (from a copy of the zip) ended with exit code $setup_status, not $aborted"
if [ -e "$installed" ] || [ -e "$start_menu" ] || key_exists; then
    fail "a silent install while Velarin runs (from a copy of the zip) installed files or entries"
fi
stop_velarin
say "with velarin.exe running from a copy of the zip (window $window): the silent install ended with exit code" \
    "$setup_status and installed nothing; closed, velarin.exe ended with 0"

# A silent install into a folder with a space in its name.
run_setup "/S /D=$folder"
[ "$status" -eq 0 ] || fail "the silent install into $folder ended with exit code $status"
wait_for_wine "after the silent install"
check_installed "the silent install into $folder"
check_linux_menu "installing,"
say "silent install (/S /D=$folder): exit code 0; the stage's $(file_list "$stage" | wc -l) files there and uninstall.exe;" \
    "both Start-menu entries; InstallLocation $(reg_value InstallLocation), EstimatedSize $installed_size KB"

# Again, without /D=: the installed Velarin's folder. A file removed from it
# comes back, and nothing goes to the default folder.
rm "$installed/qt.conf"
run_setup /S
[ "$status" -eq 0 ] || fail "the second silent install ended with exit code $status"
wait_for_wine "after the second silent install"
[ ! -e "$drive_c/Program Files/Velarin" ] ||
    fail "the second silent install, without /D=, went to C:\\Program Files\\Velarin, not to $folder"
[ -f "$installed/qt.conf" ] || fail "the second silent install, without /D=, did not install into $folder"
check_installed "the second silent install"
say "second silent install (/S): exit code 0, into $folder again; no C:\\Program Files\\Velarin"

# While velarin.exe runs from the folder, the installer and the uninstaller
# change nothing there and end with a non-zero exit code.
start_velarin "$installed"
before=$(snapshot)
run_setup /S
setup_status=$status
[ "$setup_status" -eq "$aborted" ] ||
    fail "a silent install while Velarin runs ended with exit code $setup_status, not $aborted"
[ "$(snapshot)" = "$before" ] || fail "a silent install while Velarin runs changed files in $folder"
# In its folder (_?=) the uninstaller runs itself and returns its exit code.
uninstall_status=0
(cd "$installed" && timeout 300 wine cmd /c "uninstall.exe /S _?=$folder") >>"$work/wine.log" 2>&1 ||
    uninstall_status=$?
[ "$uninstall_status" -eq "$aborted" ] ||
    fail "a silent uninstall while Velarin runs ended with exit code $uninstall_status, not $aborted"
[ "$(snapshot)" = "$before" ] || fail "a silent uninstall while Velarin runs changed files in $folder"
if [ ! -f "$program_entry" ] || [ ! -f "$manual_entry" ] || ! key_exists; then
    fail "with Velarin running, the Start-menu entries or the uninstall entry went"
fi
stop_velarin
say "with velarin.exe running (window $window): the silent install ended with exit code $setup_status," \
    "the silent uninstall with $uninstall_status, and no file changed; closed, velarin.exe ended with 0"

# The silent uninstall, as the uninstall entry's QuietUninstallString runs it:
# uninstall.exe copies itself away and returns, so the wait is for the prefix's
# processes to end.
(cd "$installed" && timeout 300 wine uninstall.exe /S) >>"$work/wine.log" 2>&1 ||
    fail "the silent uninstall could not start"
wait_for_wine "after the silent uninstall"
if [ -e "$installed" ]; then
    fail "the silent uninstall left $folder with: $(cd "$installed" && find . -mindepth 1 | tr '\n' ' ')"
fi
if [ -e "$start_menu" ]; then
    fail "the silent uninstall left in the Start menu: $(find "$start_menu" | tr '\n' ' ')"
fi
! key_exists || fail "the silent uninstall left the uninstall entry $uninstall_key"
check_linux_menu "after the uninstall,"
say "silent uninstall: $folder, the Start-menu entries and the uninstall entry gone;" \
    "nothing of Velarin added to the Linux menu of $HOME"

# A folder that holds a file of the user's keeps it, and the folder stays.
mkdir -p "$installed"
echo 'a file of the user' >"$installed/notes.txt"
run_setup "/S /D=$folder"
[ "$status" -eq 0 ] || fail "the silent install into $folder with a file of the user ended with exit code $status"
wait_for_wine "after the silent install"
(cd "$installed" && timeout 300 wine uninstall.exe /S) >>"$work/wine.log" 2>&1 ||
    fail "the silent uninstall could not start"
wait_for_wine "after the silent uninstall"
[ -d "$installed" ] || fail "with a file of the user in $folder, the uninstall removed the folder and the file"
left=$(file_list "$installed")
if [ "$left" != ./notes.txt ] || [ -n "$(find "$installed" -mindepth 1 -type d)" ]; then
    fail "with a file of the user in $folder, the uninstall left there: $(cd "$installed" && find . -mindepth 1 | tr '\n' ' ')"
fi
say "a file of the user in $folder: the uninstall removed Velarin's files and kept it and the folder"
say "all checks passed"
