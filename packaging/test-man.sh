#!/usr/bin/env bash
# Installs the build into a scratch prefix and renders its manual pages, the
# English one and the Simplified Chinese one, with every groff warning on: each
# must render without a warning, within 80 columns, with the program's version and
# the texts the window shows, and man must find the Chinese page for a
# Chinese locale.
# Usage: test-man.sh CMAKE BUILD_DIR SCRATCH_DIR VERSION
set -euo pipefail
cmake=$1 build=$2 scratch=$3 version=$4

# shellcheck source=packaging/scratch.sh
source "$(dirname "$0")/scratch.sh"
use_scratch man "$scratch"

install_scratch "$cmake" "$build"
man_dir=$prefix/share/man
english=$man_dir/man1/velarin.1.gz
chinese=$man_dir/zh_CN/man1/velarin.1.gz

# A Chinese UTF-8 locale, built into the scratch folder when the machine has none.
chinese_locale=zh_CN.UTF-8
if ! locale -a | grep -qix 'zh_CN\.utf-\?8'; then
    mkdir "$work/locale"
    if localedef -i zh_CN -f UTF-8 "$work/locale/$chinese_locale" >"$work/localedef.log" 2>&1; then
        export LOCPATH=$work/locale
    else
        echo "NOTE: no zh_CN UTF-8 locale here and localedef could not make one;" \
            "the Chinese page is rendered under C.UTF-8 only"
        chinese_locale=''
    fi
fi

# Texts of the window that both pages must show: the button, the status texts
# and the title of the digit check's box.
window_texts=(计算结果 请输入数据 离地高度无效 离墙距离无效 照射距离无效 请输入照射距离
    照射距离为零 结果超出范围 错误 请输入有效数值)

# render PAGE LOCALE NAME: renders PAGE under LOCALE into $work/NAME.txt.
# --warnings=w turns on every groff warning; plain --warnings adds only the
# macro ones to troff's default set (an undefined register or a stray .el is
# then not reported).
render() {
    local page=$1 locale=$2 name=$3
    LC_ALL=$locale MANWIDTH=80 man --warnings=w -E UTF-8 -l "$page" \
        >"$work/$name.txt" 2>"$work/$name.warnings" || fail "man could not render $page under $locale"
    [ -s "$work/$name.txt" ] || fail "$page rendered empty under $locale"
    if [ -s "$work/$name.warnings" ]; then
        cat "$work/$name.warnings" >&2
        fail "$page renders with warnings under $locale"
    fi
    # wc -L counts a Chinese character as two columns in a UTF-8 locale.
    local widest
    widest=$(LC_ALL=$locale wc -L <"$work/$name.txt")
    [ "$widest" -le 80 ] || fail "$page is $widest columns wide under $locale"
    grep -q "Velarin $version" "$work/$name.txt" || fail "$page does not name Velarin $version"
    local text
    for text in "${window_texts[@]}"; do
        grep -qF "$text" "$work/$name.txt" || fail "$page does not mention $text"
    done
    echo "PASS: $page renders without warnings under $locale"
}

render "$english" C.UTF-8 en
render "$chinese" C.UTF-8 zh
# man-db sets Chinese line breaking itself for a page under man/zh_CN; a copy
# anywhere else (man -l FILE) must break its lines too.
cp "$chinese" "$work/velarin.zh_CN.1.gz"
render "$work/velarin.zh_CN.1.gz" C.UTF-8 zh-elsewhere
if [ -n "$chinese_locale" ]; then
    render "$english" "$chinese_locale" en-zh-locale
    render "$chinese" "$chinese_locale" zh-zh-locale
fi
grep -q '^NAME$' "$work/en.txt" || fail "the English page has no NAME section"
grep -q '^名称$' "$work/zh.txt" || fail "the Chinese page has no 名称 section"

# The NAME lines as apropos and whatis read them.
for page in "$english" "$chinese"; do
    whatis_line=$(lexgrog "$page") || fail "lexgrog cannot parse the NAME section of $page"
    [[ "$whatis_line" == *': "velarin - '?* ]] || fail "unexpected whatis entry: $whatis_line"
done

# man finds the page of the reader's language in the installed tree.
found=$(LC_ALL=C.UTF-8 LANGUAGE='' MANPATH=$man_dir man -w velarin)
[ "$found" = "$english" ] || fail "man -w velarin under C.UTF-8 gives $found, not $english"
if [ -n "$chinese_locale" ]; then
    found=$(LC_ALL=$chinese_locale LANGUAGE='' MANPATH=$man_dir man -w velarin)
    [ "$found" = "$chinese" ] || fail "man -w velarin under $chinese_locale gives $found, not $chinese"
fi

echo "PASS: the manual pages render cleanly and are found by language"
