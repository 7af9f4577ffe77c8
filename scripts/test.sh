#!/usr/bin/env bash
# The project's tests.
#   scripts/test.sh              sets up the machine, then runs everything: the C++ and page
#                                layout checks, the page lint, the native suites (warnings as
#                                errors, under AddressSanitizer and UndefinedBehaviorSanitizer)
#                                and the pages' suites
#   scripts/test.sh -R <regex> [ctest options...]
#                                builds only the test programs that hold tests whose name matches,
#                                and runs those, e.g. -R Routes, -R 'CommandTable.*Quit',
#                                -R include_direction; -LE gui leaves out the real-display suites
#   scripts/test.sh --pages [path...]
#                                the pages' typecheck (incremental) and Vitest suites alone (a
#                                path narrows them)
#   scripts/test.sh --webdriver [flow file...]
#                                builds the test executable and runs the pages in its real windows
#                                through WebKitGTK's WebDriver service (tests/e2e_webdriver); a
#                                failing flow keeps its screenshots, page texts and the
#                                application's output in build/webdriver-artifacts
# ORVANE_JOBS sets the number of parallel build and test jobs (default: every core).
# A test that passes only on its retry is named at the end of a run: every suite that retries
# appends "suite: test name" to the file ORVANE_RETRIED_FILE names (build/test/retried-tests.txt).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${ORVANE_JOBS:-$(nproc)}
build="$root/build/test"
mkdir -p "$build"
export ORVANE_RETRIED_FILE="$build/retried-tests.txt"
: >"$ORVANE_RETRIED_FILE"

configure() {
    # The test build alone has the mode in which the WebDriver service drives the windows.
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_WERROR=ON \
        -DORVANE_SANITIZE=ON -DORVANE_AUTOMATION=ON >/dev/null
}

native_build() {
    configure
    cmake --build "$build" -j "$jobs" "$@"
}

# The build targets of the programs that the tests matching a regex run: a test's command names
# its program (a GoogleTest executable, or an argument of a script under the build tree), and a
# program's file is named after its target. Empty when the tree lists no matching test yet.
test_targets() {
    ctest --test-dir "$build" --show-only=json-v1 -R "$1" 2>/dev/null | node -e '
        let text = "";
        process.stdin.on("data", (chunk) => (text += chunk));
        process.stdin.on("end", () => {
            let listing;
            try { listing = JSON.parse(text); } catch { return; }
            const build = process.argv[1] + "/";
            const targets = new Set();
            for (const test of listing.tests ?? [])
                for (const arg of test.command ?? [])
                    if (arg.startsWith(build)) targets.add(arg.slice(arg.lastIndexOf("/") + 1));
            for (const target of targets) console.log(target);
        });' "$build"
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

# The real-display suites wait on X servers, window managers and web processes: a test that
# fails is run once more, so a machine that is busy for a moment does not fail the run, while a
# test that fails twice still does. One that passes the second time is named as retried.
native_tests_with_retry() {
    local failed="$build/Testing/Temporary/LastTestsFailed.log" first
    if native_tests "$@"; then return 0; fi
    [[ -s $failed ]] || return 1
    first=$(cut -d: -f2- "$failed" | sort)
    echo "Running the failed tests once more:"
    native_tests --rerun-failed "$@" && : >"$failed"
    local still=""
    [[ -s $failed ]] && still=$(cut -d: -f2- "$failed" | sort)
    comm -23 <(echo "$first") <(echo "$still") | sed '/^$/d; s/^/ctest: /' >>"$ORVANE_RETRIED_FILE"
    [[ -z $still ]]
}

pages_tests() {
    cd "$root/web"
    # The build-info file lets a second typecheck look again only at what changed.
    mkdir -p node_modules/.cache
    npx --no -- tsc --noEmit --incremental --tsBuildInfoFile node_modules/.cache/pages.tsbuildinfo \
        -p tsconfig.json
    npx --no vitest run "$@"
}

report_retried() {
    if [[ -s $ORVANE_RETRIED_FILE ]]; then
        echo "Tests that passed only on a retry:"
        sed 's/^/  /' "$ORVANE_RETRIED_FILE"
    else
        echo "Tests that passed only on a retry: none"
    fi
}

case ${1:-} in
    -R)
        [[ $# -ge 2 ]] || { echo "usage: scripts/test.sh -R <regex> [ctest options...]" >&2; exit 2; }
        configure
        mapfile -t targets < <(test_targets "$2")
        known=$(ninja -C "$build" -t targets all | sed 's/:.*//')
        for target in "${targets[@]}"; do
            grep -qxF "$target" <<<"$known" || targets=()
        done
        if [[ ${#targets[@]} -eq 0 ]]; then
            # A test the tree does not list yet (a new one, a fresh tree): build everything.
            cmake --build "$build" -j "$jobs"
        else
            cmake --build "$build" -j "$jobs" --target "${targets[@]}"
        fi
        shift
        native_tests -R "$@"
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
        echo "usage: scripts/test.sh [-R <regex> [ctest options...] | --pages [path...] | --webdriver [flow...]]" >&2
        exit 2
        ;;
esac

bash "$root/scripts/setup.sh"
status=0
bash "$root/scripts/check-format.sh" || status=1
# The pages' layout and lint: Prettier's verdict and ESLint's, where a warning fails too.
(cd "$root/web" && npm run --silent format:check && npm run --silent lint) || status=1
native_build
native_tests_with_retry || status=1
# The pages in the real application's windows; no flow is run a second time.
(webdriver_tests) || status=1
(pages_tests) || status=1
# The built page in Debian's chromium, on the browser-preview store; a failed test gets one more try.
(cd "$root/web" && npm run --silent e2e -- --retry 1) || status=1
report_retried
exit $status
