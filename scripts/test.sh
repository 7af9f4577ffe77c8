#!/usr/bin/env bash
# The project's tests.
#   scripts/test.sh              sets up the machine, then runs everything: the C++ and page
#                                layout checks, the page lint, the native suites (warnings as
#                                errors, under AddressSanitizer and UndefinedBehaviorSanitizer)
#                                and the pages' suites
#   scripts/test.sh -R <regex>   builds the native tests and runs those whose name matches, e.g.
#                                -R Routes, -R 'CommandTable.*Quit', -R include_direction
#   scripts/test.sh --pages [path...]
#                                the pages' typecheck and Vitest suites alone (a path narrows them)
#   scripts/test.sh --webdriver [flow file...]
#                                builds the test executable and runs the pages in its real windows
#                                through WebKitGTK's WebDriver service (tests/e2e_webdriver); a
#                                failing flow keeps its screenshots, page texts and the
#                                application's output in build/webdriver-artifacts
# ORVANE_JOBS sets the number of parallel build and test jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${ORVANE_JOBS:-$(nproc)}
build="$root/build/test"

native_build() {
    # The test build alone has the mode in which the WebDriver service drives the windows.
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_WERROR=ON \
        -DORVANE_SANITIZE=ON -DORVANE_AUTOMATION=ON >/dev/null
    cmake --build "$build" -j "$jobs"
}

webdriver_tests() {
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ORVANE_XVFB_SCREEN=1920x1080 "$root/tests/gui/run_under_xvfb.sh" \
        bash "$root/tests/e2e_webdriver/run.sh" "$build/orvane" "$@"
}

native_tests() {
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export NO_AT_BRIDGE=1
    ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
}

pages_tests() {
    cd "$root/web"
    npm run --silent typecheck
    npx --no vitest run "$@"
}

case ${1:-} in
    -R)
        [[ $# -ge 2 ]] || { echo "usage: scripts/test.sh -R <regex>" >&2; exit 2; }
        native_build
        native_tests -R "$2"
        exit
        ;;
    --pages)
        shift
        pages_tests "$@"
        exit
        ;;
    --webdriver)
        shift
        native_build
        webdriver_tests "$@"
        exit
        ;;
    "") ;;
    *)
        echo "usage: scripts/test.sh [-R <regex> | --pages [path...] | --webdriver [flow...]]" >&2
        exit 2
        ;;
esac

bash "$root/scripts/setup.sh"
status=0
bash "$root/scripts/check-format.sh" || status=1
# The pages' layout and lint: Prettier's verdict and ESLint's, where a warning fails too.
(cd "$root/web" && npm run --silent format:check && npm run --silent lint) || status=1
native_build
# The real-display suites wait on X servers, window managers and web processes: a test that
# fails is run once more, so a machine that is busy for a moment does not fail the run, while a
# test that fails twice still does.
native_tests --repeat until-pass:2 || status=1
# The pages in the real application's windows; no flow is run a second time.
(webdriver_tests) || status=1
(pages_tests) || status=1
# The built page in Debian's chromium, on the browser-preview store; a failed test gets one more try.
(cd "$root/web" && npm run --silent e2e -- --retry 1) || status=1
exit $status
