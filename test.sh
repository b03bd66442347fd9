#!/usr/bin/env bash
# Installs what the build needs, checks the format, builds the test configuration with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test, builds the Release configuration with its default
# options and runs every test again there, then builds and briefly runs the fuzzers with clang.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps
# The tree follows its .clang-format; a file that does not fails the run before anything builds.
tools/check-format

jobs=$(nproc)
export TZ=Asia/Shanghai LC_ALL=C.UTF-8
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Font and drawing libraries keep caches for the life of the process; those are not our leaks.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFOLIA_SANITIZE=ON -DFOLIA_WERROR=ON
cmake --build build/test -j "$jobs"
ctest --test-dir build/test -j "$jobs" --output-on-failure --timeout 300

# Optimised code links and times differently: every program must build and pass there too.
cmake -S . -B build/release-test -G Ninja -DCMAKE_BUILD_TYPE=Release -DFOLIA_WERROR=ON
cmake --build build/release-test -j "$jobs"
ctest --test-dir build/release-test -j "$jobs" --output-on-failure --timeout 300

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFOLIA_FUZZ=ON
cmake --build build/fuzz -j "$jobs"
ctest --test-dir build/fuzz -j "$jobs" --output-on-failure --timeout 300
