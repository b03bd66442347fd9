# The sample server as ./run.sh starts it, sourced by run.sh and by the end-to-end run that checks it:
#   start_sample_server BIN_DIR HOME APP_HOME [ARG...]
# serves the sample library on a free loopback port, keeping what it learns (accounts, follows,
# collections, comments) in HOME/sample-state.plist and reading the text-message outbox of the app whose
# home is APP_HOME, so that a phone binding or a password recovery "sent" there is received; writes
# HOME/sample-config.plist, which points the app at it. Extra ARGs go to the server. Sets sample_server
# (its process id), sample_port and sample_config; the caller stops the server.
start_sample_server() {
    local bin=$1 home=$2 app_home=$3
    shift 3
    mkdir -p "$home"
    sample_config="$home/sample-config.plist"
    # The server picks a free port itself and says which; the configuration then points the app at it.
    : >"$home/sample-server.out"
    "$bin/folia-sample-server" --port 0 --state "$home/sample-state.plist" --outbox "$app_home/outbox.txt" \
        "$@" >"$home/sample-server.out" &
    sample_server=$!
    sample_port=
    for _ in $(seq 100); do
        sample_port=$(sed -n 's/^listening on \([0-9][0-9]*\)$/\1/p' "$home/sample-server.out")
        [[ -n $sample_port ]] && break
        kill -0 "$sample_server" 2>/dev/null || break
        sleep 0.1
    done
    [[ -n $sample_port ]] || { echo "the sample server did not start" >&2; return 1; }
    "$bin/folia-sample-server" --port "$sample_port" --write-config "$sample_config"
}
