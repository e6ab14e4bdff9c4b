#!/usr/bin/env bash
# Builds Velarin for 64-bit Windows on Debian 12 (written for 13 too, not yet
# run there), from the repository's root, installing the Debian packages it
# needs:
#
#   1. Qt for Windows, cross-built with mingw-w64 from Debian's own qt6-base
#      source of the version the machine's Qt has (the host tools moc, rcc and
#      uic are the machine's), into a cache folder kept between runs;
#   2. velarin.exe and the test programs in build-windows/, the zip's and the
#      installer's files laid out, the installer made with NSIS;
#   3. under Wine on a private Xvfb: the tests, the zip's program started in a
#      fresh Wine prefix and driven, the installer installed and uninstalled.
#      Only then are build-windows/velarin-VERSION-windows-x64.zip and
#      velarin-VERSION-windows-x64-setup.exe named so; a failure exits 1.
#
#   scripts/build-windows.sh                 everything
#   scripts/build-windows.sh --qt-only       step 1 alone
#   scripts/build-windows.sh --save-qt FILE  step 1, then the built Qt as FILE (.tar.xz)
#   scripts/build-windows.sh --qt-cached     exits 0 when the Qt of step 1 is in
#                                            the cache (or VELARIN_QT_TARBALL), 1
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
# VELARIN_QT_JOBS     parallel jobs of the Qt build (the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
# shellcheck source=scripts/deps.sh
source scripts/deps.sh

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
windows_packages=(cmake ninja-build qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
    mingw-w64 g++-mingw-w64-x86-64-posix dpkg-dev xz-utils zip unzip
    wine wine64 nsis xvfb xdotool xclip x11-utils openbox imagemagick fonts-wqy-microhei)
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
    build_qt
fi
if [ -n "$save_qt" ]; then
    tar -cJf "$save_qt" -C "$qt_cache" "$qt_name"
    echo "build-windows.sh: wrote $save_qt"
fi
[ "$qt_only" -eq 0 ] || exit 0

