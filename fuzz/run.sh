#!/usr/bin/env bash
# Builds the libFuzzer target for calculateAim and runs it on a copy of the seed
# corpus, so fuzz/corpus/ is not grown by the run, with the number fragments of
# fuzz/aim.dict (both written by fuzz/make_corpus.py).
#
#   fuzz/run.sh [BUILD_DIR]      default BUILD_DIR: build-fuzz at the repository root
#   FUZZ_RUNS=N fuzz/run.sh      number of inputs to run (default 200000)
#   VELARIN_WERROR=ON fuzz/run.sh  compiler warnings are errors (as in scripts/test.sh)
#
# The target is the CMake target fuzz_calculate_aim of a build configured with
# the preset fuzz of CMakePresets.json (-DVELARIN_FUZZ=ON and clang++) in
# BUILD_DIR (only it and the library are built).
# Needs the Debian packages of scripts/deps.sh (build_packages, fuzz_packages);
# missing ones are installed (through sudo when not root). Exits non-zero when
# an input crashes, trips a sanitizer or breaks one of the target's checks; the
# input is then saved in BUILD_DIR as crash-<hash>.
set -euo pipefail

# A relative BUILD_DIR is taken from the directory the script was started in.
build_dir=$(realpath -m "${1:-$(dirname "$0")/../build-fuzz}")
cd "$(dirname "$0")/.."

# shellcheck source=scripts/deps.sh
source scripts/deps.sh
install_missing "${build_packages[@]}" "${fuzz_packages[@]}"

# The preset fuzz of CMakePresets.json (clang++, -O1 -g as libFuzzer's
# documentation suggests, without NDEBUG), in BUILD_DIR.
cmake --preset fuzz -B "$build_dir" -DVELARIN_WERROR="${VELARIN_WERROR:-OFF}" >/dev/null
cmake --build "$build_dir" --target fuzz_calculate_aim
target="$build_dir/fuzz/fuzz_calculate_aim"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r fuzz/corpus "$work/corpus"

runs=${FUZZ_RUNS:-200000}
log="$build_dir/fuzz.log"
echo "Fuzzing calculateAim: $runs runs, log in $log"
start=$(date +%s.%N)
status=0
"$target" "$work/corpus" \
    -runs="$runs" -timeout=10 -max_len=4096 -dict=fuzz/aim.dict -print_final_stats=1 \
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
