#!/usr/bin/env bash
# Builds Velarin and runs all its tests, installing what they need on Debian 12
# or 13: the style check (clang-format, shellcheck), the whole suite, a bounded
# libFuzzer run of the calculation, and the whole suite again built with
# AddressSanitizer and UndefinedBehaviorSanitizer. Every build here treats
# compiler warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
install_missing "${build_packages[@]}" "${test_packages[@]}" "${fuzz_packages[@]}"

jobs=$(nproc)

# ctest names a skipped test but not why: a test that skips says why in a line
# "SKIP: …" of its output, which this prints after the suite of DIR.
skip_reasons() {
    awk '/^[0-9]+\/[0-9]+ Test: /{name=$3} /^SKIP: /{print name " skipped: " substr($0, 7)}' \
        "$1/Testing/Temporary/LastTest.log"
}

# Each stage says so as it starts, so that the log reads stage by stage.
stage() {
    echo "==== scripts/test.sh: $*"
}

# How many tests the suite of DIR ran, read from its ctest output (kept in
# DIR/ctest-output.txt), and how many of them were skipped.
suite_size() {
    local output=$1/ctest-output.txt total skipped
    total=$(sed -nE 's/^[0-9]+% tests passed, 0 tests failed out of ([0-9]+)$/\1/p' "$output" | tail -n 1)
    skipped=$(grep -cE '^[[:space:]]+[0-9]+ - .* \(Skipped\)$' "$output" || true)
    if [ "$skipped" -gt 0 ]; then
        echo "$total tests, $skipped skipped"
    else
        echo "$total tests"
    fi
}

stage "style: clang-format and shellcheck (scripts/check-style.sh)"
scripts/check-style.sh

# The ctest test "style" is the check just made, so the suites leave it out.
stage "build with warnings as errors in build, and the suite"
cmake --preset dev
cmake --build --preset dev
ctest --test-dir build --output-on-failure -j"$jobs" -LE '^style$' | tee build/ctest-output.txt ||
    { skip_reasons build; exit 1; }
skip_reasons build

stage "fuzzing calculateAim (fuzz/run.sh in build-fuzz)"
VELARIN_WERROR=ON fuzz/run.sh build-fuzz

# Any sanitizer report ends its test with a failure.
stage "build with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize, and the suite"
cmake --preset sanitize
cmake --build --preset sanitize
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -LE '^style$' |
    tee build-sanitize/ctest-output.txt || { skip_reasons build-sanitize; exit 1; }
skip_reasons build-sanitize

# Reached only when every stage passed (set -e ends the script at a failure).
echo "scripts/test.sh: all passed: style, build and suite ($(suite_size build)), fuzzing," \
    "sanitizer build and suite ($(suite_size build-sanitize))"
