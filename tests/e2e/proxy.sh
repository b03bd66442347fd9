#!/usr/bin/env bash
# The app through the proxy the environment names, headless against the sample server:
#   proxy.sh SERVER READER PROXY SCRIPT OUT
# First the configuration names the server by a host name that resolves nowhere, and the app reaches
# it only through the proxy http_proxy names (as it does the addresses the server's replies give, of
# 127.0.0.1, since no_proxy is unset); then the configuration names 127.0.0.1, http_proxy names a
# port where nothing listens, and no_proxy lets the app reach the server directly.
set -euo pipefail
server_bin=$1 reader_bin=$2 proxy_bin=$3 script=$4
source "$(dirname "$0")/sample_run.sh"
e2e_begin proxy "$5"
proxy_pid=
stop_all() {
    [[ -n $proxy_pid ]] && { kill "$proxy_pid" 2>/dev/null || true; wait "$proxy_pid" 2>/dev/null || true; }
    e2e_quiet_stop
}
trap stop_all EXIT
e2e_start_server "$server_bin"
grep -q "127.0.0.1:$port" "$out/config.plist" || e2e_fail "the configuration does not name 127.0.0.1:$port"
sed -e "s/127\.0\.0\.1:$port/folia-sample.invalid:$port/g" -e "s/localhost:$port/folia-sample.invalid:$port/g" \
    "$out/config.plist" >"$out/config-by-name.plist"

: >"$out/proxy.out"
setpriv --pdeathsig TERM "$proxy_bin" "$port" >"$out/proxy.out" &
proxy_pid=$!
proxy_port=
for _ in $(seq 200); do
    proxy_port=$(sed -n 's/^listening on \([0-9][0-9]*\)$/\1/p' "$out/proxy.out")
    [[ -n $proxy_port ]] && break
    kill -0 "$proxy_pid" 2>/dev/null || e2e_fail "the proxy did not start"
    sleep 0.05
done
[[ -n $proxy_port ]] || e2e_fail "the proxy printed no port"

status=0
env -u no_proxy -u NO_PROXY -u all_proxy -u ALL_PROXY http_proxy="http://127.0.0.1:$proxy_port" \
    setpriv --pdeathsig TERM "$reader_bin" --home "$out/home" --config "$out/config-by-name.plist" --headless --check-glyphs \
    --script "$script" --shots "$out/shots" >>"$out/dump.txt" || status=$?
kill "$proxy_pid"
wait "$proxy_pid" || true
proxy_pid=
[[ $status -eq 0 ]] || e2e_fail "through the proxy, folia-reader ended with status $status"
carried=$(sed 1d "$out/proxy.out")
grep -q -x "folia-sample.invalid:$port" <<<"$carried" || e2e_fail "the proxy carried no request for the host: $carried"
others=$(grep -v -x -e "folia-sample.invalid:$port" -e "127.0.0.1:$port" <<<"$carried" || true)
[[ -z $others ]] || e2e_fail "the proxy carried requests for other hosts: $others"

# The proxy's port is closed now: only no_proxy lets a request through.
rm -rf "$out/home" && mkdir -p "$out/home"
env -u all_proxy -u ALL_PROXY http_proxy="http://127.0.0.1:$proxy_port" no_proxy="localhost,127.0.0.1" \
    setpriv --pdeathsig TERM "$reader_bin" --home "$out/home" --config "$out/config.plist" --headless --check-glyphs \
    --script "$script" --shots "$out/shots" >>"$out/dump.txt" || status=$?
e2e_stop_server
[[ $status -eq 0 ]] || e2e_fail "with no_proxy, folia-reader ended with status $status"
echo "proxy: ok"