# --- Velarin for Windows --------------------------------------------------
build=$repo/build-windows
version=$(sed -nE 's/^project\(Velarin VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
package=velarin-$version-windows-x64
zip_file=$build/$package.zip
installer=$build/$package-setup.exe
rm -f "$zip_file" "$installer"
# Both get their names only once they have passed their checks under Wine.
zip_built=$build/unchecked-$package.zip
installer_built=$build/unchecked-$package-setup.exe

# The picture tool runs during the build, so it is built for this machine.
cmake -S . -B "$build/host-tools" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELARIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build/host-tools" --target velarin-picture-pixels
cmake -S . -B "$build" -G Ninja "-DCMAKE_TOOLCHAIN_FILE=$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELARIN_WERROR=ON "-DCMAKE_PREFIX_PATH=$qt_prefix" -DQT_HOST_PATH=/usr \
    "-DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$multiarch/cmake" "-DVELARIN_HOST_TOOLS=$build/host-tools/ui" >/dev/null
cmake --build "$build" --target velarin tst_calc tst_form1_layout tst_ui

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
    mkdir -p "$licences"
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
        echo "  and styles\\qwindowsvistastyle.dll, with the libraries Qt builds into them,"
        echo "  built from Debian's source package qt6-base $qt_source_version (with"
        echo "  Debian's patches, nothing else changed: apt-get source"
        echo "  qt6-base=$qt_source_version) by Velarin's scripts/build-windows.sh. You may"
        echo "  put your own build of Qt $qt_version in their place. Their terms:"
        echo "  qt6-base-dev.txt, Debian's copyright file of that source package."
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
cp "$qt_prefix/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
copy_imported_dlls "$stage" "$stage/velarin.exe" "$stage/platforms/qwindows.dll" \
    "$stage/styles/qwindowsvistastyle.dll"
cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$stage/translations/"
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
# so that a hung one fails the script instead of holding it.
export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES='mscoree,mshtml='
unset WINEPATH
# shellcheck source=scripts/xvfb.sh
source scripts/xvfb.sh
start_xvfb "$build/xvfb.log"
start_openbox "$build/openbox.log"
wqy=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc

# A fresh Wine prefix $1 (made the WINEPREFIX) in which Chinese text shows as on
# Windows: Debian's WenQuanYi Micro Hei stands in for Microsoft YaHei and SimSun,
# Windows's Chinese fonts, and is linked behind Wine's own interface fonts.
new_wine_prefix() {
    export WINEPREFIX=$1
    rm -rf "$WINEPREFIX"
    timeout 300 wine wineboot --init >/dev/null 2>&1
    ln -s "$wqy" "$WINEPREFIX/drive_c/windows/Fonts/"
    local family
    for family in 'Microsoft YaHei' SimSun; do
        timeout 60 wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$family" /d 'WenQuanYi Micro Hei' /f >/dev/null
    done
    for family in Tahoma 'Microsoft Sans Serif' 'MS Shell Dlg' 'MS Shell Dlg 2' 'Segoe UI'; do
        timeout 60 wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$family" \
            /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null
    done
    timeout 300 wineserver -w
}

# The test programs run from a folder with the zip's files, Qt's test library
# and the offscreen platform, on which the window's font is Debian's WenQuanYi
# Micro Hei through FreeType as on Linux (QT_QPA_FONTDIR), so that the layout
# tests measure the same captions. The offscreen platform, not the windows one:
# there GDI's text widths and the Windows clipboard's late dataChanged differ
# from what the tests measure on Linux.
new_wine_prefix "$build/wine-tests"
tests=$build/tests-under-wine
rm -rf "$tests"
cp -r "$stage" "$tests"
cp "$build/tst_calc.exe" "$build/tst_form1_layout.exe" "$build/tst_ui.exe" "$tests/"
cp "$qt_prefix/plugins/platforms/qoffscreen.dll" "$tests/platforms/"
copy_imported_dlls "$tests" "$tests"/tst_*.exe "$tests/platforms/qoffscreen.dll"
fontdir=$(winepath -w "$(dirname "$wqy")")
# tst_ui on the two offscreen screens it has on Linux (tests/CMakeLists.txt),
# its configuration beside it: a path with a drive letter would split the
# platform's options at its colon.
cp tests/offscreen-two-screens.json "$tests/"
failed=()
for test in tst_calc tst_form1_layout tst_ui; do
    platform=offscreen
    [ "$test" = tst_ui ] && platform=offscreen:configfile=offscreen-two-screens.json
    log=$build/$test-wine.txt
    rm -f "$log"
    status=0
    (cd "$tests" && timeout 600 wine cmd /c \
        "set QT_QPA_PLATFORM=$platform&& set QT_QPA_FONTDIR=$fontdir&& $test.exe -o $(winepath -w "$log"),txt") ||
        status=$?
    [ -f "$log" ] && grep -E '^(SKIP|FAIL!|XFAIL|XPASS|Totals)' -A2 "$log"
    if [ "$status" -ne 0 ] || ! grep -q '^Totals: .* 0 failed' "$log"; then
        echo "build-windows.sh: $test.exe failed under Wine (exit status $status); its output: $log" >&2
        failed+=("$test")
    fi
done
wineserver -k || true
[ ${#failed[@]} -eq 0 ] || exit 1

# The zip unpacked into a fresh prefix, on the windows platform: it starts, its
# window takes 1520 and 80 and a press on 计算结果, all by keyboard, and each
# result's 复制 (its context menu) puts the expected number on the clipboard.
new_wine_prefix "$build/wine-zip"
unpacked=$build/zip-under-wine
rm -rf "$unpacked"
mkdir -p "$unpacked"
unzip -q "$zip_built" -d "$unpacked"
program=$unpacked/$package
loaded=$build/velarin-wine-loaddll.txt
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
# The window's design is 7350 twips wide (490 px at the design font), so a
# control's place in twips times WIDTH / 7350 is its place in pixels.
at() { echo $(($1 * WIDTH / 7350)); }
window_shot() { import -window root -crop "$((WIDTH + 40))x$((HEIGHT + 240))+$((X - 20))+$((Y - 40))" "$1"; }
window_shot "$build/velarin-wine.png"
# Clicks the result at twips ($1, $2) with the right button, chooses 复制 and
# prints the clipboard.
copy_result() {
    printf '' | xclip -selection clipboard
    xdotool mousemove --window "$window" "$(at "$1")" "$(at "$2")" click 3
    sleep 0.7
    xdotool key Down Return
    sleep 0.7
    xclip -selection clipboard -o 2>/dev/null || true
}
results=$(copy_result 2527 2767)/$(copy_result 2527 3247)/$(copy_result 2527 3727)
# The distance field's own context menu, in Qt's Chinese texts.
xdotool mousemove --window "$window" "$(at 5647)" "$(at 2227)" click 3
sleep 1
window_shot "$build/velarin-wine-field-menu.png"
xdotool key Escape
sleep 0.5
xdotool key alt+F4
status=0
wait "$velarin_pid" || status=$?
echo "build-windows.sh: under Wine 1520 cm and 80 cm gave $results (low beam / high beam / reach);" \
    "screenshots $build/velarin-wine.png and velarin-wine-field-menu.png"
if [ "$results" != 70/80/12160 ] || [ "$status" -ne 0 ]; then
    echo "build-windows.sh: expected 70/80/12160 and exit status 0, got exit status $status" >&2
    exit 1
fi
# It loaded every DLL of the zip, and nothing beside them but Wine's own.
zip_dlls=$(cd "$program" && find . -name '*.dll' -printf '%f\n' | LC_ALL=C sort)
loaded_dlls=$(sed -nE 's/.*Loaded L"([^"]*\.dll)".*: native$/\1/p' "$loaded" | sed 's/.*\\//' | LC_ALL=C sort -u)
if [ "$zip_dlls" != "$loaded_dlls" ]; then
    echo "build-windows.sh: the zip's DLLs and those velarin.exe loaded differ (< zip, > loaded):" >&2
    diff <(echo "$zip_dlls") <(echo "$loaded_dlls") >&2 || true
    exit 1
fi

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

# The installer, run silently in a fresh prefix: it installs the zip's files,
# the Start-menu entry and the uninstaller's entry, and the uninstaller
# removes them all again. Only then is it shipped.
new_wine_prefix "$build/wine-installer"
timeout 300 wine "$installer_built" /S
timeout 300 wineserver -w
installed="$WINEPREFIX/drive_c/Program Files/Velarin"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Velarin 车灯对光.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velarin'
installed_files=$(cd "$installed" && find . -type f | LC_ALL=C sort)
expected_files=$( (cd "$program" && find . -type f && echo ./uninstall.exe) | LC_ALL=C sort)
if [ "$installed_files" != "$expected_files" ] || [ ! -f "$shortcut" ] ||
    ! wine reg query "$uninstall_key" >/dev/null 2>&1; then
    echo "build-windows.sh: the installer did not install the zip's files, the Start-menu entry" \
        "and the uninstaller's entry (< expected, > installed):" >&2
    diff <(echo "$expected_files") <(echo "$installed_files") >&2 || true
    exit 1
fi
timeout 300 wine "C:\\Program Files\\Velarin\\uninstall.exe" /S
timeout 300 wineserver -w
if [ -e "$installed" ] || [ -e "$shortcut" ] || wine reg query "$uninstall_key" >/dev/null 2>&1; then
    echo "build-windows.sh: the uninstaller left files, the Start-menu entry or its entry behind" >&2
    exit 1
fi
wineserver -k || true
mv "$zip_built" "$zip_file"
mv "$installer_built" "$installer"
echo "build-windows.sh: $zip_file ($(stat -c %s "$zip_file") bytes):"
unzip -l "$zip_file" | sed -n '4,$p'
echo "build-windows.sh: $installer ($(stat -c %s "$installer") bytes), installed and uninstalled under Wine"
echo "build-windows.sh: done in $SECONDS s"
