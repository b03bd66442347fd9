#!/usr/bin/env bash
# The cover page run of the app against the sample server, headless:
#   cover_page.sh SERVER READER FIRST_SCRIPT SCRIPT OUT
# A first run joins as a guest; the guest then follows a book on the server (as another device of the
# same reader would), and the second run goes from the shelf's followed books through the cover page.
set -euo pipefail
server_bin=$1 reader_bin=$2 first_script=$3 script=$4

source "$(dirname "$0")/sample_run.sh"
e2e_begin cover_page "$5"
e2e_start_server "$server_bin"
e2e_run "$reader_bin" "$first_script" || e2e_fail "the first launch ended with status $?"

e2e_follow "$("$server_bin" --list-books | head -1 | cut -f1)"

status=0
e2e_run "$reader_bin" "$script" || status=$?
e2e_stop_server
[[ $status -eq 0 ]] || e2e_fail "folia-reader ended with status $status"

grep -q "^GET /reader/bc_cover.php: ok" "$out/server.log" || e2e_fail "no sound cover request"
grep -q "act=ilook\|bc_reader_update_remind.php" "$out/server.log" || e2e_fail "the update mark was never cleared"
for shot in cover_introduction cover_catalogue cover_booklists cover_packages reading_first_chapter reading_bookmark shelf_downloads; do
    [[ -s $out/shots/$shot.png ]] || e2e_fail "no screenshot $shot"
done
echo "cover_page: ok"
