#!/usr/bin/env bash
# The user centre and the account screens against the sample server, which reads the app's SMS outbox:
#   account.sh SERVER READER SCRIPT OUT
set -euo pipefail
server_bin=$1 reader_bin=$2 script=$3
source "$(dirname "$0")/sample_run.sh"
e2e_begin account "$4"
e2e_start_server "$server_bin" --outbox "$out/home/outbox.txt"

status=0
# The app's own log is kept, to be searched for secrets below.
e2e_run "$reader_bin" "$script" 2>"$out/app.log" || status=$?
e2e_stop_server
[[ $status -eq 0 ]] || e2e_fail "folia-reader ended with status $status: $(cat "$out/app.log")"

# The demo account replaced the guest in the settings, with its phone.
[[ $(e2e_setting userid) == 8000001 ]] || e2e_fail "the settings hold userid \"$(e2e_setting userid)\", not the demo account"
[[ $(e2e_setting mobile) == 13800138000 ]] || e2e_fail "the settings hold no demo phone"
[[ $(e2e_setting nickname) == 墨叶读者 ]] || e2e_fail "the new nickname was not stored"
grep -q "^Body: MYKHDZC[0-9]*\.[0-9]*$" "$out/home/outbox.txt" || e2e_fail "no binding SMS in the outbox"
for path in /appapi/login_server/app_login_server.php /appapi/qxuser/qxuser_edit_info_server.php \
    /appapi/qxuser/qxuser_upd_pwd_server.php /appapi/qxuser/qxuser_user_actcode_server.php \
    /appapi/qxuser/qxuser_app_new_send.php /reader/bc_reader_bookroom.php /reader/bc_bbs_fankui_interface.php; do
    grep -q "^[A-Z]* $path: ok$" "$out/server.log" || e2e_fail "no sound request to $path"
    if grep "^[A-Z]* $path: " "$out/server.log" | grep -vq ": ok$"; then
        e2e_fail "the server found problems in a request to $path"
    fi
done
# The passwords typed and the session given stay out of everything the app wrote: its log, the view
# trees dumped while a password was typed, and every file of its home. Only the settings hold the
# session, and nothing holds a password.
settings="$out/home/Library/Preferences/folia.plist"
session=$(e2e_setting session)
[[ -n $session ]] || e2e_fail "no session stored"
for secret in 123456 654321 "$session"; do
    while IFS= read -r -d '' file; do
        [[ $secret == "$session" && $file == "$settings" ]] && continue
        if grep -qaF -- "$secret" "$file"; then e2e_fail "${file#"$out"/} holds a password or the session"; fi
    done < <(find "$out/home" "$out/app.log" "$out/dump.txt" -type f -print0)
done
# The search above saw a password field: the dumps were taken with one typed.
grep -q "^ *TextField .*\"●●●●●●\"" "$out/dump.txt" || e2e_fail "the dumps show no typed password field"
echo "account: ok"
