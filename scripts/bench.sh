#!/usr/bin/env bash
# Builds Velarin's benchmarks in build-bench (Release) and runs them, installing
# what they need on Debian 12, then prints the figures as a Markdown table:
#  - start-up time (exec to window mapped) and peak resident memory of velarin
#    against a one-label Chinese Qt window, alternated on one Xvfb server;
#  - the cost of one calculateAim call and of building a Form1.
# ROUNDS (default 20) launches of each program are measured after one warm-up
# launch of each; SETTLE_MS (default 300) is how long a program runs on after
# its window is mapped before it is ended. The raw figures of the last run stay
# in build-bench/bench-results.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_missing "${build_packages[@]}" libbenchmark-dev libxcb1-dev xvfb time

rounds=${ROUNDS:-20}
settle_ms=${SETTLE_MS:-300}
build="build-bench"
results=$build/bench-results
began=$(date +%s)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVELARIN_BUILD_BENCH=ON -DVELARIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target velarin velarin-baseline velarin-mapwatch bench_calc
rm -rf "$results"
mkdir -p "$results"

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# One X server and no window manager: a top-level window is a child of the root.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$results/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
[ -s "$work/display" ] || { echo "Xvfb did not start:" >&2; cat "$results/xvfb.log" >&2; exit 1; }
display=:$(head -n1 "$work/display")

# Both programs run with exactly this environment.
mkdir -m 700 "$work/runtime"
clean_env=(env -i PATH=/usr/bin:/bin HOME="${HOME:-/tmp}" LANG=C.UTF-8 DISPLAY="$display"
    QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime")

# Launches one program once under GNU time (on this private server its window
# is the only one mapped, whatever its title) and appends "milliseconds-to-map
# peak-kilobytes" to its results file.
measure() {
    local name=$1 program=$2
    local ms
    if ! ms=$("${clean_env[@]}" "$build/bench/velarin-mapwatch" \
        --settle-ms "$settle_ms" -- /usr/bin/time -f %M -o "$work/rss" "$program" \
        2>>"$results/$name.log"); then
        echo "Measuring $name failed:" >&2
        cat "$results/$name.log" >&2
        exit 1
    fi
    echo "$ms $(tail -n1 "$work/rss")" >>"$results/$name.txt"
}

velarin=(velarin "$build/app/velarin")
baseline=(baseline "$build/bench/velarin-baseline")

echo "Start-up: $rounds rounds of the baseline and velarin, alternated, on display $display"
measure "${baseline[@]}"
measure "${velarin[@]}"
rm -f "$results/baseline.txt" "$results/velarin.txt" # the warm-up round
for _ in $(seq "$rounds"); do
    measure "${baseline[@]}"
    measure "${velarin[@]}"
done

median() { # FILE COLUMN PRINTF-FORMAT
    sort -g -k"$2" "$1" | awk -v c="$2" -v f="$3" '{ v[NR] = $c }
        END { printf f, (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
v_ms=$(median "$results/velarin.txt" 1 %.1f)
b_ms=$(median "$results/baseline.txt" 1 %.1f)
v_kb=$(median "$results/velarin.txt" 2 %.0f)
b_kb=$(median "$results/baseline.txt" 2 %.0f)

echo "calculateAim and Form1: Google Benchmark, 5 repetitions"
if ! env QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 "$build/bench/bench_calc" \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$results/calc.csv" --benchmark_out_format=csv \
    >"$results/calc.txt" 2>&1; then
    cat "$results/calc.txt" >&2
    exit 1
fi
calc() { # the median of a benchmark: "name_median",iterations,real_time,cpu_time,time_unit,...
    awk -F, -v n="\"$1_median\"" '$1 == n { unit = $5 == "us" ? "µs" : $5; printf "%.3g %s", $3, unit }' \
        "$results/calc.csv"
}

cat <<EOF

$(date +%F), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), \
$(awk '/MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo) RAM

| Start-up on Xvfb (median of $rounds) | velarin | baseline | velarin / baseline | goal |
| --- | ---: | ---: | ---: | ---: |
| exec to window mapped | $v_ms ms | $b_ms ms | $(ratio "$v_ms" "$b_ms") | ≤ 1.10 |
| peak resident memory | $v_kb KiB | $b_kb KiB | $(ratio "$v_kb" "$b_kb") | ≤ 1.10 |

| Google Benchmark (median of 5) | time | goal |
| --- | ---: | ---: |
| calculateAim, standard slope | $(calc BM_CalculateAim_StandardSlope) | < 2 µs |
| calculateAim, required reach | $(calc BM_CalculateAim_RequiredReach) | < 2 µs |
| calculateAim, empty field | $(calc BM_CalculateAim_EmptyField) | < 2 µs |
| building a Form1 | $(calc BM_BuildForm1) | |

The whole run took $(($(date +%s) - began)) s, the build included.
EOF
