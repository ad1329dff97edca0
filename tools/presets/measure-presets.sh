#!/usr/bin/env bash
# Figures for the factory presets: each renders (velmo-render --preset NAME) a test signal that
# stands in for its use, pink noise with the resonances the preset is for and a decoy it should
# leave (outside its focus range). Prints, in dB, how much each band lost, and how much the rest
# of the signal (everything but the targets) changed.
# Usage: tools/presets/measure-presets.sh [build/velmo-render]
set -euo pipefail
render="$(realpath "${1:-build/velmo-render}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

sox -R -n -r 48000 -b 24 -c 2 pink.wav synth 6 pinknoise vol 0.2  # -R: the same noise each run
# One signal: pink noise and sines "HZ:GAIN ...", optionally through a sox effect.
signal() {
    local out="$1" sines="$2" effect="${3:-}"
    local parts=(pink.wav)
    for s in $sines; do
        sox -n -r 48000 -b 24 -c 2 "sine-$s.wav" synth 6 sine "${s%%:*}" vol "${s##*:}"
        parts+=("sine-$s.wav")
    done
    if [ "${#parts[@]}" -gt 1 ]; then sox -m "${parts[@]}" "mix.wav"; else cp pink.wav mix.wav; fi
    # shellcheck disable=SC2086
    sox mix.wav "$out" $effect
}
# The RMS level of a file through sox filters (a band "LOW-HIGH", a notch "HIGH-LOW").
level() { local file="$1"; shift; sox "$file" -n "$@" stats 2>&1 | awk '/^RMS lev dB/ { print $4 }'; }
change() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%+.1f", b - a }'; }

measure() {
    local preset="$1" sines="$2" effect="$3" targets="$4" decoy="$5"
    signal in.wav "$sines" "$effect"
    "$render" in.wav --preset "$preset" -o out.wav -q
    local line="$preset:"
    local notch=()
    for band in $targets; do
        line+=" target $band Hz $(change "$(level in.wav sinc "$band")" "$(level out.wav sinc "$band")") dB;"
        local low="${band%-*}" high="${band#*-}"
        notch+=(sinc -a 120 -t 30 "$((high * 12 / 10))-$((low * 8 / 10))")
    done
    line+=" decoy $decoy Hz $(change "$(level in.wav sinc "$decoy")" "$(level out.wav sinc "$decoy")") dB;"
    line+=" the rest $(change "$(level in.wav "${notch[@]}")" "$(level out.wav "${notch[@]}")") dB"
    echo "$line"
}

#       preset            sines (Hz:gain)          sox effect                  targets (Hz)           decoy (Hz)
measure "Gentle"          "3000:0.2 50:0.2"        ""                          "2950-3050"            "45-55"
measure "Lead Vocal"      "2500:0.15 100:0.2"      ""                          "2450-2550"            "95-105"
measure "Harsh Vocal"     "4000:0.15 7000:0.15 800:0.15" ""                    "3950-4050 6950-7050"  "780-820"
measure "Acoustic Guitar" "1200:0.15 60:0.2"       ""                          "1180-1220"            "55-65"
measure "Electric Bite"   "3500:0.15 9000:0.1"     ""                          "3450-3550"            "8900-9100"
measure "Cymbals"         "5000:0.1 11000:0.1 500:0.15" ""                     "4950-5050 10900-11100" "480-520"
measure "Mix Bus"         "2000:0.05 40:0.2"       ""                          "1980-2020"            "35-45"
measure "Low-Mid Rings"   "600:0.3 3000:0.15"      ""                          "590-610"              "2950-3050"
# The depth curve's presets: each decoy sits inside the focus range, where only the curve spares it.
measure "Vocal De-Harsh"  "3500:0.15 7500:0.1 250:0.2" ""                      "3450-3550 7400-7600"  "245-255"
measure "Cymbal Top"      "10000:0.1 13000:0.1 1000:0.15" ""                   "9900-10100 12900-13100" "980-1020"
# Live: the same voice as Lead Vocal's, with no latency.
measure "Live Vocal"      "2500:0.15 100:0.2"      ""                          "2450-2550"            "95-105"
