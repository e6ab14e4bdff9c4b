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
build_packages=(cmake ninja-build g++ qt6-base-dev fonts-wqy-microhei)

# What the installation and packaging tests need: the desktop entry and AppStream
# checkers, dpkg-shlibdeps for the .deb, and an X server to start the program on.
test_packages=(desktop-file-utils appstream dpkg-dev file xvfb xdotool)
