#!/usr/bin/env bash
# Builds the libFuzzer target for calculateAim and runs it on a copy of the seed
# corpus, so fuzz/corpus/ is not grown by the run, with the number fragments of
# fuzz/aim.dict (both written by fuzz/make_corpus.py).
#
#   fuzz/run.sh [BUILD_DIR]      default BUILD_DIR: build-fuzz at the repository root
#   FUZZ_RUNS=N fuzz/run.sh      number of inputs to run (default 200000)
#
# Needs the Debian 12 packages clang, libclang-rt-14-dev (the libFuzzer and
# sanitizer runtimes), pkg-config and qt6-base-dev; missing ones are installed
# (through sudo when not root). Exits non-zero when an input crashes, trips a
# sanitizer or breaks one of the target's checks; the input is then saved in
# BUILD_DIR as crash-<hash>.
set -euo pipefail

# A relative BUILD_DIR is taken from the directory the script was started in.
build_dir=$(realpath -m "${1:-$(dirname "$0")/../build-fuzz}")
cd "$(dirname "$0")/.."

source scripts/deps.sh
install_missing clang libclang-rt-14-dev pkg-config qt6-base-dev

if pkg-config --exists Qt6Core; then
    read -r -a qt_flags <<<"$(pkg-config --cflags --libs Qt6Core)"
else
    # Debian's qt6-base-dev without its .pc file: its multiarch include folder.
    qt_include=$(dirname "$(find /usr/include -maxdepth 3 -type d -path '*/qt6/QtCore' | head -n 1)")
    [ -d "$qt_include" ] || { echo "run.sh: no Qt 6 headers found (qt6-base-dev)" >&2; exit 1; }
    qt_flags=(-I"$qt_include" -I"$qt_include/QtCore" -DQT_CORE_LIB -lQt6Core)
fi

mkdir -p "$build_dir"
target="$build_dir/fuzz_calculate_aim"
echo "Building $target"
clang++ -std=c++2b -g -O1 -fPIC \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -Icalc \
    calc/aim_formulas.cpp calc/calculate_aim.cpp fuzz/fuzz_calculate_aim.cpp \
    "${qt_flags[@]}" \
    -o "$target"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r fuzz/corpus "$work/corpus"

runs=${FUZZ_RUNS:-200000}
log="$build_dir/fuzz.log"
echo "Fuzzing calculateAim: $runs runs, log in $log"
start=$(date +%s.%N)
status=0
"$target" "$work/corpus" \
    -runs="$runs" -timeout=10 -max_len=1024 -dict=fuzz/aim.dict -print_final_stats=1 \
    -artifact_prefix="$build_dir/" >"$log" 2>&1 || status=$?
end=$(date +%s.%N)

if [ "$status" -ne 0 ]; then
    tail -n 40 "$log" >&2
    echo "run.sh: fuzzing failed (exit $status); the input is in $build_dir/crash-* (see $log)" >&2
    exit "$status"
fi

done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
ran=$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$log" | grep -oE '[0-9]+$' || echo "?")
wall=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", e - s }')
rate=$(awk -v n="$ran" -v t="$wall" 'BEGIN { if (t > 0 && n + 0 > 0) printf "%.0f", n / t; else print "?" }')
echo "${done_line:-no DONE line in $log}"
echo "fuzz_calculate_aim passed: $ran runs in $wall s ($rate runs/s), no invariant broken"
