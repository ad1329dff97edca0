#!/usr/bin/env bash
# Sets up, builds and runs every test, in four trees:
#   build/          the release build (what run.sh installs) and the whole suite;
#   build-asan/     clang, ASan + UBSan, a Debug build at -O1 (every jassert live and fatal), VST3
#                   only: the whole suite, beside bounded runs of the saved-state and file fuzzers;
#   build-tsan/     clang, ThreadSanitizer, the same kind of build: the tests in which the audio
#                   thread runs beside the window or the renderer's file thread;
#   build-windows/  the Windows VST3 plug-in, velmo-render.exe and the installer, cross-built with
#                   MinGW-w64, and their tests under Wine against the release tree's build.
# After the release build, two lanes of tests run while the other trees build one after another
# at low priority, in the time the tests leave a core idle:
#   the Linux lane      the release tests, then the ASan + UBSan tests, then the ThreadSanitizer
#                       tests, each as soon as its tree is built; the fuzzers run from the ASan
#                       tree's build on (it is built first), beside the tests;
#   the Windows lane    the Wine tests, as soon as the Windows tree is built (second).
# Compilers run through ccache when it is installed (setup.sh installs it), so a second run
# rebuilds from the cache. Each phase prints its time; the first failure stops everything.
# Which tests a tree runs is chosen by ctest labels where the tests are registered (tests/), not
# here: the ThreadSanitizer tree runs those labelled threads.
#
# Usage: scripts/test.sh [release|asan|tsan|windows]
# With a lane's name, only that tree is built (in the foreground) and tested: release, asan (with
# the fuzzer), tsan, or windows (which builds the release tree first: the Wine tests compare the
# two). Without one, everything, as CI runs it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
lane="${1:-}"
case "$lane" in
    "" | release | asan | tsan | windows) ;;
    *) echo "usage: scripts/test.sh [release|asan|tsan|windows]" >&2; exit 2 ;;
esac
jobs="$(nproc)"
started=$SECONDS
phase() { echo "== $1 ($((SECONDS - started)) s)"; }

scripts/setup.sh tests

# Stopping background work stops everything it started.
background=()
kill_tree() {
    local children child
    children="$(pgrep -P "$1" || true)"
    kill "$1" 2>/dev/null || true
    for child in $children; do kill_tree "$child"; done
}
stop_background() {
    for pid in "${background[@]}"; do kill_tree "$pid"; done
}
# Each background step leaves its exit status in a file named after it.
done_dir="$(mktemp -d)"
trap 'stop_background; rm -rf "$done_dir"' EXIT
# Waits for a step's status and returns it; stops the run if its owner went without leaving one,
# or, with a third argument (the Linux lane), as soon as the Windows lane has failed.
wait_for() {
    local step="$1" owner="$2" watch_windows_lane="${3:-}"
    while [ ! -f "$done_dir/$step" ]; do
        if [ -n "$watch_windows_lane" ] && windows_lane_failed; then exit 1; fi
        kill -0 "$owner" 2>/dev/null || [ -f "$done_dir/$step" ] || { echo "$step: stopped before it finished"; exit 1; }
        sleep 1
    done
    return "$(cat "$done_dir/$step")"
}
record() { local step="$1" status=0; shift; "$@" || status=$?; echo "$status" > "$done_dir/$step"; return 0; }

# ctest starts the tests it knows to be long first, from the times it keeps in a tree; a fresh
# clone has none, so they are kept in the user's cache between clones. They change only the order
# in which the tests start.
test_times="${XDG_CACHE_HOME:-$HOME/.cache}/velmo/test-times"
run_tests() {
    local tree="$1" kept status=0
    shift
    kept="$test_times/$(basename "$tree").txt"
    mkdir -p "$test_times" "$tree/Testing/Temporary"
    if [ -f "$kept" ] && [ ! -f "$tree/Testing/Temporary/CTestCostData.txt" ]; then
        cp "$kept" "$tree/Testing/Temporary/CTestCostData.txt"
    fi
    ctest --test-dir "$tree" --output-on-failure -j "$jobs" "$@" || status=$?
    if [ "$status" = 0 ]; then cp "$tree/Testing/Temporary/CTestCostData.txt" "$kept.$$" && mv "$kept.$$" "$kept"; fi
    return "$status"
}

