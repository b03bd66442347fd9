# Shared steps of the end-to-end runs against the sample server, sourced by each run's script:
#   e2e_begin NAME OUT     a fresh OUT with home/ and shots/, and the server stopped on every way out
#   e2e_start_server BIN [ARG...]  the sample server on a free loopback port (given ARGs such as
#                          --fail ENDPOINT=MODE), OUT/config.plist pointing at it
#   e2e_run READER SCRIPT  the app headless on OUT/home; its dumps go to OUT/dump.txt
#   e2e_stop_server        stops the server and prints its log
#   e2e_setting KEY        a string setting the app stored
#   e2e_follow BOOK        the guest of the first run follows BOOK on the server
#   e2e_fail MESSAGE       says what went wrong and ends the run
# Both programs get SIGTERM should the run itself be killed.

e2e_begin() {
    e2e_name=$1 out=$2
    rm -rf "$out"
    mkdir -p "$out/home" "$out/shots"
    server_pid=
    trap e2e_quiet_stop EXIT
    trap 'exit 130' INT TERM
}

e2e_fail() {
    echo "$e2e_name: $*" >&2
    exit 1
}

e2e_quiet_stop() {
    if [[ -n ${server_pid:-} ]]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
        server_pid=
    fi
}

e2e_start_server() {
    server_bin=$1
    shift
    # The file exists before the server starts, so that a busy machine that runs this loop before the
    # server's shell has opened it finds it empty rather than missing.
    : >"$out/server.out"
    setpriv --pdeathsig TERM "$server_bin" --port 0 "$@" >"$out/server.out" 2>"$out/server.log" &
    server_pid=$!
    port=
    for _ in $(seq 200); do
        port=$(sed -n 's/^listening on \([0-9][0-9]*\)$/\1/p' "$out/server.out")
        [[ -n $port ]] && break
        kill -0 "$server_pid" 2>/dev/null || e2e_fail "the sample server did not start: $(cat "$out/server.log")"
        sleep 0.05
    done
    [[ -n $port ]] || e2e_fail "the sample server printed no port"
    "$server_bin" --port "$port" --write-config "$out/config.plist"
}

e2e_stop_server() {
    e2e_quiet_stop
    echo "--- sample server log"
    cat "$out/server.log"
}

e2e_run() {
    setpriv --pdeathsig TERM "$1" --home "$out/home" --config "$out/config.plist" --headless --check-glyphs \
        --script "$2" --shots "$out/shots" >>"$out/dump.txt"
}

e2e_setting() {
    grep -A1 -x "	<key>$1</key>" "$out/home/Library/Preferences/folia.plist" |
        sed -n 's/^	<string>\(..*\)<\/string>$/\1/p'
}

# The guest the first run made follows a book on the server, as another device of the same reader would.
e2e_follow() {
    local user session
    user=$(e2e_setting userid)
    session=$(e2e_setting session)
    [[ -n $user && -n $session ]] || e2e_fail "the guest join left no user"
    curl -sf "http://127.0.0.1:$port/reader/bc_reader_update_remind.php?act=add&bid=$1&user_id=$user&session=$session" \
        >/dev/null || e2e_fail "the follow of book $1 was refused"
}
