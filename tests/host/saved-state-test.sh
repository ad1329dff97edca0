#!/usr/bin/env bash
# A state saved by an earlier release loads into this build as it was saved, and sounds as it did.
# Usage: saved-state-test.sh HOST_CHECK VST3_FOLDER FIXTURES
#   FIXTURES holds input.f32 (48 kHz stereo, raw float) and, for each state saved then, NAME.state
#   (the component state that release gave its host), NAME.txt (every parameter's text the host
#   showed) and NAME.f32 (what that release rendered from input.f32 with it).
# Parameters added since take their defaults, so this build must render the same bytes; the
# texts the old build showed must all be shown again, in the same order.
set -euo pipefail
host_check="$1" folder="$2" fixtures="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# What a fresh instance shows: every parameter at its default.
"$host_check" "$folder" render 48000 2 "$fixtures/input.f32" "$work/fresh" fresh > /dev/null
for state in "$fixtures"/*.state; do
    name="$(basename "$state" .state)"
    "$host_check" "$folder" restore "$state" 48000 2 "$fixtures/input.f32" "$work/$name.f32" | tr -d '\r' > "$work/$name.txt"
    # The old texts, in their order, among this build's (which may list more parameters).
    shown="$(grep -Fxf "$fixtures/$name.txt" "$work/$name.txt" || true)"
    [ "$shown" = "$(cat "$fixtures/$name.txt")" ] \
        || { echo "$name: the parameters are not as saved:"; diff "$fixtures/$name.txt" "$work/$name.txt" || true; exit 1; }
    # The rest are the parameters added since, each at its default.
    added="$(grep -Fxvf "$fixtures/$name.txt" "$work/$name.txt" | grep -Fxvf <(tr -d '\r' < "$work/fresh/fresh.txt") || true)"
    [ -z "$added" ] || { echo "$name: parameters added since are not at their defaults:"; echo "$added"; exit 1; }
    cmp "$fixtures/$name.f32" "$work/$name.f32" || { echo "$name: the render differs from the one that release made"; exit 1; }
    echo "$name: every value as saved, the render byte for byte"
done
