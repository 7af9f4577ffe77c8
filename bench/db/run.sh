#!/usr/bin/env bash
# Store benchmarks in a Release build: the task list, the day snapshot and task creation.
# Usage: bench/db/run.sh [Google Benchmark options, e.g. --benchmark_repetitions=5]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_store >/dev/null
exec "$build/bench/db/bench_store" "$@"
