#!/usr/bin/env bash
# Builds Velarin for 64-bit Windows against Qt 6.8, the long-term release that
# Debian 13 carries, from the repository's root, installing the Debian packages
# it needs. On Debian 13 it builds right there; on an older Debian (12, with
# Qt 6.4) it runs itself in a fresh Debian 13 root that sees this working tree
# and the machine's Qt cache (scripts/in-debian13.sh --bind; root or sudo).
#
#   1. Qt for Windows, cross-built with mingw-w64 from Debian's own qt6-base
#      source of the version the machine's Qt has (the host tools moc, rcc and
#      uic are the machine's), into a cache folder kept between runs;
#   2. velarin.exe and the test programs in build-windows/, the zip's and the
#      installer's files laid out (with the manual as HTML), the installer made
#      with NSIS;
#   3. under Wine on a private Xvfb: the tests, the zip's program started in a
#      fresh Wine prefix and driven at 144 and 96 dpi, its window read through
#      UI Automation, the installer installed, installed again and uninstalled.
#      Only then are build-windows/velarin-VERSION-windows-x64.zip and
#      velarin-VERSION-windows-x64-setup.exe named so; a failure exits 1. The
#      Wine prefixes are removed at the end.
#
#   scripts/build-windows.sh                 everything
#   scripts/build-windows.sh --qt-only       step 1 alone
#   scripts/build-windows.sh --save-qt FILE  step 1, then the built Qt as FILE (.tar.xz)
#   scripts/build-windows.sh --qt-cached     exits 0 when the Qt of step 1 is in
#                                            the cache (or a tarball below), 1
#                                            when step 1 would build it
#   scripts/build-windows.sh --qt-name       prints the name of the Qt of step 1,
#                                            qt-VERSION-mingw-KEY, which a tarball
#                                            for VELARIN_QT_TARBALL is named after;
#                                            installs only what KEY is computed
#                                            from, and its output goes to stderr
#
# VELARIN_QT_CACHE    the folder the built Qt is kept in (/var/cache/velarin);
#                     the Qt is qt-VERSION-mingw-KEY there, KEY a hash of the
#                     source version, the compiler and the configure options,
#                     so a change of any of them builds a new one
# VELARIN_QT_TARBALL  a Qt saved with --save-qt: unpacked into the cache when
#                     its Qt is missing there and the tarball holds the same KEY
# VELARIN_QT_SEEDS    a folder of such tarballs, named qt-VERSION-mingw-KEY.tar.xz:
#                     the one of this KEY, if there, is VELARIN_QT_TARBALL
# VELARIN_QT_JOBS     parallel jobs of the Qt build (the number of cores)
# VELARIN_QT_BUILD_BUDGET  seconds the Qt build may take: when it has to be
#                     built and would take longer on these cores (3,600 s on
#                     2, by the 6.8.2 build's CPU time), the script says so and
#                     exits 3 without building anything
# VELARIN_KEEP_WINE   keep the Wine prefixes of step 3 for a look
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
# shellcheck source=scripts/deps.sh
source scripts/deps.sh

release=$(. /etc/os-release && echo "${VERSION_ID:-}")
if [ -n "$release" ] && [ "${release%%.*}" -lt 13 ]; then
    echo "build-windows.sh: Debian $release has Qt 6.4; building for Windows in a Debian 13 root"
    exec scripts/in-debian13.sh --bind scripts/build-windows.sh "$@"
fi

qt_only=0
save_qt=''
qt_cached=0
qt_name_only=0
while [ $# -gt 0 ]; do
    case $1 in
    --qt-only) qt_only=1 ;;
    --qt-cached) qt_cached=1 ;;
    --qt-name) qt_name_only=1 ;;
    --save-qt)
        save_qt=$(realpath -m "$2")
        qt_only=1
        shift
        ;;
    *)
        echo "build-windows.sh: unknown argument $1" >&2
        exit 2
        ;;
    esac
    shift
done

# The cross-compiler and its runtime, the machine's Qt tools, what unpacks a
# Debian source package, Wine and NSIS, and what the checks under Wine use.
windows_packages=(g++ cmake ninja-build qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
    mingw-w64 g++-mingw-w64-x86-64-posix dpkg-dev xz-utils zip unzip
    wine wine64 nsis xvfb xdotool xclip x11-utils openbox imagemagick fonts-wqy-microhei fonts-dejavu-core mandoc python3)
if [ "$qt_name_only" -eq 1 ]; then
    # The source version, the compiler's version and the multiarch triplet
    # in the options: all the key is made of.
    install_missing qt6-base-dev g++-mingw-w64-x86-64-posix dpkg-dev >&2
else
    install_missing "${windows_packages[@]}"
