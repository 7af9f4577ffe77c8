# Shared by the benchmarks that run the real application (sourced, not run): Debian packages
# installed on demand, a private X server, a private data folder, starting and stopping the
# release build, its process tree and a task batch written as the local API takes it.

bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Installs the Debian packages that are missing (benchmarks install what they need themselves).
need_packages() {
    local missing=()
    for package in "$@"; do
        dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
    done
    ((${#missing[@]} == 0)) && return 0
    echo "installing ${missing[*]}" >&2
    local sudo=
    ((EUID == 0)) || sudo=sudo
    $sudo apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}

# Builds the release executable and sets `binary`.
build_release() {
    local build="$bench_root/build/release"
    cmake -S "$bench_root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_TESTS=OFF \
        >/dev/null
    cmake --build "$build" --target orvane >/dev/null
    binary="$build/orvane"
}

bench_work=$(mktemp -d)
bench_xvfb_pid=
app_pid=
bench_cleanup() {
    stop_app 2>/dev/null || true
    if [[ -n "$bench_xvfb_pid" ]]; then kill "$bench_xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$bench_work"
}
trap bench_cleanup EXIT

# Starts an X server of our own on a display it picks itself and exports DISPLAY.
start_xvfb() {
    : > "$bench_work/display"
    # -noreset: a server that resets when its last client leaves turns the next one away.
    Xvfb -displayfd 9 -screen 0 1280x800x24 -nolisten tcp -noreset 9> "$bench_work/display" \
        > "$bench_work/xvfb.log" 2>&1 &
    bench_xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -s "$bench_work/display" ]] && break
        sleep 0.1
    done
    [[ -s "$bench_work/display" ]] || { echo "Xvfb did not start" >&2; cat "$bench_work/xvfb.log" >&2; exit 1; }
    export DISPLAY=":$(head -n1 "$bench_work/display")"
}

# A private home and data folder for one run of the application; sets `data_dir`.
new_data_folder() {
    local name=$1
    export HOME="$bench_work/$name/home" XDG_DATA_HOME="$bench_work/$name/data" NO_AT_BRIDGE=1
    unset APPDATA
    mkdir -p "$HOME"
    data_dir="$XDG_DATA_HOME/com.velloran.desktop"
    export ORVANE_DATA_DIR="$data_dir"
}

# start_app <stderr file> [VAR=value ...]: starts the application with the given environment,
# sets `app_pid` and `app_started_ms` (Unix milliseconds just before the start) and waits for
# its local API.
start_app() {
    local err=$1
    shift
    app_started_ms=$(date +%s%3N)
    env "$@" "$binary" > /dev/null 2> "$err" &
    app_pid=$!
    for _ in $(seq 300); do
        [[ -s "$data_dir/api.json" ]] && return 0
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "the application did not bring up its local API:" >&2
    cat "$err" >&2
    exit 1
}

stop_app() {
    [[ -n "$app_pid" ]] || return 0
    kill -TERM "$app_pid" 2>/dev/null || true
    for _ in $(seq 150); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=
}

# The application's process and every process below it (the web engine's processes).
app_processes() { process_tree "$app_pid"; }

# process_tree <pid>: that process and every process below it.
process_tree() {
    local -a queue=("$1") found=()
    while ((${#queue[@]})); do
        local pid=${queue[0]}
        queue=("${queue[@]:1}")
        found+=("$pid")
        while read -r child; do
            [[ -n "$child" ]] && queue+=("$child")
        done < <(ps -o pid= --ppid "$pid" 2>/dev/null | tr -d ' ')
    done
    printf '%s\n' "${found[@]}"
}

# write_batch <file> <count>: a batch body of <count> tasks for today, every fourth with two
# subtasks, as an agent sends it.
write_batch() {
    local file=$1 count=$2
    awk -v n="$count" 'BEGIN {
        printf "{\"tasks\":["
        for (i = 0; i < n; i++) {
            if (i) printf ","
            printf "{\"title\":\"Benchmark task %d: review the change set\",\"priority\":\"P%d\",\"estimatedMin\":25", i, i % 4
            if (i % 4 == 0) printf ",\"subtasks\":[\"read the diff\",\"write the notes\"]"
            printf "}"
        }
        printf "]}"
    }' > "$file"
}

# CPU time (clock ticks) used so far by the application's processes.
app_cpu_ticks() { tree_cpu_ticks "$app_pid"; }

# tree_cpu_ticks <pid>: CPU time (clock ticks) used so far by that process and those below it.
tree_cpu_ticks() {
    local total=0 pid fields
    while read -r pid; do
        fields=$(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null) || continue
        read -r -a stat <<< "$fields"
        total=$((total + stat[11] + stat[12]))
    done < <(process_tree "$1")
    echo "$total"
}

# cpu_percent <seconds>: the share of one core the application's processes used over that time.
cpu_percent() {
    local seconds=$1 before after hz
    hz=$(getconf CLK_TCK)
    before=$(app_cpu_ticks)
    sleep "$seconds"
    after=$(app_cpu_ticks)
    echo $(((after - before) * 100 / (hz * seconds)))
}
