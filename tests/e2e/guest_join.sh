#!/usr/bin/env bash
# First launch of the app against the sample server, as ./run.sh sets them up, with the app headless:
#   guest_join.sh SERVER READER SCRIPT OUT
# The server runs on a free port for the length of the run and is stopped on every way out; both
# programs also get SIGTERM should this script itself be killed.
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
    echo "guest_join: $*" >&2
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

join=/appapi/login_server/app_member_login_server.php
[[ $(grep -c "^POST $join: " "$out/server.log") -eq 1 ]] || fail "the guest join did not reach the server once"
grep -qx "POST $join: ok" "$out/server.log" || fail "the server found problems in the guest join"
grep -qx "GET /android/appinfo.php: ok" "$out/server.log" || fail "no sound host-list refresh"

# The splash is whole just before 1.0 s and has started its fade soon after.
splash_frames=$(grep "^  ImageView " "$out/dump.txt" | head -2 | cut -d")" -f1 | sed "s/$/)/" | tr "\n" "|")
[[ $splash_frames == "  ImageView (0 0; 320 480)|  ImageView (-50 -70; 420 620)|" ]] ||
    fail "the splash did not start its fade 1.0 s after the join's answer: $splash_frames"

settings=$out/home/Library/Preferences/folia.plist
for key in userid session nickname; do
    value=$(grep -A1 -x "	<key>$key</key>" "$settings" | sed -n 's/^	<string>\(..*\)<\/string>$/\1/p')
    [[ -n $value ]] || fail "the settings hold no \"$key\""
done
echo "guest_join: ok"
