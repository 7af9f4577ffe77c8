#!/usr/bin/env bash
# Sets up the machine, then runs every test: the native suites (warnings as errors, under
# AddressSanitizer and UndefinedBehaviorSanitizer) and the pages' suites.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"

jobs=${ORVANE_JOBS:-$(nproc)}
build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_WERROR=ON -DORVANE_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export NO_AT_BRIDGE=1
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" || status=1

# The pages' layout and lint: Prettier's verdict and ESLint's, where a warning fails too.
(cd "$root/web" && npm run --silent format:check && npm run --silent lint) || status=1
(cd "$root/web" && npm run --silent typecheck && npx --no vitest run) || status=1
# The built page in Debian's chromium, on the browser-preview store.
(cd "$root/web" && npm run --silent e2e) || status=1
exit $status
