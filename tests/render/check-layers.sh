#!/bin/sh
# The renderer's rooms include only downward: cli -> pipeline -> audio_io -> platform.
# Prints every include that points up (or sideways into a room not below) and fails if any.
# Usage: check-layers.sh TOOLS_RENDER_DIR
cd "$1" || exit 2
status=0
above=""
for room in cli pipeline audio_io platform; do
    for upper in $above; do
        if grep -rn "#include \"$upper/" "$room"; then status=1; fi
    done
    above="$above $room"
done
[ "$status" = 0 ] || echo "an include above points up: the rooms go cli -> pipeline -> audio_io -> platform"
exit "$status"
