#!/usr/bin/env bash
# Reads Velarin's window under Wine over UI Automation, what Narrator and NVDA
# use on Windows, and drives it by keyboard as a user does:
#
#   tests/windows/check-uia.sh PROGRAM_DIR UIA_TREE_EXE
#
# PROGRAM_DIR holds velarin.exe with its DLLs; UIA_TREE_EXE is
# tests/windows/uia_tree.c built with Debian 13's mingw-w64 12, whose own
# headers and libuuid have IUIAutomation (Debian 12's mingw-w64 10 lacks it,
# and its Wine 8 has no UI Automation class):
#
#   x86_64-w64-mingw32-gcc -std=c11 -O2 -Wall -Wextra -municode \
#       -o uia_tree.exe tests/windows/uia_tree.c -lole32 -loleaut32 -luuid
#
# DISPLAY, WINEPREFIX and the WINE* variables are set by the caller, and a
# window manager runs on the display. The check starts velarin.exe, waits for
# its window, compares its tree with uia-tree-before.txt, types 1520, Tab, 80,
# Tab, Return, compares the tree with uia-tree-after.txt and closes the window
# with Alt+F4. Under Wine 10 an edit's value does not come over UI Automation,
# so each field's digits are shown to have arrived through the clipboard
# (Ctrl+A, Ctrl+C, read with xclip), each Tab by the keyboard focus moving on
# in the tree, and the press by the results. Every wait is a poll with a limit.
# A mismatch prints a diff (expected, then seen) and exits 1; the dumps and the
# program's output are then kept in the folder named.
set -euo pipefail

say() { echo "check-uia.sh: $*"; }
complain() { echo "check-uia.sh: $*" >&2; }

if [ $# -ne 2 ] || [ ! -f "$1/velarin.exe" ] || [ ! -f "$2" ]; then
    complain "usage: check-uia.sh PROGRAM_DIR UIA_TREE_EXE (PROGRAM_DIR with velarin.exe in it)"
    exit 2
fi
for tool in wine xdotool xclip timeout diff; do
    if ! command -v "$tool" >/dev/null; then
        complain "needs $tool, which is not on the PATH"
        exit 2
    fi
done
program_dir=$(cd "$1" && pwd)
uia_tree=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
here=$(cd "$(dirname "$0")" && pwd)
title='Velarin V1.1'

work=$(mktemp -d "${TMPDIR:-/tmp}/check-uia.XXXXXX")
velarin_pid=''
passed=0
finish() {
    if [ -n "$velarin_pid" ] && kill -0 "$velarin_pid" 2>/dev/null; then
        kill "$velarin_pid" 2>/dev/null || true
        wait "$velarin_pid" 2>/dev/null || true
    fi
    if [ "$passed" = 1 ]; then
        rm -rf "$work"
    else
        complain "the dumps and the program's output are in $work"
    fi
}
trap finish EXIT

# The waits are poll_within SECONDS COMMAND (scripts/poll.sh), by the clock,
# since a dump of the tree takes seconds itself.
# shellcheck source=scripts/poll.sh
source "$here/../../scripts/poll.sh"

running() { kill -0 "$velarin_pid" 2>/dev/null; }

# dump FILE: the window's tree as uia_tree.exe prints it, which takes some 3 s
# under Wine 10 (the walk from element to element does). Debian 13's Wine 10
# aborts as it starts ("free(): invalid pointer") when TMPDIR is set, whatever
# its value, so Wine runs without it, here and for velarin.exe.
dump() { env -u TMPDIR timeout 30 wine "$uia_tree" "$title" >"$1" 2>"$1.stderr"; }

# shows FILE EXPECTED: the tree is that of EXPECTED (the last dump in FILE).
shows() { dump "$1" && cmp -s "$2" "$1"; }

# focus_on FILE TYPE NAME: the element TYPE "NAME" has the keyboard focus.
focus_on() { dump "$1" && grep -qE "^ *$2 \"$3\".* \\[focus\\]( |\$)" "$1"; }

# clipboard_is TEXT: the X clipboard holds TEXT, which Wine puts there from
# the Windows clipboard.
clipboard_is() { [ "$(timeout 5 xclip -selection clipboard -o 2>/dev/null)" = "$1" ]; }

# mismatch WHAT EXPECTED SEEN: says so with a diff, and exits 1.
mismatch() {
    complain "$1; expected ($2) against seen ($3):"
    diff -u --label expected --label seen "$2" "$3" | sed 's/^/check-uia.sh: /' >&2 || true
    [ -s "$3.stderr" ] && sed 's/^/check-uia.sh: uia_tree.exe: /' "$3.stderr" >&2
    exit 1
}

# type_field DIGITS: types DIGITS into the field that has the focus and
# shows, by copying the field's text, that they arrived.
type_field() {
    printf '' | xclip -selection clipboard
    xdotool type --delay 100 "$1"
    xdotool key ctrl+a ctrl+c
    if ! poll_within 10 clipboard_is "$1"; then
        complain "the field did not take $1 within 10 s: copied from it was '$(xclip -selection clipboard -o 2>/dev/null || true)'"
        exit 1
    fi
}

# tab_to TYPE NAME: presses Tab and waits for the focus to reach TYPE "NAME".
tab_to() {
    xdotool key Tab
    if ! poll_within 10 focus_on "$work/focus.txt" "$1" "$2"; then
        complain "after Tab the focus did not reach $1 \"$2\" within 10 s; the tree seen last:"
        sed 's/^/check-uia.sh:   /' "$work/focus.txt" >&2
        exit 1
    fi
}

started=${EPOCHREALTIME/./}
(cd "$program_dir" && LANG=zh_CN.UTF-8 exec env -u TMPDIR timeout 300 wine velarin.exe >"$work/velarin.log" 2>&1) &
velarin_pid=$!

window=''
find_window() {
    window=$(xdotool search --onlyvisible --name "^${title//./\\.}\$" 2>/dev/null | head -n1) || true
    [ -n "$window" ] || ! running
}
if ! poll_within 60 find_window || [ -z "$window" ]; then
    complain "velarin.exe showed no window titled '$title' within 60 s (or ended); its output:"
    sed 's/^/check-uia.sh:   /' "$work/velarin.log" >&2
    exit 1
fi
active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]; }
if ! poll_within 10 active; then
    complain "the window is not the active one within 10 s, so keys would not reach it"
    exit 1
