#!/usr/bin/env bash
# First launch of the app against the sample server, as ./run.sh sets them up, with the app headless:
#   guest_join.sh SERVER READER SCRIPT OUT
set -euo pipefail
server_bin=$1 reader_bin=$2 script=$3
source "$(dirname "$0")/sample_run.sh"
e2e_begin guest_join "$4"
e2e_start_server "$server_bin"

status=0
e2e_run "$reader_bin" "$script" || status=$?
e2e_stop_server
[[ $status -eq 0 ]] || e2e_fail "folia-reader ended with status $status"

join=/appapi/login_server/app_member_login_server.php
# The launch joins once; the home page may join again to hand over the push token, once it has one.
joins=$(grep -c "^POST $join: " "$out/server.log" || true)
[[ $joins -ge 1 && $joins -le 2 ]] || e2e_fail "the guest join reached the server $joins times"
[[ $(grep -cx "POST $join: ok" "$out/server.log") -eq $joins ]] || e2e_fail "the server found problems in a guest join"
grep -qx "GET /android/appinfo.php: ok" "$out/server.log" || e2e_fail "no sound host-list refresh"

# The splash is whole just before 1.0 s and has started its fade soon after.
splash_frames=$(grep "^  ImageView " "$out/dump.txt" | head -2 | cut -d")" -f1 | sed "s/$/)/" | tr "\n" "|")
[[ $splash_frames == "  ImageView (0 0; 320 480)|  ImageView (-50 -70; 420 620)|" ]] ||
    e2e_fail "the splash did not start its fade 1.0 s after the join's answer: $splash_frames"

for key in userid session nickname; do
    [[ -n $(e2e_setting "$key") ]] || e2e_fail "the settings hold no \"$key\""
done
echo "guest_join: ok"
