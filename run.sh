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
source tools/sample-server.sh

# A window runs the app on $home; a machine without one runs a short tour on a fresh home inside it. The
# server reads the outbox of the home the app runs on, so that a phone binding or a password recovery
# sent by text message completes. A window runs on the wall clock, so the library is dated from now; the
# headless tour's clock starts on the day the server dates its library from by default.
headless=
[[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]] || headless=1
app_home=$home
now=(--now wall)
shots=build/release/tour
if [[ -n $headless ]]; then
    app_home=$home/tour-home
    now=()
    # A new user each time: the tour starts from a fresh home.
    rm -rf "$shots" "$app_home"
fi

# What the server learns (accounts, follows, collections, comments) is kept in the home, so that a
# reader's account and follows are still there at the next ./run.sh.
sample_server=
trap '[[ -z $sample_server ]] || kill "$sample_server" 2>/dev/null || true' EXIT
start_sample_server "$bin" "$home" "$app_home" "${now[@]}" || { echo "run.sh: the sample server did not start" >&2; exit 1; }
echo "sample server on 127.0.0.1:$sample_port"

if [[ -n $headless ]]; then
    echo "run.sh: no display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so no window can open."
    echo "run.sh: running the app headless through a short tour instead..."
    "$bin/folia-reader" --home "$app_home" --config "$sample_config" --headless --script tools/tour.script \
        --shots "$shots" "$@"
    echo "run.sh: the tour's screenshots are in $PWD/$shots:"
    ls "$shots"
    echo "run.sh: on a machine with a display, ./run.sh opens the app in a window."
    exit 0
fi
echo "close the window (or press Ctrl+C here) to stop the app and the sample server"
"$bin/folia-reader" --home "$app_home" --config "$sample_config" "$@"
