#!/usr/bin/env bash
# Sets up, builds and runs every test: the release tree, the same suite under AddressSanitizer
# and UndefinedBehaviorSanitizer, and a bounded run of the saved-state fuzzer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/setup.sh

echo "== release build and tests"
scripts/build.sh build
ctest --test-dir build --output-on-failure -j "$(nproc)"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
scripts/build.sh build-asan -DVELMO_SANITIZE=ON
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir build-asan --output-on-failure -j "$(nproc)"

echo "== saved-state fuzzer, ${VELMO_FUZZ_SECONDS:-60} s"
CC=clang-14 CXX=clang++-14 BUILD_TARGET=velmo_state_fuzzer \
    scripts/build.sh build-fuzz -DVELMO_SANITIZE=ON -DVELMO_BUILD_FUZZ=ON
mkdir -p build-fuzz/corpus
build-fuzz/tests/fuzz/velmo_state_fuzzer -max_total_time="${VELMO_FUZZ_SECONDS:-60}" -timeout=10 \
    -print_final_stats=1 build-fuzz/corpus tests/fuzz/seeds
