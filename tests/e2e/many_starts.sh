#!/usr/bin/env bash
# Many starts and quits of the app at once against the sample server: many_starts.sh SERVER READER OUT
# Rounds of processes start together, each on a home of its own, and end their scripts at once, after
# a few hundredths of a second or after a while of the clock: they quit while their first requests
# are in flight (the server never answers the version check, which every start sends first), some
# before a host name has been looked up. Every one must end with status 0 and without a sanitizer's
# report.
set -euo pipefail
server_bin=$1 reader_bin=$2
source "$(dirname "$0")/sample_run.sh"
e2e_begin many_starts "$3"
e2e_start_server "$server_bin" --fail appinfo.php=never
sed "s/127\.0\.0\.1:$port/localhost:$port/g" "$out/config.plist" >"$out/config-by-name.plist"
printf '# ends at once\n' >"$out/at-once.script"
printf 'wait 0.02\n' >"$out/early.script"
printf 'wait 0.3\n' >"$out/soon.script"
printf 'wait 2\n' >"$out/later.script"
scripts=(at-once early soon later)
configs=(config config-by-name)

rounds=3 per_round=8
for round in $(seq "$rounds"); do
    pids=()
    for i in $(seq 0 $((per_round - 1))); do
        name="r$round-$i"
        config=${configs[i % 2]}
        script=${scripts[(i / 2) % 4]}
        mkdir -p "$out/$name"
        # A bounded wait: a process that hangs is killed and counts as a failure.
        timeout --signal=KILL 150 setpriv --pdeathsig TERM "$reader_bin" --home "$out/$name/home" \
            --config "$out/$config.plist" --headless --check-glyphs --script "$out/$script.script" --shots "$out/$name/shots" \
            >"$out/$name/stdout" 2>"$out/$name/stderr" &
        pids+=($!)
    done
    for i in "${!pids[@]}"; do
        status=0
        wait "${pids[$i]}" || status=$?
        name="r$round-$i"
        [[ $status -eq 0 ]] || e2e_fail "$name ended with status $status: $(tail -20 "$out/$name/stderr")"
        if grep -q -E "Sanitizer|runtime error" "$out/$name/stderr"; then
            e2e_fail "$name: $(cat "$out/$name/stderr")"
        fi
    done
done
e2e_stop_server >/dev/null
asked=$(grep -c "appinfo.php: .*failed on purpose: never" "$out/server.log" || true)
[[ $asked -ge $((rounds * per_round / 2)) ]] || e2e_fail "only $asked starts got as far as their first request"
echo "many_starts: ok ($((rounds * per_round)) starts)"
