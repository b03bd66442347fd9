#!/usr/bin/env bash
# Follows the headless examples of the README's "Running the app" section as written, in order, in one shell:
# readme_examples.sh README BIN_DIR SOURCE_DIR OUT. The examples' build folder, scratch files and scripts
# are moved into this run's folders; the window example is left out, since no window opens here.
set -euo pipefail
readme=$1 bin=$2 src=$3 out=$4
rm -rf "$out" && mkdir -p "$out/tmp"
# The indented lines of the section, continuation lines joined, without the app started in a window.
awk '/^## Running the app/ { on = 1; next }
     /^Options:/ { on = 0 }
     on && /^    / { line = line substr($0, 5)
                     if (line ~ /\\$/) { sub(/\\$/, "", line); next }
                     if (line !~ /folia-reader/ || line ~ /--headless/) print line
                     line = "" }' "$readme" >"$out/examples.sh"
grep -q -- '--headless' "$out/examples.sh" || { echo "no headless example found in $readme" >&2; exit 1; }
# Only the examples' own words are moved, each where it starts a word, never a path already put in.
sed -i -e "s#\(^\|[ >=]\)/tmp/#\1$out/tmp/#g" -e "s#\(^\|[ >]\)build/release/bin/#\1$bin/#g" \
    -e "s#\([ ]\)tests/e2e/#\1$src/tests/e2e/#g" "$out/examples.sh"
cat "$out/examples.sh"
cd "$out"
# The examples run in a session of their own, so that whatever they leave running (a server whose port was
# never read) ends with them; a watchdog ends a run that hangs.
TMPDIR="$out/tmp" setsid bash -euo pipefail "$out/examples.sh" &
leader=$!
trap 'kill -- -"$leader" 2>/dev/null || true' EXIT
(sleep 120 && kill -- -"$leader") >/dev/null 2>&1 &
watchdog=$!
status=0
wait "$leader" || status=$?
kill "$watchdog" 2>/dev/null || true
[[ $status -eq 0 ]] || { echo "readme_examples: the examples ended with status $status" >&2; exit 1; }
echo "readme_examples: ok"
