#!/usr/bin/env bash
# One script run of the app, headless, against the sample server: one_run.sh NAME SERVER READER SCRIPT OUT
set -euo pipefail
name=$1 server_bin=$2 reader_bin=$3 script=$4
source "$(dirname "$0")/sample_run.sh"
e2e_begin "$name" "$5"
e2e_start_server "$server_bin"
status=0
e2e_run "$reader_bin" "$script" || status=$?
e2e_stop_server
[[ $status -eq 0 ]] || e2e_fail "folia-reader ended with status $status"
echo "$name: ok"
