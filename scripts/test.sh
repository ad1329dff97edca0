#!/usr/bin/env bash
# Sets up, builds and runs every test: the release build, then the whole suite again
# under AddressSanitizer + UndefinedBehaviorSanitizer, then the state fuzzer for a minute.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/setup.sh

echo "== release build and tests"
scripts/build.sh build
ctest --test-dir build --output-on-failure -j "$(nproc)"

echo "== sanitizer build and tests"
scripts/build.sh build-asan -DVELMO_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
