#!/usr/bin/env bash
# The community screens against the sample server, with the app headless:
#   community.sh SERVER READER SCRIPT OUT
# The screenshots stay in OUT/shots.
set -euo pipefail
server_bin=$1 reader_bin=$2 script=$3

source "$(dirname "$0")/sample_run.sh"
e2e_begin community "$4"
e2e_start_server "$server_bin"

status=0
e2e_run "$reader_bin" "$script" || status=$?
e2e_stop_server
[[ $status -eq 0 ]] || e2e_fail "folia-reader ended with status $status"

for path in /reader/bc_bbs.php /reader/comment/bc_reader_comment_wall.php; do
    grep -q "^GET $path: ok$" "$out/server.log" || e2e_fail "no sound request to $path"
    if grep "^GET $path: " "$out/server.log" | grep -vq ": ok$"; then
        e2e_fail "the server found problems in requests to $path"
    fi
done
# One comment listed and one posted: the second, 3 seconds later, never left the app.
[[ $(grep -c "^GET /reader/bc_bbs.php: ok$" "$out/server.log") -eq 2 ]] || e2e_fail "not exactly one post and one list"
for shot in cover_before editor_typed editor_posted comment_list second_refused cover_with_comment wall_first \
    wall_revealed wall_links partner_search; do
    [[ -s $out/shots/$shot.png ]] || e2e_fail "no screenshot $shot"
done
cmp -s "$out/shots/wall_first.png" "$out/shots/wall_revealed.png" && e2e_fail "the wall revealed nothing"
echo "community: ok"
