#!/usr/bin/env bash
# Runs the test command (scripts/test.sh) once more on Debian 13 (trixie): it
# makes a fresh Debian 13 root with debootstrap from Debian's packages, clones
# this repository's committed HEAD into it, runs scripts/test.sh there as root
# with CI=true, and then ends every process left in the root, unmounts it and
# removes it, also when the tests fail or the script is interrupted. Its exit
# status is the tests'. Needs root (or sudo) and debootstrap, which it installs.
#
#   scripts/test-debian13.sh               the root goes under ${TMPDIR:-/tmp}
#   KEEP_ROOT=1 scripts/test-debian13.sh   the root is left in place for a look
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=KEEP_ROOT,TMPDIR "$0" "$@"
fi
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
install_missing debootstrap

repository=$(pwd)
root=$(mktemp -d "${TMPDIR:-/tmp}/velarin-trixie.XXXXXX")
mounted=()

# mount_in_root TARGET MOUNT_ARGUMENT...: mounts at TARGET inside the root, kept
# private so that nothing mounted there spreads to the machine's own tree.
mount_in_root() {
    local target=$1
    shift
    mount "$@" "$target"
    mounted+=("$target")
    mount --make-private "$target"
}

# Processes started inside the root (Xvfb, D-Bus, fcitx5 of a failed test) keep
# its mounts busy, so they end before the unmounting.
end_processes_in_root() {
    local proc pid
    for proc in /proc/[0-9]*; do
        pid=${proc#/proc/}
        [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ] && kill -KILL "$pid" 2>/dev/null
    done
    return 0
}

clean_up() {
    local status=$?
    trap - EXIT INT TERM
    end_processes_in_root
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" 2>/dev/null || umount --lazy "${mounted[i]}"
    done
    # Nothing of the machine is mounted inside any more, so removing the root
    # cannot reach outside it; --one-file-system makes sure of that.
    if findmnt --list --noheadings --output TARGET | grep -q "^$root/"; then
        echo "test-debian13.sh: $root still has mounts and is left in place" >&2
    elif [ -n "${KEEP_ROOT:-}" ]; then
        echo "test-debian13.sh: the Debian 13 root is left in $root"
    else
        rm -rf --one-file-system "$root"
    fi
    exit "$status"
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

start=$SECONDS
echo "Making a Debian 13 root in $root"
debootstrap --variant=minbase --include=ca-certificates,git trixie "$root" >"$root.debootstrap.log" 2>&1 || {
    cat "$root.debootstrap.log" >&2
    rm -f "$root.debootstrap.log"
    exit 1
}
rm -f "$root.debootstrap.log"
# debootstrap keeps the machine's name server list only while it runs.
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount_in_root "$root/proc" -t proc proc
mount_in_root "$root/sys" --bind /sys
mount_in_root "$root/dev" --bind /dev
mount_in_root "$root/dev/pts" --bind /dev/pts
mount_in_root "$root/dev/shm" -t tmpfs -o mode=1777 tmpfs
echo "Debian 13 root ready after $((SECONDS - start)) s"

git clone --quiet --no-hardlinks "$repository" "$root/velarin"
echo "Testing $(git -C "$root/velarin" log -1 --format='%h %s') on Debian 13"
chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 CI=true TERM="${TERM:-dumb}" \
    bash -c 'cd /velarin && scripts/test.sh'
echo "Debian 13: the test command passed in $((SECONDS - start)) s"
