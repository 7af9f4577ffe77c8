# Checks and polling shared by the end-to-end shell tests (sourced, not run).
# The sourcing script reads `failures` at its end to choose its exit status.

failures=0
check() {  # check <description> <command...>
    local what=$1; shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
wait_for() {  # wait_for <seconds> <command...>: polls every 0.1 s
    local deadline=$(( $(date +%s%N) + $1 * 1000000000 )); shift
    until "$@"; do
        (( $(date +%s%N) > deadline )) && return 1
        sleep 0.1
    done
}
