#!/usr/bin/env bash
# Installs what is needed, builds a release and starts the app in a window against the sample server,
# which runs on a free loopback port for as long as the app does. Extra arguments go to the app.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DFOLIA_TESTS=OFF -DFOLIA_BENCH=OFF
cmake --build build/release -j "$(nproc)"

bin=build/release/bin
home=${FOLIA_HOME:-build/release/home}
mkdir -p "$home"
config="$home/sample-config.plist"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()' 2>/dev/null || echo 18080)
"$bin/folia-sample-server" --port "$port" --write-config "$config"
"$bin/folia-sample-server" --port "$port" &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT

exec_args=(--home "$home" --config "$config")
"$bin/folia-reader" "${exec_args[@]}" "$@"
