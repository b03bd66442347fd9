#!/usr/bin/env bash
# The bookstore against the sample server, with the app headless:
#   bookstore.sh SERVER READER SCRIPT OUT
# The server runs on a free port for the length of the run and is stopped on every way out; the
# screenshots stay in OUT/shots.
set -euo pipefail
server_bin=$1 reader_bin=$2 script=$3 out=$4

rm -rf "$out"
mkdir -p "$out/home" "$out/shots"
server_pid=
stop_server() {
    if [[ -n $server_pid ]]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
        server_pid=
    fi
}
trap stop_server EXIT
trap 'exit 130' INT TERM
fail() {
    echo "bookstore: $*" >&2
    exit 1
}

setpriv --pdeathsig TERM "$server_bin" --port 0 >"$out/server.out" 2>"$out/server.log" &
server_pid=$!
port=
for _ in $(seq 200); do
    port=$(sed -n 's/^listening on \([0-9][0-9]*\)$/\1/p' "$out/server.out")
    [[ -n $port ]] && break
    kill -0 "$server_pid" 2>/dev/null || fail "the sample server did not start: $(cat "$out/server.log")"
    sleep 0.05
done
[[ -n $port ]] || fail "the sample server printed no port"
"$server_bin" --port "$port" --write-config "$out/config.plist"

status=0
setpriv --pdeathsig TERM "$reader_bin" --home "$out/home" --config "$out/config.plist" --headless \
    --script "$script" --shots "$out/shots" >"$out/dump.txt" || status=$?
stop_server
echo "--- sample server log"
cat "$out/server.log"
[[ $status -eq 0 ]] || fail "folia-reader ended with status $status"

# Every bookstore request the server checked was sound.
for path in /reader/bc_reader_iphone_index.php /reader/bc_storylist.php /reader/bc_search_interface.php \
    /qxso_search_interface.php /qxso_author_production.php; do
    grep -q "^GET $path: ok$" "$out/server.log" || fail "no sound request to $path"
    if grep "^GET $path: " "$out/server.log" | grep -vq ": ok$"; then
        fail "the server found problems in requests to $path"
    fi
done
for shot in home home_cover category_child_state category_page2 results_name results_cover partner_page \
    partner_cover results_author author_works; do
    [[ -s $out/shots/$shot.png ]] || fail "no screenshot $shot"
done
echo "bookstore: ok"
