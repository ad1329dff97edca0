#!/usr/bin/env bash
# The installer's and uninstaller's icon, which the list of installed programs shows: the maker's
# dog, as the Linux app's icon is, squared on a clear background at the sizes Windows picks from.
# Usage: make-icon.sh DOG_SVG OUT_ICO
set -euo pipefail
svg="$1" ico="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
sizes=(16 24 32 48)
for size in "${sizes[@]}"; do
    rsvg-convert --keep-aspect-ratio --height "$size" "$svg" \
        | convert - -background none -gravity center -extent "${size}x${size}" -strip "PNG32:$work/$size.png"
done
(cd "$work" && convert "${sizes[@]/%/.png}" icon.ico)
mv "$work/icon.ico" "$ico"
