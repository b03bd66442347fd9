#!/usr/bin/env bash
# The bookstore against the sample server, with the app headless:
#   bookstore.sh SERVER READER SCRIPT OUT
# The screenshots stay in OUT/shots.
set -euo pipefail
server_bin=$1 reader_bin=$2 script=$3

source "$(dirname "$0")/sample_run.sh"
e2e_begin bookstore "$4"
e2e_start_server "$server_bin"

status=0
e2e_run "$reader_bin" "$script" || status=$?
e2e_stop_server
[[ $status -eq 0 ]] || e2e_fail "folia-reader ended with status $status"

# Every bookstore request the server checked was sound.
for path in /reader/bc_reader_iphone_index.php /reader/bc_storylist.php /reader/bc_search_interface.php \
    /qxso_search_interface.php /qxso_author_production.php; do
    grep -q "^GET $path: ok$" "$out/server.log" || e2e_fail "no sound request to $path"
    if grep "^GET $path: " "$out/server.log" | grep -vq ": ok$"; then
        e2e_fail "the server found problems in requests to $path"
    fi
done
for shot in home home_cover category_child_state category_page2 results_name results_cover partner_page \
    partner_cover results_author author_works; do
    [[ -s $out/shots/$shot.png ]] || e2e_fail "no screenshot $shot"
done
echo "bookstore: ok"
