#!/usr/bin/env bash
# Builds Velarin's benchmarks in build-bench (Release) and runs them, installing
# what they need on Debian 12 or 13, then prints the figures as Markdown tables,
# headed by the commit they were measured on:
#  - start-up of velarin against a one-label Chinese Qt window of the same
#    size and against velarin's own captions, lines and car in plain widgets,
#    alternated on one private Xvfb server with one private D-Bus session bus,
#    as a desktop session has: exec to window mapped, exec to first paint, and
#    peak resident memory, with medians and spread; then, once for each, the
#    instructions the main thread runs from exec to the first paint (callgrind);
#  - the instructions of one press against its four conversions alone (callgrind);
#  - Google Benchmark, offscreen: one calculateAim call against its conversions
#    alone, building a Form1, and a press and repaints with a huge text in the
#    height field.
# All programs see the same fonts on every machine: a private fontconfig
# configuration lists only the fonts the window uses and their packages' rules.
# The script refuses to measure a tree with uncommitted changes, whose figures
# would name no commit; BENCH_DIRTY=1 measures it anyway and says so in the
# figures' heading.
# ROUNDS (default 20) launches of each program are measured after one warm-up
# launch of each; SETTLE_MS (default 300) is how long a program runs on after
# its first paint before it is ended; HUGE_TIMEOUT (default 300) bounds each
# huge-text row in seconds. The raw figures of the last run stay in
# build-bench/bench-results.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
# shellcheck source=scripts/xvfb.sh
source scripts/xvfb.sh

# The figures name the tree they describe.
commit=$(git rev-parse HEAD 2>/dev/null) || commit=
tree_state=
if [ -z "$commit" ]; then
    echo "bench.sh: not a git checkout: the figures will name no commit" >&2
    commit=unknown tree_state=" (not a git checkout)"
elif [ -n "$(git status --porcelain)" ]; then
    if [ "${BENCH_DIRTY:-0}" != 1 ]; then
        echo "bench.sh: the tree has uncommitted changes; commit them first, or set" \
            "BENCH_DIRTY=1 to measure it anyway (the figures then say so):" >&2
        git status --short >&2
        exit 1
    fi
    tree_state=" WITH UNCOMMITTED CHANGES (these figures describe no commit)"
    echo "bench.sh: MEASURING A TREE WITH UNCOMMITTED CHANGES (BENCH_DIRTY=1)" >&2
fi

# The fonts the window uses: its captions' Latin font (DejaVu Sans, which Qt's
# fontconfig dependency brings) and its Chinese font (WenQuanYi Micro Hei, of
# build_packages), with fontconfig's own rules.
font_packages=(fontconfig-config fonts-dejavu-core fonts-wqy-microhei)
install_missing "${build_packages[@]}" libbenchmark-dev libxcb1-dev libxcb-damage0-dev xvfb time \
    dbus-daemon valgrind fontconfig "${font_packages[@]}"

rounds=${ROUNDS:-20}
settle_ms=${SETTLE_MS:-300}
huge_timeout=${HUGE_TIMEOUT:-300}
build="build-bench" # the folder of the preset bench (CMakePresets.json)
results=$build/bench-results
began=$(date +%s)

cmake --preset bench >/dev/null
cmake --build --preset bench
rm -rf "$results"
mkdir -p "$results"

work=$(mktemp -d)

# A private fontconfig configuration: the font folders and the rules of
# font_packages alone, so that what else the machine has installed (each font
# package adds fonts and rules that every program parses at start) moves no
# figure. A private cache, built here, and a private home, so that no user's
# fontconfig settings count either.
is_font_package() { # PATH: owned by one of font_packages
    local owner
    owner=$(dpkg-query -S "$1" 2>/dev/null | head -n1) || return 1
    owner=${owner%%:*}
    printf '%s\n' "${font_packages[@]}" | grep -qxF "$owner"
}
mkdir -p "$work/fonts/conf.d" "$work/fonts/cache" "$work/home"
mapfile -t font_dirs < <(dpkg-query -L "${font_packages[@]}" | grep -E '\.(ttf|ttc|otf)$' |
    xargs -n1 dirname | sort -u)
