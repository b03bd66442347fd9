#!/usr/bin/env bash
# A request time-out against a sample server that never answers the cover page, with the app headless:
#   network_timeout.sh SERVER READER SCRIPT OUT
set -euo pipefail
server_bin=$1 reader_bin=$2 script=$3
source "$(dirname "$0")/sample_run.sh"
e2e_begin network_timeout "$4"
e2e_start_server "$server_bin" --fail bc_cover.php=never
status=0
e2e_run "$reader_bin" "$script" || status=$?
e2e_stop_server
[[ $status -eq 0 ]] || e2e_fail "folia-reader ended with status $status"
grep -q "bc_cover.php: .*failed on purpose: never" "$out/server.log" || e2e_fail "the cover page was never asked"
echo "network_timeout: ok"
