#!/usr/bin/env bash
# Checks that every C++ file of the repository is laid out as the project's .clang-format says;
# names the files that are not. `--fix` lays them out instead.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [[ ${1:-} == --fix ]]; then
    clang-format -i "${files[@]}"
    exit 0
fi
if ! unformatted=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
    grep -oE '^[^:]+\.(cpp|h)' <<<"$unformatted" | sort -u | sed 's/^/not formatted: /' >&2
    echo "lay them out with: bash scripts/check-format.sh --fix" >&2
    exit 1
fi
