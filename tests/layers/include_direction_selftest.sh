#!/usr/bin/env bash
# The include-direction check itself: it passes a tree that includes downwards and names the
# file, line and module of an include that goes upwards.
set -euo pipefail
check=$(dirname "${BASH_SOURCE[0]}")/include_direction.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/src/low" "$tree/src/high/tests"
printf '#include <vector>\n#include "low/a.h"\n#include "support/env.h"\n' >"$tree/src/high/b.cpp"
printf '#include "low/c.h"\n' >"$tree/src/low/a.h"
bash "$check" "$tree" low high

printf '#pragma once\n  #  include "high/b.h"\n' >"$tree/src/low/a.h"
printf '#include "high/b.h"\n' >"$tree/src/high/tests/t.cpp"
if errors=$(bash "$check" "$tree" low high 2>&1); then
    echo "an upward include passed" >&2
    exit 1
fi
expected='src/low/a.h:2: low includes "high/b.h" of high, a module above it'
[[ $errors == "$expected" ]] || { echo "unexpected report: $errors" >&2; exit 1; }

if bash "$check" "$tree" low high missing 2>/dev/null; then
    echo "a missing module folder passed" >&2
    exit 1
fi
echo ok
