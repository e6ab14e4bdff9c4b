# shellcheck shell=bash disable=SC2034 # the package lists are read by the scripts that source this file
# Sourced by the other scripts: installs the Debian packages named on the
# command line that are not installed yet (through sudo when not root).
install_missing() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing Debian packages: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# What building the program needs, and a font for its Chinese captions.
build_packages=(cmake ninja-build g++ qt6-base-dev fonts-wqy-microhei qt6-translations-l10n)

# What the tests need: the desktop entry and AppStream checkers, dpkg-shlibdeps
# and lintian for the .deb, man to check the manual pages, an X server with a
# window manager to start the program on (and xprop to read its window's
# class), the weston compositor and Qt's Wayland platform to start it on
# Wayland, the accessibility bus and its Python client, the Orca screen reader
# with its speech server (and pgrep, with which Orca finds its other
# instances), a Chinese input method, the weston and mutter compositors with
# Qt's Wayland platform (and GdkPixbuf's Python binding, which reads weston's
# screenshots),
# and the format and shell script checkers.
test_packages=(desktop-file-utils appstream dpkg-dev file lintian man-db locales xvfb xdotool x11-utils openbox
    weston qt6-wayland
    dbus-x11 at-spi2-core python3-pyatspi orca speech-dispatcher procps
    fcitx5 fcitx5-frontend-qt6 fcitx5-chinese-addons fcitx5-module-fullwidth
    weston mutter qt6-wayland gir1.2-gdkpixbuf-2.0
    clang-format shellcheck)

# What the fuzz target needs: clang with the libFuzzer and sanitizer runtimes.
fuzz_packages=(clang libclang-rt-dev)