fi

toolchain=$repo/cmake/mingw-w64-x86_64.cmake
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
qt_source_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
qt_version=${qt_source_version%%+*}
qt_version=${qt_version%%-*}

# Only what Velarin and its tests use: Core, Gui, Widgets, Test and the
# windows, offscreen and minimal platforms, with Qt's bundled third-party
# libraries (mingw-w64 has none of them).
qt_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_HOST_PATH=/usr
    "-DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$multiarch/cmake"
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_freetype=OFF
    -DFEATURE_system_png=OFF
    -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_doubleconversion=OFF
    -DFEATURE_system_textmarkdownreader=OFF
    -DFEATURE_network=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_opengl=OFF
    -DFEATURE_vulkan=OFF
    -DFEATURE_icu=OFF
    -DFEATURE_zstd=OFF
    -DFEATURE_jpeg=OFF
    -DFEATURE_gif=OFF
    # Debian's source removes wintab, and mingw-w64 has no wintab.h.
    -DFEATURE_tabletevent=OFF
    # Without OpenGL the dynamic OpenGL loader does not build.
    -DFEATURE_dynamicgl=OFF
    # The windows platform's DirectWrite font database needs direct2d; its
    # Direct2D 1.1 paint engine does not build with mingw-w64.
    -DFEATURE_direct2d=ON
    -DFEATURE_direct2d1_1=OFF
)
compiler_version=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
qt_key=$({
    echo "$qt_source_version"
    echo "$compiler_version"
    printf '%s\n' "${qt_options[@]}"
    cat "$toolchain"
} | sha256sum | cut -c1-12)
qt_cache=${VELARIN_QT_CACHE:-/var/cache/velarin}
qt_name=qt-$qt_version-mingw-$qt_key
if [ "$qt_name_only" -eq 1 ]; then
    echo "$qt_name"
    exit 0
fi
qt_prefix=$qt_cache/$qt_name
if ! mkdir -p "$qt_cache" 2>/dev/null || [ ! -w "$qt_cache" ]; then
    echo "build-windows.sh: cannot make or write the Qt cache folder $qt_cache: run as root," \
        "or set VELARIN_QT_CACHE to a folder of yours (VELARIN_QT_CACHE=~/.cache/velarin $0)" >&2
    exit 1
fi
# Written last into a finished Qt: a folder without it is a build cut short.
qt_stamp=$qt_prefix/velarin-qt-complete

# Downloads and unpacks Debian's qt6-base source of the machine's Qt version
# into $1, through a private apt configuration with the machine's Debian
# sources as deb-src (the machine's own apt setup stays as it is).
fetch_qt_source() {
    local work=$1
    local apt_dir=$work/apt
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
            >"$apt_dir/sources.list.d/debian-src.sources"
    fi
    if [ -f /etc/apt/sources.list ]; then
        sed -nE 's/^deb[[:space:]]+/deb-src /p' /etc/apt/sources.list >"$apt_dir/sources.list.d/debian-src.list"
    fi
    local apt_options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
    apt-get "${apt_options[@]}" update -q
    (cd "$work" && apt-get "${apt_options[@]}" source -q "qt6-base=$qt_source_version")
}

