#!/usr/bin/env bash
# Runs a command of this repository in a fresh Debian 13 (trixie) root, made
# with debootstrap from Debian's packages, as root there, from the repository's
# root; then ends every process left in the root, unmounts it and removes it,
# also when the command fails or the script is interrupted. Its exit status is
# the command's. Needs root (or sudo) and debootstrap, which it installs.
#
#   scripts/in-debian13.sh --clone COMMAND...  the root gets a clone of the
#       committed HEAD: what CI tests (scripts/test-debian13.sh)
#   scripts/in-debian13.sh --bind COMMAND...   the root sees this working tree
#       itself, so what the command writes in it (build-windows/) stays
#       (scripts/build-windows.sh on a release older than Debian 13)
#
# The command sees CI, TERM and every VELARIN_ variable of the caller. The Qt
# for Windows cache (VELARIN_QT_CACHE, /var/cache/velarin) is the machine's,
# and the folder of VELARIN_QT_TARBALL or VELARIN_QT_SEEDS can be read there,
# each at its own path, so that a cache filled once serves both releases.
#
#   KEEP_ROOT=1 scripts/in-debian13.sh ...    the root is left in place for a look
#   (its mounts stay too; umount them before removing it)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=KEEP_ROOT,TMPDIR,CI,TERM,"$(compgen -e | grep '^VELARIN_' | paste -sd, -)" \
        "$0" "$@"
fi
mode=${1:-}
shift || true
if { [ "$mode" != --clone ] && [ "$mode" != --bind ]; } || [ $# -eq 0 ]; then
    echo "usage: scripts/in-debian13.sh --clone|--bind COMMAND..." >&2
    exit 2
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
    mkdir -p "$target"
    mount "$@" "$target"
    mounted+=("$target")
    mount --make-private "$target"
}

# Processes started inside the root (Xvfb, D-Bus, Wine's servers, fcitx5 of a
# failed test) keep its mounts busy, so they end before the unmounting.
# shellcheck disable=SC2317 # called from clean_up, the EXIT trap
end_processes_in_root() {
    local proc pid
    for proc in /proc/[0-9]*; do
        pid=${proc#/proc/}
        [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ] && kill -KILL "$pid" 2>/dev/null
    done
    return 0
}

# shellcheck disable=SC2317 # the EXIT trap
clean_up() {
    local status=$?
    trap - EXIT INT TERM
    if [ -n "${KEEP_ROOT:-}" ]; then
        echo "in-debian13.sh: the Debian 13 root is left in $root, its mounts with it"
        exit "$status"
    fi
    end_processes_in_root
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" 2>/dev/null || umount --lazy "${mounted[i]}"
    done
    # Nothing of the machine is mounted inside any more (the working tree and
    # the Qt cache least of all), so removing the root cannot reach outside
    # it; --one-file-system makes sure of that.
    if findmnt --list --noheadings --output TARGET | grep -q "^$root/"; then
        echo "in-debian13.sh: $root still has mounts and is left in place" >&2
    else
        rm -rf --one-file-system "$root"
    fi
    exit "$status"
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

start=$SECONDS
echo "in-debian13.sh: making a Debian 13 root in $root"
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
echo "in-debian13.sh: the Debian 13 root is ready after $((SECONDS - start)) s"

if [ "$mode" = --clone ]; then
    git clone --quiet --no-hardlinks "$repository" "$root/velarin"
    echo "in-debian13.sh: $(git -C "$root/velarin" log -1 --format='%h %s') on Debian 13"
else
    mount_in_root "$root/velarin" --bind "$repository"
    echo "in-debian13.sh: the working tree $repository on Debian 13"
fi
qt_cache=${VELARIN_QT_CACHE:-/var/cache/velarin}
if ! mkdir -p "$qt_cache" 2>/dev/null; then
    echo "in-debian13.sh: cannot make the Qt cache folder $qt_cache; set VELARIN_QT_CACHE" \
        "to a folder that can be made" >&2
    exit 1
fi
mount_in_root "$root$qt_cache" --bind "$qt_cache"
for seeds in "${VELARIN_QT_TARBALL:+$(dirname "$VELARIN_QT_TARBALL")}" "${VELARIN_QT_SEEDS:-}"; do
    if [ -z "$seeds" ] || [ ! -d "$seeds" ]; then continue; fi
    mount_in_root "$root$seeds" --bind -o ro "$seeds"
done

environment=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root
    LANG=C.UTF-8 TERM="${TERM:-dumb}" ${CI:+CI="$CI"} VELARIN_QT_CACHE="$qt_cache")
while read -r name; do
    [ "$name" = VELARIN_QT_CACHE ] || environment+=("$name=${!name}")
done < <(compgen -e | grep '^VELARIN_' || true)
status=0
chroot "$root" /usr/bin/env -i "${environment[@]}" bash -c 'cd /velarin && "$@"' bash "$@" || status=$?
echo "in-debian13.sh: the command ended with status $status after $((SECONDS - start)) s"
exit "$status"
