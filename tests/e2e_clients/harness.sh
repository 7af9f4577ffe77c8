# Shared by the client end-to-end test and the client benchmark (sourced, not run): their
# arguments, an X display, a private data folder, the application (or the stand-in host)
# serving the local API in it, checks and polling.
# The sourcing script's arguments are: <orvane executable> [<stand-in API host>].

binary=$(realpath "${1:?usage: $0 <orvane executable> [stand-in host]}")
stand_in=${2:+$(realpath "$2")}
if [[ -z "${DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- bash "$0" "$@"
fi

work=$(mktemp -d)
server_pid=
server=
harness_cleanup() {
    if [[ -n "$server_pid" ]] && kill -0 "$server_pid" 2>/dev/null; then kill -KILL "$server_pid" 2>/dev/null; fi
    rm -rf "$work"
}
trap harness_cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
json_field() {  # json_field <expression over `d`>: reads one JSON document on standard input
    node -e 'let s="";process.stdin.on("data",c=>s+=c).on("end",()=>{const d=JSON.parse(s);console.log('"$1"')})'
}

# The application derives its data folder from XDG_DATA_HOME; APPDATA would win, so it is
# cleared. The clients are pointed at the same folder through ORVANE_DATA_DIR.
export HOME="$work/home" XDG_DATA_HOME="$work/data" NO_AT_BRIDGE=1
unset APPDATA ORVANE_DATA_DIR
mkdir -p "$HOME"
data_dir="$XDG_DATA_HOME/com.velloran.desktop"
api_ready() { [[ -s "$data_dir/api.json" ]]; }

# Starts the application and waits for its api.json; when it does not bring up its local API,
# starts the stand-in host instead if one was given, else fails.
start_server() {
    "$binary" > "$work/server.out" 2> "$work/server.err" &
    server_pid=$!
    server="the application"
    if wait_for 30 api_ready; then return 0; fi
    kill -TERM "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null || true
    server_pid=
    if [[ -z "${stand_in:-}" ]]; then
        echo "the application did not bring up its local API:"; cat "$work/server.err"
        return 1
    fi
    echo "note: the application did not bring up its local API; using the stand-in host"
    mkdir -p "$data_dir"
    "$stand_in" "$data_dir" > "$work/server.out" 2> "$work/server.err" &
    server_pid=$!
    server="the stand-in host"
    wait_for 15 api_ready || { echo "the stand-in host did not start:"; cat "$work/server.err"; return 1; }
}

# Ends the server with SIGTERM; fails when it does not end within 15 s.
stop_server() {
    kill -TERM "$server_pid" 2>/dev/null
    local gone_pid=$server_pid
    gone() { ! kill -0 "$gone_pid" 2>/dev/null; }
    wait_for 15 gone || return 1
    wait "$server_pid" 2>/dev/null || true
    server_pid=
}
