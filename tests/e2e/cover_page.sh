#!/usr/bin/env bash
# The cover page run of the app against the sample server, headless:
#   cover_page.sh SERVER READER FIRST_SCRIPT SCRIPT OUT
# A first run joins as a guest; the guest then follows a book on the server (as another device of the
# same reader would), and the second run goes from the shelf's followed books through the cover page.
set -euo pipefail
server_bin=$1 reader_bin=$2 first_script=$3 script=$4 out=$5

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
    echo "cover_page: $*" >&2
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

run() {
    setpriv --pdeathsig TERM "$reader_bin" --home "$out/home" --config "$out/config.plist" --headless \
        --script "$1" --shots "$out/shots" >>"$out/dump.txt"
}
run "$first_script" || fail "the first launch ended with status $?"

settings=$out/home/Library/Preferences/folia.plist
setting() { grep -A1 -x "	<key>$1</key>" "$settings" | sed -n 's/^	<string>\(..*\)<\/string>$/\1/p'; }
user=$(setting userid)
session=$(setting session)
[[ -n $user && -n $session ]] || fail "the guest join left no user"
book=$("$server_bin" --list-books | head -1 | cut -f1)
curl -sf "http://127.0.0.1:$port/reader/bc_reader_update_remind.php?act=add&bid=$book&user_id=$user&session=$session" \
    >/dev/null || fail "the follow of book $book was refused"

status=0
run "$script" || status=$?
stop_server
echo "--- sample server log"
cat "$out/server.log"
[[ $status -eq 0 ]] || fail "folia-reader ended with status $status"

grep -q "^GET /reader/bc_cover.php: ok" "$out/server.log" || fail "no sound cover request"
grep -q "act=ilook\|bc_reader_update_remind.php" "$out/server.log" || fail "the update mark was never cleared"
for shot in cover_introduction cover_catalogue cover_booklists cover_packages reading_first_chapter reading_bookmark shelf_downloads; do
    [[ -s $out/shots/$shot.png ]] || fail "no screenshot $shot"
done
echo "cover_page: ok"
