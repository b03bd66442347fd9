#!/usr/bin/env bash
# A returning reader across a restart of the sample server, which keeps what it learns in a state file
# under the app's home as ./run.sh sets it up:
#   returning_reader.sh SERVER READER FIRST_SCRIPT SCRIPT OUT
set -euo pipefail
server_bin=$1 reader_bin=$2 first_script=$3 script=$4
source "$(dirname "$0")/sample_run.sh"
e2e_begin returning_reader "$5"
state=$out/home/sample-state.plist

e2e_start_server "$server_bin" --state "$state"
status=0
e2e_run "$reader_bin" "$first_script" || status=$?
e2e_stop_server >"$out/first-server.log"
[[ $status -eq 0 ]] || e2e_fail "the first run ended with status $status"
[[ -s $state ]] || e2e_fail "the server left no state file"
grep -q "<key>follows</key>" "$state" || e2e_fail "the state file holds no follow"

# A new server on a new port, as the next ./run.sh starts it.
: >"$out/dump.txt"
e2e_start_server "$server_bin" --state "$state"
status=0
e2e_run "$reader_bin" "$script" || status=$?
e2e_stop_server
[[ $status -eq 0 ]] || e2e_fail "the second run ended with status $status"
grep -q "refused" "$out/server.log" && e2e_fail "the server refused its own state file"
grep -q "^POST /reader/bc_reader_bookroom.php: ok$" "$out/server.log" || e2e_fail "no sound profile request"

# The cover's 追 in the three dumps: lit, given up, lit again.
shown=$(grep -o "image=cover_ZG_[12].png" "$out/dump.txt" | uniq | tr "\n" " ")
[[ $shown == "image=cover_ZG_1.png image=cover_ZG_2.png image=cover_ZG_1.png " ]] ||
    e2e_fail "追 was not shown lit, then given up, then lit again: $shown"
echo "returning_reader: ok"