for rule in /etc/fonts/conf.d/*.conf; do
    if is_font_package "$rule" || is_font_package "$(readlink -f "$rule")"; then
        ln -s "$(readlink -f "$rule")" "$work/fonts/conf.d/${rule##*/}"
    fi
done
{
    echo '<?xml version="1.0"?>'
    echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
    echo '<fontconfig>'
    for dir in "${font_dirs[@]}"; do echo "  <dir>$dir</dir>"; done
    echo "  <cachedir>$work/fonts/cache</cachedir>"
    echo "  <include ignore_missing=\"yes\">$work/fonts/conf.d</include>"
    echo '</fontconfig>'
} >"$work/fonts/fonts.conf"
font_env=(env -i PATH=/usr/bin:/bin HOME="$work/home" FONTCONFIG_FILE="$work/fonts/fonts.conf")
"${font_env[@]}" fc-cache >/dev/null
# Only those fonts, whatever a rule included.
"${font_env[@]}" fc-list --format '%{file}\n' | sort -u >"$results/fonts.txt"
while read -r file; do
    if ! printf '%s\n' "${font_dirs[@]}" | grep -qxF "$(dirname "$file")"; then
        echo "bench.sh: the private font configuration lists $file, from outside ${font_packages[*]}" >&2
        exit 1
    fi
