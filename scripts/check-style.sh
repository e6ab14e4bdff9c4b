#!/usr/bin/env bash
# Checks the repository's style, as scripts/test.sh and the ctest test "style"
# do: every git-tracked C++ file (*.cpp, *.h) against the root .clang-format
# with clang-format --dry-run -Werror, and every git-tracked shell script (*.sh
# and .ci/run) with shellcheck -x. Lists what fails and exits non-zero then.
# Needs git, clang-format and shellcheck (scripts/deps.sh, test_packages).
# To fix a C++ file in place: clang-format -i FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

# Only files that are there: one deleted but not yet committed is skipped.
tracked() {
    local file
    while IFS= read -r -d '' file; do
        if [ -f "$file" ]; then printf '%s\n' "$file"; fi
    done < <(git ls-files -z -- "$@")
}
mapfile -t sources < <(tracked '*.cpp' '*.h')
mapfile -t scripts < <(tracked '*.sh' .ci/run)

status=0
unformatted=()
for file in "${sources[@]}"; do
    clang-format --style=file --dry-run -Werror "$file" 2>/dev/null || unformatted+=("$file")
done
if [ ${#unformatted[@]} -gt 0 ]; then
    echo "check-style: not formatted as .clang-format says (clang-format -i FILE fixes it):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    echo "The first of them:" >&2
    { clang-format --style=file --dry-run "${unformatted[0]}" 2>&1 || true; } | head -n 20 >&2
    status=1
fi

# Run from the root, which the scripts' "shellcheck source=" paths are relative to.
if ! shellcheck -x "${scripts[@]}"; then
    echo "check-style: shellcheck -x finds problems in the scripts above" >&2
    status=1
fi

[ "$status" -ne 0 ] ||
    echo "check-style: ${#sources[@]} C++ files formatted, ${#scripts[@]} shell scripts clean"
exit "$status"