release_build() { scripts/build.sh build -DVELMO_BUILD_TESTS=ON; }
checking_tree=(-DCMAKE_BUILD_TYPE=Debug -DVELMO_FORMATS=VST3)
checking_build() { CC=clang-14 CXX=clang++-14 nice -n 19 scripts/build.sh "$@"; }
asan_build() { checking_build build-asan "${checking_tree[@]}" -DVELMO_SANITIZE=address -DVELMO_BUILD_FUZZ=ON; }
# Only the programs that hold tests labelled threads.
tsan_build() {
    BUILD_TARGET="velmo_gui_tests velmo_host_tests velmo_render_tests" \
        checking_build build-tsan "${checking_tree[@]}" -DVELMO_SANITIZE=thread
}
windows_build() {
    nice -n 19 scripts/build-windows.sh build-windows -DVELMO_BUILD_TESTS=ON -DVELMO_LINUX_TREE="$root/build"
}

fuzz_seconds="${VELMO_FUZZ_SECONDS:-60}"
file_fuzz_seconds="${VELMO_FILE_FUZZ_SECONDS:-30}"
# The two fuzzers, side by side at low priority, each bounded in time: they start as soon as the
# ASan tree is built, beside whatever tests run then. Returns 1 if the saved-state fuzzer found a
# failing input, 2 if the file fuzzer did, 3 if both did.
fuzz_both() {
    mkdir -p build-asan/corpus build-asan/file-corpus
    # Two bounded runs: the default input sizes for three quarters of the time, then inputs of up
    # to 1 MB (states far larger than any real one) for the rest.
    state_fuzz() {
        nice -n 19 build-asan/tests/fuzz/velmo_state_fuzzer -timeout=10 -print_final_stats=1 \
            -artifact_prefix=build-asan/ "$@" build-asan/corpus tests/fuzz/seeds
    }
    {
        state_fuzz -max_total_time=$((fuzz_seconds * 3 / 4)) \
            && state_fuzz -max_total_time=$((fuzz_seconds - fuzz_seconds * 3 / 4)) -max_len=1048576
    } > build-asan/fuzzer.log 2>&1 &
    local state_fuzzer=$! found=0
    # The renderer's input readers, from the crafted files (tests/fuzz/make_file_seeds.py).
    nice -n 19 build-asan/tests/fuzz/velmo_file_fuzzer -timeout=10 -print_final_stats=1 -max_total_time="$file_fuzz_seconds" \
        -artifact_prefix=build-asan/file- build-asan/file-corpus tests/fuzz/file-seeds > build-asan/file-fuzzer.log 2>&1 &
    local file_fuzzer=$!
    wait "$state_fuzzer" || found=1
    wait "$file_fuzzer" || found=$((found + 2))
    return "$found"
}
# The ASan + UBSan suite, then the fuzzers' outcome (started by FUZZ_OWNER's fuzz_both).
asan_tests() {
    local fuzz_owner="$1" found=0
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        run_tests build-asan
    wait_for fuzzed "$fuzz_owner" || found=$?
    grep -E "^(Done|stat::number_of_executed_units|stat::peak_rss_mb)|max_len" build-asan/fuzzer.log || tail -n 25 build-asan/fuzzer.log
    grep -E "^(Done|stat::number_of_executed_units|stat::peak_rss_mb)" build-asan/file-fuzzer.log || tail -n 25 build-asan/file-fuzzer.log
    if [ $((found & 1)) -ne 0 ]; then echo "the fuzzer found a failing input (build-asan/fuzzer.log)"; exit 1; fi
    if [ $((found & 2)) -ne 0 ]; then echo "the file fuzzer found a failing input (build-asan/file-fuzzer.log)"; exit 1; fi
}
# The tests in which the audio thread runs beside the window or the renderer's file thread.
tsan_tests() {
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" run_tests build-tsan -L '^threads$' --no-tests=error
}

