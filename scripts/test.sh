#!/usr/bin/env bash
# Sets up, builds and runs every test, in four trees:
#   build/          the release build (what run.sh installs) and the whole suite;
#   build-asan/     clang, ASan + UBSan, a Debug build at -O1 (every jassert live and fatal), VST3
#                   only: the whole suite, then a bounded run of the saved-state fuzzer;
#   build-tsan/     clang, ThreadSanitizer, the same kind of build: the tests in which the audio
#                   thread runs beside the window or the renderer's file thread;
#   build-windows/  the Windows VST3 plug-in, cross-built with MinGW-w64, and its tests under Wine
#                   against the release tree's build.
# The checking trees build at low priority beside the tests of the tree before them (the release
# tests beside the ASan build; the ASan tests and the fuzzer beside the TSan build; the TSan tests
# beside the Windows build), in the time those tests leave a core idle. Compilers run through ccache when it is installed (setup.sh
# installs it), so a second run rebuilds from the cache. Each phase prints its time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="$(nproc)"
started=$SECONDS
phase() { echo "== $1 ($((SECONDS - started)) s)"; }

scripts/setup.sh

phase "release build"
scripts/build.sh build -DVELMO_BUILD_TESTS=ON

checking_tree=(-DCMAKE_BUILD_TYPE=Debug -DVELMO_FORMATS=VST3)
checking_build() { CC=clang-14 CXX=clang++-14 nice -n 19 scripts/build.sh "$@"; }
stop() { kill "$@" 2>/dev/null || true; }

phase "release tests, beside the ASan + UBSan build (with the fuzzer)"
checking_build build-asan "${checking_tree[@]}" -DVELMO_SANITIZE=address -DVELMO_BUILD_FUZZ=ON > build-asan.log 2>&1 &
asan_build=$!
ctest --test-dir build --output-on-failure -j "$jobs" || { stop "$asan_build"; exit 1; }
phase "the ASan + UBSan build's rest"
asan_built=0
wait "$asan_build" || asan_built=$?
if [ "$asan_built" -ne 0 ]; then tail -n 60 build-asan.log; echo "the ASan build failed (build-asan.log)"; exit 1; fi

fuzz_seconds="${VELMO_FUZZ_SECONDS:-60}"
phase "ASan + UBSan tests, the saved-state fuzzer (${fuzz_seconds} s) and the TSan build, together"
mkdir -p build-asan/corpus
# Two bounded runs: the default input sizes for three quarters of the time, then inputs of up
# to 1 MB (states far larger than any real one) for the rest.
fuzz() {
    nice -n 19 build-asan/tests/fuzz/velmo_state_fuzzer -timeout=10 -print_final_stats=1 \
        -artifact_prefix=build-asan/ "$@" build-asan/corpus tests/fuzz/seeds
}
{
    fuzz -max_total_time=$((fuzz_seconds * 3 / 4)) \
        && fuzz -max_total_time=$((fuzz_seconds - fuzz_seconds * 3 / 4)) -max_len=1048576
} > build-asan/fuzzer.log 2>&1 &
fuzzer=$!
BUILD_TARGET="velmo_gui_tests velmo_host_tests velmo_render_tests" \
    checking_build build-tsan "${checking_tree[@]}" -DVELMO_SANITIZE=thread > build-tsan.log 2>&1 &
tsan_build=$!
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" || { stop "$fuzzer" "$tsan_build"; exit 1; }
fuzzed=0
wait "$fuzzer" || fuzzed=$?
grep -E "^(Done|stat::number_of_executed_units|stat::peak_rss_mb)|max_len" build-asan/fuzzer.log || tail -n 25 build-asan/fuzzer.log
if [ "$fuzzed" -ne 0 ]; then echo "the fuzzer found a failing input (build-asan/fuzzer.log)"; stop "$tsan_build"; exit 1; fi
tsan_built=0
wait "$tsan_build" || tsan_built=$?
if [ "$tsan_built" -ne 0 ]; then tail -n 60 build-tsan.log; echo "the TSan build failed (build-tsan.log)"; exit 1; fi

phase "ThreadSanitizer tests, beside the Windows build"
nice -n 19 scripts/build-windows.sh build-windows -DVELMO_BUILD_TESTS=ON -DVELMO_LINUX_TREE="$root/build" \
    > build-windows.log 2>&1 &
windows_build=$!
# The renderer's command lines render with a file thread beside the processor. Two of them add
# nothing here and run in the other trees only: the error table (what is refused and how it is
# reported; the renders in it are those of the tests kept) and the memory check (one process's
# peak, a property of the release build).
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
    ctest --test-dir build-tsan --output-on-failure -j "$jobs" \
        -R '^Refresh\.|^HostedWindow\.EditorShowsLiveAudioInARealWindow\.Xvfb$|^RenderCli\.' \
        -E '^RenderCli\.(BadInputGivesOneLineAndLeavesExistingFilesAlone|AStreamThroughPipesTakesNoMoreMemoryForMoreAudio)$' \
    || { stop "$windows_build"; exit 1; }
phase "the Windows build's rest"
windows_built=0
wait "$windows_build" || windows_built=$?
if [ "$windows_built" -ne 0 ]; then tail -n 60 build-windows.log; echo "the Windows build failed (build-windows.log)"; exit 1; fi

phase "Windows tests under Wine"
ctest --test-dir build-windows --output-on-failure
phase "all passed"
