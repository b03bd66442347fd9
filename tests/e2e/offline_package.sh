#!/usr/bin/env bash
# A package read with the server gone, headless:
#   offline_package.sh SERVER READER FIRST_SCRIPT DOWNLOAD_SCRIPT READ_SCRIPT OUT
# A first run joins as a guest, who then follows the first book of the library; a second run downloads
# its first package from the cover page; the server stops, and a third run opens the package from the
# shelf's side panel, reads its last chapter and turns past it to the package's edge.
set -euo pipefail
server_bin=$1 reader_bin=$2 first_script=$3 download_script=$4 read_script=$5
source "$(dirname "$0")/sample_run.sh"
e2e_begin offline_package "$6"
e2e_start_server "$server_bin"
e2e_run "$reader_bin" "$first_script" || e2e_fail "the first launch ended with status $?"
e2e_follow "$("$server_bin" --list-books | head -1 | cut -f1)"
e2e_run "$reader_bin" "$download_script" || e2e_fail "the download run ended with status $?"
e2e_stop_server

ls "$out/home/Documents/Foliadownloads/"*.flb >/dev/null 2>&1 || e2e_fail "no package was downloaded"
status=0
e2e_run "$reader_bin" "$read_script" || status=$?
[[ $status -eq 0 ]] || e2e_fail "the offline run ended with status $status"
for shot in package_downloaded side_panel reading_offline package_edge; do
    [[ -s $out/shots/$shot.png ]] || e2e_fail "no screenshot $shot"
done
echo "offline_package: ok"