# One lane alone: its tree built in the foreground, then its tests.
if [ -n "$lane" ]; then
    case "$lane" in
        release) phase "release build"; release_build; phase "release tests"; run_tests build ;;
        asan) phase "ASan + UBSan build"; asan_build
              record fuzzed fuzz_both &
              fuzzing=$!
              background+=("$fuzzing")
              phase "ASan + UBSan tests, the saved-state fuzzer (${fuzz_seconds} s) and the file fuzzer (${file_fuzz_seconds} s), together"
              asan_tests "$fuzzing" ;;
        tsan) phase "ThreadSanitizer build"; tsan_build; phase "ThreadSanitizer tests"; tsan_tests ;;
        windows) phase "release build (the Wine tests compare with it)"; release_build
                 phase "Windows build"; windows_build; phase "Wine tests"; run_tests build-windows ;;
    esac
    phase "the $lane lane passed"
    exit 0
fi

phase "release build"
release_build

# The ASan tree first, so that the fuzzers' fixed time runs beside the release tests; the Windows
# lane has time to spare beside the Linux lane.
build_others() {
    record asan-built asan_build > build-asan.log 2>&1
    record windows-built windows_build > build-windows.log 2>&1
    record tsan-built tsan_build > build-tsan.log 2>&1
}
build_others &
builds=$!
background+=("$builds")
# The fuzzers, as soon as their tree is built (a failed build is reported by the Linux lane).
fuzz_lane() { if wait_for asan-built "$builds"; then fuzz_both; fi; }
record fuzzed fuzz_lane &
fuzzing=$!
background+=("$fuzzing")

# The Windows lane: its own log, shown when the Linux lane is done (or at once on a failure).
windows_lane() {
    wait_for windows-built "$builds" || { echo "the Windows build failed (build-windows.log)"; return 1; }
    phase "the Windows tree is built; Wine tests start"
    run_tests build-windows
}
record wine-tested windows_lane > build-windows-tests.log 2>&1 &
windows_lane_pid=$!
background+=("$windows_lane_pid")
windows_lane_failed() {
    [ -f "$done_dir/wine-tested" ] && [ "$(cat "$done_dir/wine-tested")" != 0 ] || return 1
    tail -n 80 build-windows-tests.log
    [ ! -f "$done_dir/windows-built" ] || [ "$(cat "$done_dir/windows-built")" = 0 ] || tail -n 60 build-windows.log
    echo "the Windows lane failed (build-windows-tests.log)"
}
# Waits for a tree of the Linux lane.
wait_for_tree() {
    wait_for "$1" "$builds" watch-windows-lane || { tail -n 60 "$2"; echo "the build failed ($2)"; exit 1; }
}

phase "release tests, beside the other trees' builds"
run_tests build
if windows_lane_failed; then exit 1; fi

phase "waiting for the ASan + UBSan tree"
wait_for_tree asan-built build-asan.log

phase "ASan + UBSan tests; the saved-state fuzzer (${fuzz_seconds} s) and the file fuzzer (${file_fuzz_seconds} s) run from the tree's build on"
asan_tests "$fuzzing"
if windows_lane_failed; then exit 1; fi

phase "waiting for the ThreadSanitizer tree"
wait_for_tree tsan-built build-tsan.log

phase "ThreadSanitizer tests"
tsan_tests

phase "waiting for the Windows lane"
wait "$windows_lane_pid" || true
[ -f "$done_dir/wine-tested" ] || { echo "the Windows lane stopped before it finished"; exit 1; }
if windows_lane_failed; then exit 1; fi
grep -E "^== |tests passed|Total Test time" build-windows-tests.log
phase "all passed"
