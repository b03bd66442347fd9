#!/usr/bin/env bash
# The text-message roads with the sample server started as ./run.sh starts it (tools/sample-server.sh) for
# its headless run: the app on the tour's home inside run.sh's home, the server keeping its state beside it
# and reading that app home's outbox. A guest binds a phone and then asks for its password, each by SMS,
# and both complete; the server's state keeps the phone bound to the guest.
#   run_sh_sms.sh SOURCE_DIR BIN_DIR SCRIPT OUT
set -euo pipefail
src=$1 bin=$2 script=$3 out=$4
fail() {
    echo "run_sh_sms: $*" >&2
    exit 1
}
rm -rf "$out"
mkdir -p "$out/shots"
home=$out/home
app_home=$home/tour-home
source "$src/tools/sample-server.sh"
sample_server=
trap '[[ -z $sample_server ]] || kill "$sample_server" 2>/dev/null || true' EXIT
start_sample_server "$bin" "$home" "$app_home"

status=0
setpriv --pdeathsig TERM "$bin/folia-reader" --home "$app_home" --config "$sample_config" --headless --check-glyphs \
    --script "$script" --shots "$out/shots" >"$out/dump.txt" 2>"$out/app.log" || status=$?
kill "$sample_server" 2>/dev/null || true
wait "$sample_server" 2>/dev/null || true
sample_server=
[[ $status -eq 0 ]] || fail "folia-reader ended with status $status: $(cat "$out/app.log")"

outbox=$app_home/outbox.txt
grep -q "^Body: MYKHDZC[0-9]*\.[0-9]*$" "$outbox" || fail "no binding SMS in the app's outbox"
grep -q "^Body: MYM" "$outbox" || fail "no password SMS in the app's outbox"
userid=$(grep -A1 -x "	<key>userid</key>" "$app_home/Library/Preferences/folia.plist" |
    sed -n 's/^	<string>\(..*\)<\/string>$/\1/p')
[[ -n $userid ]] || fail "the guest join left no user"
# The guest's account in the server's state file holds a phone now.
awk -v id="$userid" '/^\t\t<dict>$/ { user = ""; phone = "" }
                     /<key>userid<\/key>/ { getline; user = $0 }
                     /<key>mobile<\/key>/ { getline; phone = $0 }
                     /^\t\t<\/dict>$/ && user ~ ("<string>" id "</string>") && phone ~ /<string>1[0-9]+<\/string>/ { found = 1 }
                     END { exit found ? 0 : 1 }' "$home/sample-state.plist" ||
    fail "the server's state holds no phone for guest $userid"
echo "run_sh_sms: ok"