# qt_build_progress LOG: while the Qt build writes LOG, a line a minute of how
# far it is (configuring, ninja's step, installing), so that minutes of a
# quiet build do not look like a hung one. Ends when it gets SIGTERM, or when
# the script has ended (an interrupt does not reach a job started with &).
qt_build_progress() {
    local log=$1 started=$SECONDS last step where sleeper=""
    trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
    while true; do
        sleep 60 &
        sleeper=$!
        wait "$sleeper" || true
        kill -0 $$ 2>/dev/null || exit 0
        last=$(tail -n 1 "$log" 2>/dev/null || true)
        step=$(grep -oE '^\[[0-9]+/[0-9]+\]' "$log" 2>/dev/null | tail -n 1 || true)
        case $last in
        '-- Install'* | '-- Up-to-date'*) where='installing' ;;
        *) where=${step:+ninja step ${step//[][]/}}; where=${where:-configuring} ;;
        esac
        echo "build-windows.sh: Qt build still running after $(((SECONDS - started) / 60)) min: $where (log $log)"
    done
}

build_qt() {
    local work=$qt_cache/work-$qt_key
    rm -rf "$qt_prefix" "$work"
    mkdir -p "$work"
    echo "build-windows.sh: building Qt $qt_source_version for Windows into $qt_prefix"
    fetch_qt_source "$work"
    local source
    source=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
    local jobs=${VELARIN_QT_JOBS:-$(nproc)}
    local started=$SECONDS
    echo "build-windows.sh: configuring, building and installing Qt with $jobs jobs; log $work/qt-build.log"
    qt_build_progress "$work/qt-build.log" &
    local progress=$! status=0
    TIMEFORMAT="Qt build: %R s, %U s user and %S s system CPU time, $jobs jobs"
    {
        time {
            cmake -S "$source" -B "$work/build" -G Ninja "-DCMAKE_TOOLCHAIN_FILE=$toolchain" \
                "-DCMAKE_INSTALL_PREFIX=$qt_prefix" "${qt_options[@]}" &&
                cmake --build "$work/build" --parallel "$jobs" &&
                cmake --install "$work/build" --strip
        } >"$work/qt-build.log" 2>&1
    } 2>"$work/qt-time.txt" || status=$?
    kill "$progress" 2>/dev/null || true
    wait "$progress" 2>/dev/null || true
    if [ "$status" -ne 0 ]; then
        # The work folder stays, with the source and the build tree, until
        # the next Qt build of this key starts afresh.
        echo "build-windows.sh: the Qt build failed; its log is $work/qt-build.log" \
            "(kept with the source and the build tree until the next Qt build); its end:" >&2
        tail -n 40 "$work/qt-build.log" >&2
        return 1
    fi
    cat "$work/qt-time.txt"
    {
        echo "Qt $qt_source_version for x86_64-w64-mingw32, g++ $compiler_version"
        cat "$work/qt-time.txt"
        printf '%s\n' "${qt_options[@]}"
    } >"$qt_prefix/velarin-qt-build.txt"
    touch "$qt_stamp"
    rm -rf "$work"
    echo "build-windows.sh: Qt built in $((SECONDS - started)) s"
}

if [ -z "${VELARIN_QT_TARBALL:-}" ] && [ -f "${VELARIN_QT_SEEDS:-}/$qt_name.tar.xz" ]; then
    VELARIN_QT_TARBALL=$VELARIN_QT_SEEDS/$qt_name.tar.xz
fi
if [ ! -f "$qt_stamp" ] && [ -n "${VELARIN_QT_TARBALL:-}" ]; then
    if tar -tJf "$VELARIN_QT_TARBALL" "$qt_name/velarin-qt-complete" >/dev/null 2>&1; then
        mkdir -p "$qt_cache"
        rm -rf "$qt_prefix"
        tar -xJf "$VELARIN_QT_TARBALL" -C "$qt_cache"
        echo "build-windows.sh: unpacked $qt_name from $VELARIN_QT_TARBALL into $qt_cache"
    else
        echo "build-windows.sh: $VELARIN_QT_TARBALL holds no $qt_name; building Qt instead" >&2
    fi
fi
if [ "$qt_cached" -eq 1 ]; then
    [ -f "$qt_stamp" ] && echo "build-windows.sh: the Qt for Windows is in $qt_prefix" && exit 0
    echo "build-windows.sh: no Qt for Windows in $qt_prefix yet"
    exit 1
fi
if [ -f "$qt_stamp" ]; then
    echo "build-windows.sh: using the Qt for Windows in $qt_prefix"
else
    # Qt 6.8.2 took 1,891 CPU-seconds with 15 jobs; on fewer cores a build
    # takes more of them (Qt 6.4.2: 4,808 on 2 against 1,334 on 15), so 2
    # cores are reckoned at 3,600 s, shared among the cores, 5 minutes added.
    qt_estimate=$((3600 * 2 / $(nproc) + 300))
    if [ -n "${VELARIN_QT_BUILD_BUDGET:-}" ] && [ "$qt_estimate" -gt "$VELARIN_QT_BUILD_BUDGET" ]; then
        cat >&2 <<MESSAGE
########################################################################
WINDOWS BUILD NOT VERIFIED IN THIS RUN: the Qt for Windows $qt_name is not
in the cache $qt_cache, and building it on $(nproc) cores takes about
$((qt_estimate / 60)) minutes, more than the $((VELARIN_QT_BUILD_BUDGET / 60)) left for it. Fill the cache with
scripts/build-windows.sh --qt-only on this machine, or put $qt_name.tar.xz,
written by its --save-qt, in VELARIN_QT_SEEDS (../shared/qt-windows for CI).
########################################################################
MESSAGE
        exit 3
    fi
    build_qt
fi
if [ -n "$save_qt" ]; then
    tar -cJf "$save_qt" -C "$qt_cache" "$qt_name"
    echo "build-windows.sh: wrote $save_qt"
fi
[ "$qt_only" -eq 0 ] || exit 0

# --- Velarin for Windows --------------------------------------------------
# The native style: Qt 6.8's Windows 11 style plugin, which draws Windows 10's
# look there too (Qt 6.4's was qwindowsvistastyle.dll).
style_plugin=qmodernwindowsstyle.dll
build=$repo/build-windows # the folder of the preset windows (CMakePresets.json)
version=$(sed -nE 's/^project\(Velarin VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
package=velarin-$version-windows-x64
zip_file=$build/$package.zip
installer=$build/$package-setup.exe
rm -f "$zip_file" "$installer"
# Both get their names only once they have passed their checks under Wine.
zip_built=$build/unchecked-$package.zip
installer_built=$build/unchecked-$package-setup.exe

# The picture tool runs during the build, so it is built for this machine, in
# build-windows/host-tools. The presets of CMakePresets.json give the folders,
# the toolchain file and the build's options; the cross-built Qt and the
# machine's Qt CMake folder are known only here.
cmake --preset windows-host-tools >/dev/null
cmake --build --preset windows-host-tools
cmake --preset windows "-DCMAKE_PREFIX_PATH=$qt_prefix" "-DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$multiarch/cmake" >/dev/null
# The window's tests (tests/CMakeLists.txt), on two offscreen screens under Wine.
window_tests=(tst_form1 tst_result_label tst_accessibility)
unit_tests=(tst_calc tst_form1_layout "${window_tests[@]}")
cmake --build --preset windows

# Copies into folder $1 the DLLs that the programs and DLLs $2... import and
# that come from Qt or the compiler (not Windows' own), and theirs in turn.
dll_folders=("$qt_prefix/bin"
    "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
    /usr/x86_64-w64-mingw32/lib)
copy_imported_dlls() {
    local folder=$1
    shift
    local file dll from
    for file in "$@"; do
        while read -r dll; do
            [ -e "$folder/$dll" ] && continue
            for from in "${dll_folders[@]}"; do
                if [ -f "$from/$dll" ]; then
                    cp "$from/$dll" "$folder/"
                    copy_imported_dlls "$folder" "$folder/$dll"
                    break
                fi
            done
        done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -nE 's/^[[:space:]]*DLL Name: (.*)$/\1/p')
    done
}

# stage_licences STAGE: the licences of what STAGE carries beside the program,
# in STAGE/licences: the Debian copyright file of each package it comes from
# (Qt is built from qt6-base's source, whose copyright file qt6-base-dev
# carries; Qt's Chinese texts and the toolchain's DLLs are Debian's own), the
# licence texts those files name in /usr/share/common-licenses, which Windows
# does not have, and a README.txt that says which file covers what.
stage_licences() {
    local stage=$1 licences=$1/licences dll name from owner text
    local -a owners=(qt6-base-dev qt6-translations-l10n) texts=()
    local -A dlls_of=()
    mkdir -p "$licences/qt-build"
    sed 's/$/\r/' "$repo/scripts/build-windows.sh" >"$licences/qt-build/build-windows.sh"
    sed 's/$/\r/' "$toolchain" >"$licences/qt-build/mingw-w64-x86_64.cmake"
    sed 's/$/\r/' "$qt_prefix/velarin-qt-build.txt" >"$licences/qt-build/qt-build.txt"
    for dll in "$stage"/*.dll; do
        name=$(basename "$dll")
        [ -f "$qt_prefix/bin/$name" ] && continue
        for from in "${dll_folders[@]}"; do
            if [ -f "$from/$name" ]; then
                owner=$(dpkg -S "$(realpath "$from/$name")" | sed 's/: .*//')
                owners+=("$owner")
                dlls_of[$owner]+="${dlls_of[$owner]:+, }$name"
                break
            fi
        done
    done
    mapfile -t owners < <(printf '%s\n' "${owners[@]}" | LC_ALL=C sort -u)
    for owner in "${owners[@]}"; do
        sed 's/$/\r/' "/usr/share/doc/$owner/copyright" >"$licences/$owner.txt"
        mapfile -t -O "${#texts[@]}" texts < <(grep -o '/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9+]' \
            "/usr/share/doc/$owner/copyright" | sed 's|.*/||')
    done
    mapfile -t texts < <(printf '%s\n' "${texts[@]}" | LC_ALL=C sort -u)
    for text in "${texts[@]}"; do
        if [ -f "/usr/share/common-licenses/$text" ]; then
            sed 's/$/\r/' "/usr/share/common-licenses/$text" >"$licences/$text.txt"
        fi
    done
    {
        echo "Velarin for Windows carries these beside velarin.exe, each under its own terms."
        echo
        echo "- Qt $qt_version: Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll, platforms\\qwindows.dll"
        echo "  and styles\\$style_plugin, with the libraries Qt builds into them,"
        echo "  built from Debian's source package qt6-base $qt_source_version, with"
        echo "  Debian's patches and nothing else changed, by Velarin's"
        echo "  scripts/build-windows.sh. You may put your own build of Qt $qt_version in"
        echo "  their place. Their terms: qt6-base-dev.txt, Debian's copyright file of"
        echo "  that source package."
        echo
        echo "  The source: on Debian, apt-get source qt6-base=$qt_source_version; or its"
        echo "  three files (qt6-base_*.dsc, *.orig.tar.xz, *.debian.tar.xz) from"
        echo "  https://snapshot.debian.org/package/qt6-base/$qt_source_version/ or, while"
        echo "  that version is current, https://deb.debian.org/debian/pool/main/q/qt6-base/."
        echo "  How they were built: in the folder qt-build here, build-windows.sh, the"
        echo "  script itself (its function build_qt and its qt_options), with its CMake"
        echo "  toolchain file mingw-w64-x86_64.cmake and qt-build.txt, which names the"
        echo "  compiler, the options and the time the build took. The same files are in"
        echo "  Velarin's source, which is offered on the same terms, in scripts and cmake."
        echo "- Qt's Chinese texts, translations\\qtbase_zh_CN.qm: qt6-translations-l10n.txt."
        for owner in "${!dlls_of[@]}"; do
            echo "- ${dlls_of[$owner]}: $owner.txt, Debian's copyright file of $owner."
        done | LC_ALL=C sort
        echo
        echo "Where these files name /usr/share/common-licenses/NAME, the text is NAME.txt here."
    } | sed 's/$/\r/' >"$licences/README.txt"
}

# The zip: the program, its DLLs, the windows platform and the native style
# (which Qt loads by name, so no import names them), Qt's Chinese texts, a
# qt.conf that points Qt at them, the program's licence and theirs.
stage=$build/zip/$package
rm -rf "$build/zip"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/translations"
cp "$build/velarin.exe" "$stage/"
cp "$qt_prefix/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt_prefix/plugins/styles/$style_plugin" "$stage/styles/"
copy_imported_dlls "$stage" "$stage/velarin.exe" "$stage/platforms/qwindows.dll" \
    "$stage/styles/$style_plugin"
cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$stage/translations/"
# The manual, for Windows users: the two manual pages that the Debian package
# installs, with the values the build fills in (host-tools/packaging), as HTML
# by mandoc. The line that loads groff's Chinese macros is groff's alone.
mkdir -p "$stage/manual"
for page in velarin velarin.zh_CN; do
    sed '/\.mso zh\.tmac/d' "$build/host-tools/packaging/$page.1" |
        mandoc -Thtml -Wwarning,stop -Ostyle=manual.css >"$stage/manual/$page.html"
done
cp packaging/windows/manual.css "$stage/manual/"
# The drawing of the wall marks (docs/wall-marks.svg) after the heading of
# the part on marking the wall; man pages carry no pictures, so it goes into
# the HTML. In English mandoc's heading takes two lines; the Chinese one has no
# id and is matched by its characters as mandoc writes them.
add_drawing() {
    sed -i -e "/$2/{:a;/<\/h2>/!{N;ba};a\\
<p class=\"Pp\"><img src=\"wall-marks.svg\" alt=\"$3\" style=\"max-width: 100%; height: auto;\"></p>
}" "$1"
    if ! grep -q 'src="wall-marks.svg"' "$1"; then
        echo "build-windows.sh: no heading for the drawing of the wall marks in $1" >&2
        exit 1
    fi
}
cp docs/wall-marks.svg "$stage/manual/"
add_drawing "$stage/manual/velarin.html" 'id="Marking_the_wall"' \
    'The wall marks for 1520 cm and 80 cm: the high-beam line at 80 cm, the low-beam line at 70 cm'
