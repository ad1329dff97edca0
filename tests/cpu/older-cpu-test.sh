#!/usr/bin/env bash
# Runs the engine's tests and the renderer on an emulated CPU without AVX (qemu-user), where
# the FFT and the per-bin kernels take their SSE2 and default paths, and checks that the
# renders agree with this machine's to within float rounding.
# Usage: older-cpu-test.sh CPU DSP_TESTS VELMO_RENDER WORK_DIR
set -euo pipefail
cpu="$1" dsp_tests="$(realpath "$2")" render="$(realpath "$3")" work="$4"
emulate=(qemu-x86_64 -cpu "$cpu")
# Differences this far below the reference render's peak are float rounding: the paths add
# and multiply in other orders (and the fast one fuses), nothing more.
bound_db=-100

# Where this machine runs the AVX2 paths, an emulated render identical to the native one would
# mean the emulated CPU took them too, and nothing else was tested.
native_avx2=0
if grep -qw avx2 /proc/cpuinfo && grep -qw fma /proc/cpuinfo; then native_avx2=1; fi

# The engine's tests, less the two that only repeat native work at great length under
# emulation (the allocation count over many random blocks, the direct DFT at the largest sizes).
"${emulate[@]}" "$dsp_tests" --gtest_brief=1 \
    --gtest_filter='-RealtimeSafety.*:EngineSizes/FftAtFrameSize.MatchesDirectDft/7:EngineSizes/FftAtFrameSize.MatchesDirectDft/8'

rm -rf "$work"
mkdir -p "$work"
cd "$work"
"$render" --demo -o demo -q
sox demo/input.wav -r 96000 input-96k.wav # 4096-sample frames
sox demo/input.wav -c 1 input-mono.wav

peak_db() { sox "$@" -n stats 2>&1 | awk '/^Pk lev dB/ { print $4 }'; }

status=0
while read -r input settings; do
    name="${input%.wav}-$(echo "$settings" | tr -d ' -')"
    # shellcheck disable=SC2086 # the settings are words
    "$render" "$input" --float $settings -o "native-$name.wav" -q
    # shellcheck disable=SC2086
    "${emulate[@]}" "$render" "$input" --float $settings -o "emulated-$name.wav" -q
    reference=$(peak_db "native-$name.wav")
    if cmp -s "native-$name.wav" "emulated-$name.wav"; then
        difference=-inf
        if [ "$native_avx2" = 1 ]; then
            echo "$cpu, $input: the same render as this machine's AVX2 paths: the emulated CPU took them too" >&2
            status=1
        fi
    else
        difference=$(peak_db -m -v 1 "native-$name.wav" -v -1 "emulated-$name.wav")
    fi
    relative=$(awk -v d="$difference" -v r="$reference" 'BEGIN { if (d == "-inf") print "-inf"; else printf "%.1f", d - r }')
    echo "$cpu, $input, ${settings:-defaults}: difference peak $relative dB against the render's peak"
    if [ "$relative" != "-inf" ] && awk -v x="$relative" -v b="$bound_db" 'BEGIN { exit !(x > b) }'; then
        echo "  more than float rounding apart (bound $bound_db dB)" >&2
        status=1
    fi
done <<'CASES'
demo/input.wav --depth 100
demo/input.wav --depth 100 --sharpness 0 --delta
input-96k.wav --depth 80 --sharpness 100
demo/input.wav --depth 100 --live on
input-mono.wav
CASES
exit "$status"
