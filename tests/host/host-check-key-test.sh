#!/usr/bin/env bash
# velmo-host-check feeds the plug-in's sidechain bus (--key), as the cross-platform renders do: a
# key whistling where the signal has only noise turns the render down with Sidechain on, and with
# it off the render is the one without a key, byte for byte.
# Usage: host-check-key-test.sh HOST_CHECK VST3_FOLDER
set -euo pipefail
host_check="$1" folder="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import math, random, struct, sys
random.seed(5)
frames = 48000
with open(sys.argv[1] + "/input.f32", "wb") as f:
    f.write(b"".join(struct.pack("<ff", random.uniform(-0.05, 0.05), random.uniform(-0.05, 0.05)) for _ in range(frames)))
with open(sys.argv[1] + "/key.f32", "wb") as f: # mono, and shorter than the input: silence after its end
    f.write(b"".join(struct.pack("<f", 0.3 * math.sin(2 * math.pi * 2015.625 / 48000 * i)) for i in range(frames // 2)))
PY
"$host_check" "$folder" render 48000 2 "$work/input.f32" "$work/plain" "plain:Depth=100" > /dev/null
"$host_check" "$folder" render 48000 2 "$work/input.f32" "$work/keyed" --key "$work/key.f32" 1 \
    "off:Depth=100" "on:Depth=100,Sidechain=On" > /dev/null
grep -qx "Sidechain = On" <(tr -d '\r' < "$work/keyed/on.txt") || { echo "Sidechain was not set on"; exit 1; }
cmp "$work/plain/plain.f32" "$work/keyed/off.f32" || { echo "a key with Sidechain off changed the render"; exit 1; }
if cmp -s "$work/plain/plain.f32" "$work/keyed/on.f32"; then echo "the key changed nothing with Sidechain on"; exit 1; fi
! "$host_check" "$folder" render 48000 2 "$work/input.f32" "$work/bad" --key "$work/key.f32" 3 "x" 2> /dev/null \
    || { echo "a key of 3 channels was taken"; exit 1; }
echo "the key reaches the sidechain bus; with Sidechain off the render is the one without it"