fi

# Qt builds its accessible tree on the first request, so the first dumps may
# still lack elements.
if ! poll_within 30 shows "$work/before.txt" "$here/uia-tree-before.txt"; then
    mismatch "the tree before any key is not the expected one within 30 s" \
        "$here/uia-tree-before.txt" "$work/before.txt"
fi
say "the window's tree before any key: as expected ($(wc -l <"$work/before.txt") elements)"

type_field 1520
tab_to Edit 车灯离地高度
type_field 80
tab_to Button 计算结果
say "the fields took 1520 and 80 (copied back from them), Tab reached 车灯离地高度 and 计算结果"
xdotool key Return
if ! poll_within 10 shows "$work/after.txt" "$here/uia-tree-after.txt"; then
    mismatch "after Return the tree is not the expected one within 10 s" \
        "$here/uia-tree-after.txt" "$work/after.txt"
fi
results=$(grep -E '^ *Text "[^"]*厘米"' "$work/after.txt" | sed -E 's/^ *Text "([^"]*)".*/\1/' | paste -sd/ -)
say "after Return the tree is as expected, the results read $results"

xdotool key alt+F4
if ! poll_within 30 gone "$velarin_pid"; then
    complain "velarin.exe did not end within 30 s of Alt+F4"
    exit 1
fi
status=0
wait "$velarin_pid" || status=$?
velarin_pid=''
if [ "$status" -ne 0 ]; then
    complain "velarin.exe ended with exit status $status after Alt+F4; its output:"
    sed 's/^/check-uia.sh:   /' "$work/velarin.log" >&2
    exit 1
fi
passed=1
say "passed in $(((${EPOCHREALTIME/./} - started) / 1000)) ms"