done <"$results/fonts.txt"
fonts=$("${font_env[@]}" fc-list --format '%{family[0]}\n' | sort -u | paste -sd, - | sed 's/,/, /g')
bus_pid=
cleanup() {
    if [ -n "$bus_pid" ]; then
        kill "$bus_pid" 2>/dev/null || true
        wait "$bus_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
# Set before start_xvfb, which puts the server's end in front of it.
trap cleanup EXIT

# One X server and no window manager: a top-level window is a child of the root.
start_xvfb "$results/xvfb.log"
mkdir -m 700 "$work/runtime"
base_env=("${font_env[@]}" LANG=C.UTF-8 DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$work/runtime")

# One session bus for the whole run, a child of this script (no --fork), so
# that it ends with it. Without one, each Qt program would start a bus of its
# own through dbus-launch and leave it behind.
"${base_env[@]}" dbus-daemon --session --nofork --print-address=3 3>"$work/bus" \
    2>"$results/dbus.log" &
bus_pid=$!
poll_until 100 test -s "$work/bus" || { echo "dbus-daemon did not start:" >&2; cat "$results/dbus.log" >&2; exit 1; }
bus=$(head -n1 "$work/bus")

# Both programs run with exactly this environment.
clean_env=("${base_env[@]}" QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS="$bus")

# Launches one program once under GNU time (on this private server its window
# is the only one mapped, whatever its title) and appends "ms-to-map
# ms-to-first-paint width height peak-KiB" to its results file. A reading
# with a field missing, or no memory figure from time, ends the run.
measure() {
    local name=$1
    shift
    local line rss
    rm -f "$work/rss"
    if ! line=$("${clean_env[@]}" "$build/bench/velarin-mapwatch" \
        --settle-ms "$settle_ms" -- /usr/bin/time -f %M -o "$work/rss" "$@" \
        2>>"$results/$name.log"); then
        echo "Measuring $name failed:" >&2
        cat "$results/$name.log" >&2
        exit 1
    fi
    rss=$(tail -n1 "$work/rss" 2>/dev/null) || rss=
    if ! [[ "$line $rss" =~ ^[0-9.]+\ [0-9.]+\ [1-9][0-9]*\ [1-9][0-9]*\ [1-9][0-9]*$ ]]; then
        echo "Measuring $name gave an empty or partial reading: '$line' and peak memory '$rss'" >&2
        cat "$results/$name.log" >&2
        exit 1
    fi
    echo "$line $rss" >>"$results/$name.txt"
}

# velarin's window grows with the font; the baselines get the size it had.
echo "Start-up: $rounds rounds of the two baselines and velarin, alternated, on display $DISPLAY"
measure velarin "$build/app/velarin"
read -r _ _ width height _ <"$results/velarin.txt"
velarin=(velarin "$build/app/velarin")
baseline=(baseline "$build/bench/velarin-baseline" "$width" "$height")
same=(same "$build/bench/velarin-same-content" "$width" "$height")
for program in baseline same; do
    if [ "$program" = baseline ]; then measure "${baseline[@]}"; else measure "${same[@]}"; fi
    read -r _ _ b_width b_height _ <"$results/$program.txt"
    if [ "$b_width" != "$width" ] || [ "$b_height" != "$height" ]; then
        echo "The $program window is ${b_width}x$b_height, velarin's ${width}x$height" >&2
        exit 1
    fi
done
for program in velarin baseline same; do
    mv "$results/$program.txt" "$results/$program-warm-up.txt"
done
for _ in $(seq "$rounds"); do
    measure "${baseline[@]}"
    measure "${same[@]}"
    measure "${velarin[@]}"
done

# The instructions that a program's main thread runs from exec to the end of
# its first paint: callgrind counts them up to the first return from
# QBackingStore::flush, which hands the painted window to the X server, and
# dumps the count there; the program is then killed. Unlike the times, the
# count hardly moves from one run to the next. Writes it to NAME-instructions.txt.
instructions() { # NAME COMMAND [ARG...]
    local name=$1
    shift
    local out=$work/callgrind-$name pid
    "${clean_env[@]}" valgrind --tool=callgrind --separate-threads=yes \
        --dump-after='QBackingStore::flush*' --callgrind-out-file="$out" "$@" \
        2>"$results/$name-callgrind.log" &
    pid=$!
    for _ in $(seq 1200); do
        grep -qs '^totals:' "$out.1-01" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if ! grep -qs '^totals:' "$out.1-01"; then
        echo "Counting the instructions of $name failed:" >&2
        cat "$results/$name-callgrind.log" >&2
        exit 1
    fi
    cp "$out.1-01" "$results/$name.callgrind"
    awk '/^totals:/ { print $2 }' "$out.1-01" >"$results/$name-instructions.txt"
    if ! grep -qx '[1-9][0-9]*' "$results/$name-instructions.txt"; then
        echo "Counting the instructions of $name gave no count" >&2
        exit 1
    fi
}
echo "Instructions to the first paint: callgrind, once for each program"
instructions "${velarin[@]}"
instructions "${baseline[@]}"
instructions "${same[@]}"

# The instructions of one standard-slope press and of its four conversions
# alone: callgrind counts only inside bench_calc's loop of N of them, for
# N = 1000 and 2000; the difference over 1000 is what one more costs, without
# what the first one sets up. Writes the count to NAME-press-instructions.txt.
press_instructions() { # press|conversions
    local what=$1 n counts=()
    for n in 1000 2000; do
        "${font_env[@]}" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 XDG_RUNTIME_DIR="$work/runtime" \
            valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*::repeated*' \
            --callgrind-out-file="$work/repeat-$what-$n" "$build/bench/bench_calc" --repeat "$what" \
            "$n" 2>"$results/repeat-$what-$n.log"
        counts+=("$(awk '/^totals:/ { print $2 }' "$work/repeat-$what-$n")")
    done
    cp "$work/repeat-$what-2000" "$results/repeat-$what.callgrind"
    if ! [[ "${counts[0]} ${counts[1]}" =~ ^[1-9][0-9]*\ [1-9][0-9]*$ ]] || ((counts[1] <= counts[0])); then
        echo "Counting the instructions of $what gave '${counts[*]}'" >&2
        exit 1
    fi
    awk -v a="${counts[0]}" -v b="${counts[1]}" 'BEGIN { printf "%.0f\n", (b - a) / 1000 }' \
        >"$results/$what-press-instructions.txt"
}
echo "Instructions of one press and of its conversions: callgrind"
press_instructions press
press_instructions conversions

# The processes still running that were started in the programs' environment
# (a bus a program started for itself would be one of them).
check_leftovers() {
    local environ pid found=()
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [ "$pid" != "$bus_pid" ] || continue
        if tr '\0' '\n' 2>/dev/null <"$environ" | grep -qxF "XDG_RUNTIME_DIR=$work/runtime"; then
            found+=("$(ps -o pid=,args= -p "$pid" || true)")
        fi
    done
    [ ${#found[@]} -eq 0 ] && return 0
    echo "Left running by the benchmark:" >&2
    printf '%s\n' "${found[@]}" >&2
    exit 1
}

# The session bus ends now that no program uses it; nothing may outlive it.
check_leftovers
kill "$bus_pid"
wait "$bus_pid" 2>/dev/null || true
bus_pid=
check_leftovers

quantile() { # FILE COLUMN Q (0..1): linear between the two nearest values
    sort -g -k"$2" "$1" | awk -v c="$2" -v q="$3" '{ v[NR] = $c }
        END { p = 1 + (NR - 1) * q; i = int(p); f = p - i
              printf "%.1f", (i < NR) ? v[i] + f * (v[i + 1] - v[i]) : v[i] }'
}
median() { quantile "$1" "$2" 0.5; }
spread() { # FILE COLUMN: "min–max (IQR q1–q3)"
    echo "$(quantile "$1" "$2" 0)–$(quantile "$1" "$2" 1) (IQR $(quantile "$1" "$2" 0.25)–$(
        quantile "$1" "$2" 0.75))"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
v=$results/velarin.txt
b=$results/baseline.txt
s=$results/same.txt
v_map=$(median "$v" 1) b_map=$(median "$b" 1) s_map=$(median "$s" 1)
v_paint=$(median "$v" 2) b_paint=$(median "$b" 2) s_paint=$(median "$s" 2)
v_kb=$(median "$v" 5) b_kb=$(median "$b" 5) s_kb=$(median "$s" 5)
v_ir=$(cat "$results/velarin-instructions.txt")
b_ir=$(cat "$results/baseline-instructions.txt")
s_ir=$(cat "$results/same-instructions.txt")
p_ir=$(cat "$results/press-press-instructions.txt")
c_ir=$(cat "$results/conversions-press-instructions.txt")
mega() { awk -v n="$1" 'BEGIN { printf "%.2f M", n / 1e6 }'; }

echo "Google Benchmark, offscreen: 7 repetitions, interleaved at random"
bench_env=(env QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 XDG_RUNTIME_DIR="$work/runtime")
if ! "${bench_env[@]}" "$build/bench/bench_calc" --benchmark_filter=-huge \
    --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$results/calc.csv" --benchmark_out_format=csv \
    >"$results/calc.txt" 2>&1; then
    cat "$results/calc.txt" >&2
    exit 1
fi

# The huge-text rows, by benchmark name: each action on digits "1" and on "1."
# followed by digits.
huge_rows() {
    local text kind
    for text in HugeHeight HugeFraction; do
        for kind in CalculateAim Press RepaintLabel5 RepaintField RepaintWindow; do
            echo "huge$kind/$text"
        done
    done
}

# The huge-text rows one at a time, each bounded: a row that hangs is reported
# as such and the others still run.
echo "Huge texts: 3 repetitions of each row, each row within $huge_timeout s"
for row in $(huge_rows); do
    for size in 100000 1000000 10000000; do
        name=$row/$size
        out=$results/huge-${name//\//-}
        if ! timeout "$huge_timeout" "${bench_env[@]}" "$build/bench/bench_calc" \
            --benchmark_filter="^$name\$" --benchmark_repetitions=3 \
            --benchmark_report_aggregates_only=true \
            --benchmark_out="$out.csv" --benchmark_out_format=csv >"$out.txt" 2>&1; then
            echo "\"${name}_median\",,over $huge_timeout s" >"$out.csv"
        fi
    done
done
cat "$results"/huge-*.csv >"$results/huge.csv"
check_leftovers

# A statistic of a benchmark from its CSV: "name_stat",iterations,real_time,cpu_time,time_unit,...
stat() { # FILE NAME STAT
    awk -F, -v n="\"$2_$3\"" '$1 == n {
        if ($5 == "") { print $3; exit }
        unit = $5 == "us" ? "µs" : $5; printf "%.3g %s", $3, unit }' "$1"
}
calc() { stat "$results/calc.csv" "$1" median; }
huge() { stat "$results/huge.csv" "$1" median; }
raw() { # the real time of a statistic, in its unit
    awk -F, -v n="\"$1_$2\"" '$1 == n { print $3 }' "$results/calc.csv"
}
press=BM_CalculateAim_StandardSlope
alone=BM_ConversionsAlone_StandardSlope

cat <<EOF

Commit $commit$tree_state.

$(date +%F), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), \
$(awk '/MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo) RAM; \
both windows ${width} × ${height} px; fonts: $fonts

Baseline: one label; same content: velarin's captions, lines and car in plain widgets.

| Start-up on Xvfb with a session bus (median of $rounds) | velarin | baseline | same content | velarin / baseline | velarin / same content | goals |
| --- | ---: | ---: | ---: | ---: | ---: | ---: |
| instructions, exec to first paint (callgrind, main thread) | $(mega "$v_ir") | $(mega "$b_ir") | $(mega "$s_ir") | $(ratio "$v_ir" "$b_ir") | $(ratio "$v_ir" "$s_ir") | ≤ 1.20, ≤ 1.02 |
| exec to window mapped | $v_map ms | $b_map ms | $s_map ms | $(ratio "$v_map" "$b_map") | $(ratio "$v_map" "$s_map") | |
| exec to first paint | $v_paint ms | $b_paint ms | $s_paint ms | $(ratio "$v_paint" "$b_paint") | $(ratio "$v_paint" "$s_paint") | ≤ 1.10 |
| peak resident memory | $v_kb KiB | $b_kb KiB | $s_kb KiB | $(ratio "$v_kb" "$b_kb") | $(ratio "$v_kb" "$s_kb") | ≤ 1.05, ≤ 1.03 |

| A standard-slope press (callgrind) | instructions | goal |
| --- | ---: | ---: |
| calculateAim | $p_ir | |
| its four conversions alone | $c_ir | |
| press / conversions | $(ratio "$p_ir" "$c_ir") | ≤ 1.05 |

| Spread, min–max (IQR), ms | velarin | baseline | same content |
| --- | --- | --- | --- |
| exec to window mapped | $(spread "$v" 1) | $(spread "$b" 1) | $(spread "$s" 1) |
| exec to first paint | $(spread "$v" 2) | $(spread "$b" 2) | $(spread "$s" 2) |

| Google Benchmark (median of 7) | time | goal |
| --- | ---: | ---: |
| calculateAim, standard slope | $(calc $press) | |
| its conversions alone (2 toDouble, 2 toString) | $(calc $alone) | |
| press / conversions, medians (least times) | $(ratio "$(raw $press median)" "$(raw $alone median)") ($(
    ratio "$(raw $press min)" "$(raw $alone min)")) | ≤ 1.15 |
| calculateAim, required reach | $(calc BM_CalculateAim_RequiredReach) | |
| calculateAim, empty field | $(calc BM_CalculateAim_EmptyField) | |
| building a Form1 | $(calc BM_BuildForm1) | |

| Huge height text (median of 3) | 1e5 characters | 1e6 | 1e7 |
| --- | ---: | ---: | ---: |
$(for row in $(huge_rows); do
    printf '| %s |' "$row"
    for size in 100000 1000000 10000000; do printf ' %s |' "$(huge "$row/$size")"; done
    echo
done)

The whole run took $(($(date +%s) - began)) s, the build included.
EOF