add_drawing "$stage/manual/velarin.zh_CN.html" '<h2 class="Ss">&#x5728;&#x5899;&#x4E0A;&#x753B;&#x7EBF;<\/h2>' \
    '车子离墙距离 1520 CM、车灯离地高度 80 CM 时墙上的线：远光应调离地高度 80 CM，近光应调离地高度 70 CM'
printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nTranslations = translations\r\n' >"$stage/qt.conf"
sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
stage_licences "$stage"
find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
# The same bytes from the same commit: the files carry the commit's time.
find "$stage" -exec touch -h -d "@$(git log -1 --format=%ct)" {} +
rm -f "$zip_built"
(cd "$build/zip" && find "$package" | LC_ALL=C sort | zip -q -X -9 "$zip_built" -@)

# The installer, from the same files.
remove_list=$build/installer-remove.nsh
# shellcheck disable=SC2016 # $INSTDIR is the installer's variable
{
    (cd "$stage" && find . -type f | LC_ALL=C sort) | sed -E 's|^\./||; s|/|\\|g; s|.*|Delete "$INSTDIR\\&"|'
    (cd "$stage" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | sed -E 's|^\./||; s|/|\\|g; s|.*|RMDir "$INSTDIR\\&"|'
} >"$remove_list"
makensis -V2 -INPUTCHARSET UTF8 "-DVERSION=$version" "-DSTAGE=$stage" "-DREMOVE=$remove_list" \
    "-DICON=$repo/assets/icon.ico" "-DOUTFILE=$installer_built" packaging/windows/velarin.nsi

# --- Under Wine -------------------------------------------------------------
# Wine drops the Unix environment's QT_ variables, so those go through cmd's
# set; its own output stays out of the logs. Every Wine run has a time limit,
# so that a hung one fails the script instead of holding it. Wine's menu
# builder is off: it would write launchers for the installer's Start-menu
# entries into the user's own Linux menu, pointing at a prefix of this script.
export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
unset WINEPATH
# The prefixes take hundreds of megabytes each: they go when the script ends,
# with their Wine servers, unless VELARIN_KEEP_WINE is set (for a look).
remove_wine_prefixes() {
    local prefix
    for prefix in "$build"/wine-*/; do
        [ -d "$prefix" ] || continue
        WINEPREFIX=$prefix timeout 30 wineserver -k 2>/dev/null || true
        if [ -n "${VELARIN_KEEP_WINE:-}" ]; then
            echo "build-windows.sh: the Wine prefix $prefix is kept (VELARIN_KEEP_WINE)"
        else
            rm -rf "$prefix"
        fi
    done
}
trap remove_wine_prefixes EXIT
# shellcheck source=scripts/xvfb.sh
source scripts/xvfb.sh
start_xvfb "$build/xvfb.log"
start_openbox "$build/openbox.log"

# A fresh Wine prefix $1, made the WINEPREFIX. It is left as Wine makes it:
# Wine registers the machine's fonts itself, so Qt's DirectWrite font engine
# finds Debian's WenQuanYi Micro Hei for Chinese text. (Linking the font into
# the prefix with Replacements and FontLink entries, as Qt 6.4's GDI engine
# needed, leaves every Chinese caption blank under DirectWrite.)
new_wine_prefix() {
    export WINEPREFIX=$1
    rm -rf "$WINEPREFIX"
    timeout 300 wine wineboot --init >/dev/null 2>&1
    timeout 300 wineserver -w
}

# The test programs run from a folder with the zip's files, Qt's test library
# and the offscreen platform, whose fonts are those of one folder
# (QT_QPA_FONTDIR), drawn through FreeType as on Linux: Debian's WenQuanYi
# Micro Hei and DejaVu Sans, which on Debian are the fonts of the captions and
# of Latin, Arabic and Persian digits, so that the layout tests measure the
# same texts. Without DejaVu Sans the Arabic and Persian digits had no font
# there and drew nothing. The offscreen platform, not the windows one: there
# the system's text widths and the Windows clipboard's late dataChanged differ
# from what the tests measure on Linux.
new_wine_prefix "$build/wine-tests"
tests=$build/tests-under-wine
rm -rf "$tests"
cp -r "$stage" "$tests"
for test in "${unit_tests[@]}"; do cp "$build/$test.exe" "$tests/"; done
cp "$qt_prefix/plugins/platforms/qoffscreen.dll" "$tests/platforms/"
copy_imported_dlls "$tests" "$tests"/tst_*.exe "$tests/platforms/qoffscreen.dll"
mkdir -p "$tests/fonts"
cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$tests/fonts/"
fontdir=$(winepath -w "$tests/fonts")
# The window's tests on the two offscreen screens they have on Linux
# (tests/CMakeLists.txt), the configuration beside them: a path with a drive
# letter would split the platform's options at its colon.
cp tests/offscreen-two-screens.json "$tests/"
failed=()
for test in "${unit_tests[@]}"; do
    platform=offscreen
    [[ " ${window_tests[*]} " == *" $test "* ]] && platform=offscreen:configfile=offscreen-two-screens.json
    log=$build/$test-wine.txt
    rm -f "$log"
    status=0
    (cd "$tests" && timeout 600 wine cmd /c \
        "set QT_QPA_PLATFORM=$platform&& set QT_QPA_FONTDIR=$fontdir&& $test.exe -o $(winepath -w "$log"),txt") ||
        status=$?
    [ -f "$log" ] && grep -aE '^(SKIP|FAIL!|XFAIL|XPASS|Totals)' -A2 "$log"
    if [ "$status" -ne 0 ] || ! grep -aq '^Totals: .* 0 failed' "$log"; then
        echo "build-windows.sh: $test.exe failed under Wine (exit status $status); its output: $log" >&2
        failed+=("$test")
    fi
done
wineserver -k || true
[ ${#failed[@]} -eq 0 ] || exit 1

# ink_in SHOT X Y WIDTH HEIGHT: how many pixels of that part of the screenshot
# are dark (text), not the window's light background.
ink_in() {
    convert "$1" +repage -crop "$4x$5+$2+$3" +repage -colorspace gray -threshold 60% \
        -format '%[fx:round(w*h*(1-mean))]' info:
}

# check_zip_program DPI: the zip's program on the windows platform at a screen
# density of DPI (96 is 100 %, 144 is 150 %): it starts, its window takes 1520
# and 80 and a press on 计算结果, all by keyboard, each result's 复制 (its
# context menu) puts the expected number on the clipboard, its Chinese
# captions have ink, and the wall stays blue while the 错误 box is up.
check_zip_program() {
    local dpi=$1 shot=$build/velarin-wine-$1dpi.png
    timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
    timeout 300 wineserver -w
    (cd "$program" && LANG=zh_CN.UTF-8 WINEDEBUG=+loaddll exec timeout 300 wine velarin.exe 2>"$loaded") &
    velarin_pid=$!
    window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Velarin V1\.1$' | head -n1) || true
    if [ -z "$window" ]; then
        echo "build-windows.sh: velarin.exe showed no window under Wine within 60 s" >&2
        exit 1
    fi
    sleep 1
    xdotool type --delay 100 1520
    xdotool key Tab
    xdotool type --delay 100 80
    xdotool key Tab Return
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    window_shot "$shot"
    # The caption 近光应调离地高度 (its box 120, 2640, 1815 by 255 twips) drawn
    # in WenQuanYi has hundreds of dark pixels; a blank one none. Measured in
    # the window's own picture: the X and Y that xdotool gives for a window of
    # Wine's stand some pixels off its contents.
    local ink
    import -window "$window" "$build/velarin-wine-$1dpi-contents.png"
    ink=$(ink_in "$build/velarin-wine-$1dpi-contents.png" "$(at 120)" "$(at 2640)" "$(at 1815)" "$(at 255)")
    echo "build-windows.sh: at $dpi dpi the caption 近光应调离地高度 has $ink dark pixels ($shot)"
    if [ "$ink" -lt 100 ]; then
        echo "build-windows.sh: at $dpi dpi the Chinese captions are blank under Wine ($shot)" >&2
        exit 1
    fi
    results=$(copy_result 2527 2767)/$(copy_result 2527 3247)/$(copy_result 2527 3727)
    # The distance field's own context menu, in Qt's Chinese texts.
    xdotool mousemove --window "$window" "$(at 5647)" "$(at 2227)" click 3
    sleep 1
    window_shot "$build/velarin-wine-$1dpi-field-menu.png"
    xdotool key Escape
    sleep 0.5
    # A letter in the distance field, which has the focus since its menu,
    # brings up the box; the window is then inactive, and the wall (at 7080,
    # 960 twips) keeps its blue. Return closes the box.
    xdotool key End a
    local box=''
    poll_until 300 shown_window_titled 错误 >/dev/null && box=$(shown_window_titled 错误)
    if [ -z "$box" ]; then
        echo "build-windows.sh: at $dpi dpi a letter in the distance field brought up no 错误 box" >&2
        exit 1
    fi
    sleep 1
    import -window root "$build/velarin-wine-$1dpi-box.png"
    import -window "$window" "$build/velarin-wine-$1dpi-contents.png"
    local wall red blue
    wall=$(convert "$build/velarin-wine-$1dpi-contents.png" +repage -format \
        "%[fx:round(255*p{$(at 7080),$(at 960)}.r)] %[fx:round(255*p{$(at 7080),$(at 960)}.b)]" info:)
    read -r red blue <<<"$wall"
    echo "build-windows.sh: at $dpi dpi with the box up the wall is red $red, blue $blue" \
        "($build/velarin-wine-$1dpi-box.png)"
    if [ "$blue" -lt $((red + 100)) ]; then
        echo "build-windows.sh: at $dpi dpi the wall lost its blue while the box was up" >&2
        exit 1
    fi
    xdotool key Return
    poll_until 100 gone_window "$box"
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    xdotool key alt+F4
    status=0
    wait "$velarin_pid" || status=$?
    echo "build-windows.sh: at $dpi dpi under Wine 1520 cm and 80 cm gave $results (low beam / high beam / reach)"
    if [ "$results" != 70/80/12160 ] || [ "$status" -ne 0 ]; then
        echo "build-windows.sh: expected 70/80/12160 and exit status 0, got exit status $status" >&2
        exit 1
    fi
}

# Prints the first shown X window titled $1, or fails (xdotool's --name does
# not match the Chinese titles of Wine's windows).
shown_window_titled() {
    local id
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# Whether X window $1 is no longer shown.
gone_window() {
    ! xdotool getwindowname "$1" >/dev/null 2>&1 || ! xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'
}

# The window's design is 7350 twips wide (490 px at the design font), so a
# control's place in twips times WIDTH / 7350 is its place in pixels.
at() { echo $(($1 * WIDTH / 7350)); }
window_shot() { import -window root -crop "$((WIDTH + 40))x$((HEIGHT + 240))+$((X - 20))+$((Y - 40))" "$1"; }
# Clicks the result at twips ($1, $2) with the right button, chooses 复制 and
# prints the clipboard.
copy_result() {
    # xclip stays, owning the clipboard, until the program takes it: with its
    # output elsewhere, the $(copy_result ...) that calls this does not wait.
    printf '' | xclip -selection clipboard >/dev/null 2>&1
    xdotool mousemove --window "$window" "$(at "$1")" "$(at "$2")" click 3
    sleep 0.7
    xdotool key Down Return
    sleep 0.7
    timeout 10 xclip -selection clipboard -o 2>/dev/null || true
}

new_wine_prefix "$build/wine-zip"
unpacked=$build/zip-under-wine
rm -rf "$unpacked"
mkdir -p "$unpacked"
unzip -q "$zip_built" -d "$unpacked"
program=$unpacked/$package
loaded=$build/velarin-wine-loaddll.txt
for dpi in 144 96; do
    check_zip_program "$dpi"
done
# It loaded every DLL of the zip, and nothing beside them but Wine's own.
zip_dlls=$(cd "$program" && find . -name '*.dll' -printf '%f\n' | LC_ALL=C sort)
loaded_dlls=$(sed -nE 's/.*Loaded L"([^"]*\.dll)".*: native$/\1/p' "$loaded" | sed 's/.*\\//' | LC_ALL=C sort -u)
if [ "$zip_dlls" != "$loaded_dlls" ]; then
    echo "build-windows.sh: the zip's DLLs and those velarin.exe loaded differ (< zip, > loaded):" >&2
    diff <(echo "$zip_dlls") <(echo "$loaded_dlls") >&2 || true
    exit 1
fi

# The window as screen readers on Windows (Narrator, NVDA) read it: its UI
# Automation tree under Wine 10, before and after 1520, 80 and a press typed
# as a user would (tests/windows/check-uia.sh), in the same prefix at 96 dpi.
x86_64-w64-mingw32-gcc -std=c11 -O2 -Wall -Wextra -Werror -municode -o "$build/uia_tree.exe" \
    tests/windows/uia_tree.c -lole32 -loleaut32 -luuid
tests/windows/check-uia.sh "$program" "$build/uia_tree.exe"

# A start-up failure (here a platform that does not exist) ends in message
# boxes: Qt's own, then the program's, which gives Qt's first reason; Return
# closes each, and the program ends with status 1.
(cd "$program" && timeout 60 wine cmd /c "set QT_QPA_PLATFORM=nosuchplugin&& start /wait velarin.exe") &
failing_pid=$!
for box in qt velarin; do
    window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Velarin$' | head -n1) || true
    if [ -z "$window" ]; then
        echo "build-windows.sh: velarin.exe on a missing platform showed no $box message box" >&2
        exit 1
    fi
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$window")"
    window_shot "$build/velarin-wine-failure-$box.png"
    # Through the keyboard (XTEST): a key event sent to the box alone leaves
    # the next box unshown.
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    xdotool key Return
    sleep 1
done
status=0
wait "$failing_pid" || status=$?
if [ "$status" -ne 1 ]; then
    echo "build-windows.sh: velarin.exe on a missing platform ended with status $status, not 1" >&2
    exit 1
fi
wineserver -k || true

# The installer under Wine, in a prefix of its own (packaging/windows/check-installer.sh
# says what it checks: a chosen folder, an install over it, a running Velarin,
# the uninstall, the resources). Only then is it shipped.
if ! packaging/windows/check-installer.sh "$installer_built" "$stage" "$build/wine-installer"; then
    echo "build-windows.sh: the installer failed its checks under Wine" >&2
    exit 1
fi
mv "$zip_built" "$zip_file"
mv "$installer_built" "$installer"
echo "build-windows.sh: $zip_file ($(stat -c %s "$zip_file") bytes):"
unzip -l "$zip_file" | sed -n '4,$p'
echo "build-windows.sh: $installer ($(stat -c %s "$installer") bytes), installed, installed again and uninstalled under Wine"
echo "build-windows.sh: done in $SECONDS s"
