#!/usr/bin/env bash
# Installs what is needed, builds a release and starts the app in a window against the sample server,
# which runs on a free loopback port for as long as the app does. Extra arguments go to the app.
# Without a display it runs the app headless through a short tour and says where the screenshots are.
# The build uses every core; FOLIA_JOBS=N ./run.sh builds with N jobs instead.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DFOLIA_TESTS=OFF -DFOLIA_BENCH=OFF
jobs=${FOLIA_JOBS:-$(nproc)}
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "run.sh: FOLIA_JOBS must be a positive number, not \"$jobs\"" >&2; exit 2; }
cmake --build build/release -j "$jobs"

bin=build/release/bin
home=${FOLIA_HOME:-build/release/home}
mkdir -p "$home"
config="$home/sample-config.plist"
# What the server learns (accounts, follows, collections, comments) is kept here, so that a reader's
# account and follows are still there at the next ./run.sh.
state="$home/sample-state.plist"

# The server picks a free port itself and says which; the configuration then points the app at it.
# A window runs on the wall clock, so the library is dated from now; the headless tour's clock starts on
# the day the server dates its library from by default.
now=()
[[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]] || now=(--now wall)
"$bin/folia-sample-server" --port 0 --state "$state" "${now[@]}" >"$home/sample-server.out" &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
port=
for _ in $(seq 100); do
    port=$(sed -n 's/^listening on \([0-9][0-9]*\)$/\1/p' "$home/sample-server.out")
    [[ -n $port ]] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done
[[ -n $port ]] || { echo "run.sh: the sample server did not start" >&2; exit 1; }
"$bin/folia-sample-server" --port "$port" --write-config "$config"
echo "sample server on 127.0.0.1:$port"

exec_args=(--home "$home" --config "$config")
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    shots=build/release/tour
    echo "run.sh: no display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so no window can open."
    echo "run.sh: running the app headless through a short tour instead..."
    # A new user each time: the tour starts from a fresh home.
    rm -rf "$shots" "$home/tour-home"
    "$bin/folia-reader" --home "$home/tour-home" --config "$config" --headless --script tools/tour.script \
        --shots "$shots" "$@"
    echo "run.sh: the tour's screenshots are in $PWD/$shots:"
    ls "$shots"
    echo "run.sh: on a machine with a display, ./run.sh opens the app in a window."
    exit 0
fi
echo "close the window (or press Ctrl+C here) to stop the app and the sample server"
"$bin/folia-reader" "${exec_args[@]}" "$@"
