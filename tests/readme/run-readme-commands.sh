#!/usr/bin/env bash
# Runs every command of the README's fenced blocks marked "sh runnable", one line at a time, as
# a user would type it: in a scratch folder holding the files the examples name, with the
# built programs on PATH under their installed names. Each must succeed; the manual then cannot
# promise what the programs no longer do.
# usage: run-readme-commands.sh README.md VELMO_RENDER VELMO_APP PRESET_FOLDER
set -uo pipefail
readme="$1" render="$2" app="$3" presets="$4"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/takes"
ln -s "$render" "$work/bin/velmo-render"
ln -s "$app" "$work/bin/velmo"
cd "$work"

# The files the examples name: short takes with a ringing tone over noise.
take() { sox -q -n -r 48000 -c 2 -b 24 "$1" synth 2 pinknoise vol 0.3 synth 2 sine mix "$2"; }
take take1.wav 2500 && take take2.wav 3100 && take vox.wav 2900 && take vox.flac 3300 \
    && take bus.wav 1800 && take in.wav 4200 && take takes/a.wav 2200 && take takes/b.wav 5100 \
    || { echo "could not make the example files with sox"; exit 1; }
cp "$presets/Gentle.vstpreset" mine.vstpreset || exit 1

# The commands: the lines between "```sh runnable" and the closing fence.
mapfile -t commands < <(awk '/^[[:space:]]*```sh runnable[[:space:]]*$/ { inside = 1; next }
                             inside && /^[[:space:]]*```/ { inside = 0; next }
                             inside && NF > 0 && $1 !~ /^#/ { sub (/^[[:space:]]+/, ""); print }' "$readme")
if [ "${#commands[@]}" -eq 0 ]; then
    echo "$readme has no block marked \"sh runnable\""
    exit 1
fi

failed=0
for command in "${commands[@]}"; do
    # No display: what the manual shows from a shell must not need one.
    if output="$(env -u DISPLAY PATH="$work/bin:$PATH" bash -o pipefail -c "$command" 2>&1 < /dev/null)"; then
        echo "ok: $command"
    else
        echo "FAILED ($?): $command"
        echo "$output" | sed 's/^/    /'
        failed=1
    fi
done
exit "$failed"
