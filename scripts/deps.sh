# shellcheck shell=bash disable=SC2034 # the package lists are read by the scripts that source this file
# Sourced by the other scripts: installs the Debian packages named on the
# command line that are not installed yet (through sudo when not root; where
# sudo is missing, it prints the command for root to run and exits 1).
install_missing() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        # A minimal Debian has no sudo: say what root has to run instead.
        if ! command -v sudo >/dev/null; then
            cat >&2 <<MESSAGE
$(basename "$0"): these Debian packages are missing: ${missing[*]}
and sudo, through which it installs them, is not installed. Run as root:

    apt-get update && apt-get install --no-install-recommends ${missing[*]}

and then run $0 again.
MESSAGE
            exit 1
        fi
        sudo=(sudo)
    fi
    echo "Installing Debian packages: ${missing[*]}"
    # Another package manager (unattended upgrades, a software centre) may be
    # at work: both steps wait up to ten minutes for it and say so.
    local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=600)
    apt_update "${apt[@]}"
    echo "apt-get install waits up to 10 minutes for another package manager's lock"
    "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
}

# apt_update APT_GET...: runs APT_GET update, and while another package manager
# updates the package lists, waits for it (up to ten minutes), saying so: apt
# waits for dpkg's lock by itself (DPkg::Lock::Timeout), not for the lists'.
apt_update() {
    local errors waited=0
    errors=$(mktemp)
    until "$@" update 2>"$errors"; do
        if ! grep -q '^E: Could not get lock' "$errors" || [ "$waited" -ge 600 ]; then
            cat "$errors" >&2
            rm -f "$errors"
            return 1
        fi
        [ "$waited" -gt 0 ] || echo "Waiting for another package manager, which holds apt's lists:" \
            "$(grep -m1 '^E: Could not get lock' "$errors")"
        sleep 5
        waited=$((waited + 5))
    done
    cat "$errors" >&2
    rm -f "$errors"
}

# What building the program needs, and a font for its Chinese captions.
# Qt's private headers are for tst_form1, which plays the window system
# through them, and tst_accessibility, which makes the platform's accessibility
# active through them; the project is configured with its tests, so every
# build needs them.
build_packages=(cmake ninja-build g++ qt6-base-dev qt6-base-private-dev fonts-wqy-microhei qt6-translations-l10n)

# What CPack needs to build the Debian package (scripts/package.sh):
# dpkg-shlibdeps for its dependencies and file to find the programs in it.
package_packages=(dpkg-dev file)

# What the tests need: the desktop entry and AppStream checkers, dpkg-shlibdeps
# and lintian for the .deb, man to check the manual pages, an X server with a
# window manager to start the program on (and xprop to read its window's
# class), the accessibility bus and its Python client, the Orca screen reader
# with its speech server (and pgrep, with which Orca finds its other
# instances), a Chinese input method, the weston and mutter compositors with
# Qt's Wayland platform to start it on Wayland (and GdkPixbuf's Python binding,
# which reads weston's screenshots, and wayland-info, which lists what mutter
# offers), xclip to read the clipboard, and the format and shell script
# checkers.
test_packages=(desktop-file-utils appstream dpkg-dev file lintian man-db locales xvfb xdotool xclip x11-utils openbox
    dbus-x11 at-spi2-core python3-pyatspi orca speech-dispatcher procps
    fcitx5 fcitx5-frontend-qt6 fcitx5-chinese-addons fcitx5-module-fullwidth
    weston mutter qt6-wayland gir1.2-gdkpixbuf-2.0 wayland-utils
    clang-format shellcheck)

# What the fuzz target needs: clang with the libFuzzer and sanitizer runtimes.
fuzz_packages=(clang libclang-rt-dev)
