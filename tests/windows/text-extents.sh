#!/usr/bin/env bash
# Compares the text in the embedded typefaces of two pictures, the Linux build's and the Windows
# build's: the window at its default size (1100x640), or velmo-render's --plot picture of the
# demo. In each area of the picture's table below, which holds one piece of text on a dark
# ground and nothing else, the box around the text's pixels (brighter than 35 % grey) must be
# the same on both, within a pixel on each side.
# Usage: text-extents.sh window|plot LINUX_PNG WINDOWS_PNG
set -euo pipefail
picture="$1" linux="$2" windows="$3"

fail() { echo "text extents: $*" >&2; exit 1; }

# The box around the text in an area, as "X Y W H" in the picture, or "none".
text_box() {
    local image="$1" x="$2" y="$3" w="$4" h="$5" box
    box=$(convert "$image" -crop "${w}x${h}+${x}+${y}" +repage -colorspace gray -threshold 35% -format '%@' info: 2> /dev/null)
    [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "cannot measure $image"
    if [ "${BASH_REMATCH[1]}" = 0 ]; then echo none; return; fi
    echo "$((x + BASH_REMATCH[3])) $((y + BASH_REMATCH[4])) ${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
}

# Name, then the area (x y w h). The window's: inside the value boxes' outlines, clear of the
# knobs' ticks, the screws and the bypass switch's light.
window_areas=$(cat <<'AREAS'
title               182  30   60 30
preset              274  36  120 18
ab                  534  36   48 18
copy                594  36   48 18
latency             700  32  158 26
rec                 996  30   64 30
depth                30 455   96 24
sharpness           119 455   96 24
sensitivity         208 455   96 24
attack              307 467   76 20
release             396 467   76 20
low-focus           485 467   76 20
high-focus          574 467   76 20
link                663 467   76 20
mix                 752 467   76 20
depth-value          37 563   82 14
sharpness-value     126 563   82 14
sensitivity-value   215 563   82 14
attack-value        314 552   62 14
release-value       403 552   62 14
low-focus-value     492 552   62 14
high-focus-value    581 552   62 14
link-value          670 552   62 14
mix-value           759 552   62 14
delta               848 502   88 32
channels            846 448   90 18
channel-mode        848 470   66 17
key                 864 549   56 18
live                856 577   70 18
trim-value         1003 567   54 16
trim                995 586   70 16
language            521 621   58 15
footer-left          12 623  150 14
footer-right       1000 624   86 11
AREAS
)
# The plot's title line: the name and the line about the render.
plot_areas=$(cat <<'AREAS'
plot-name            24  14  120 36
plot-summary        146  14 1224 36
AREAS
)
case "$picture" in
window) areas="$window_areas" ;;
plot) areas="$plot_areas" ;;
*) fail "no table for a picture called $picture" ;;
esac

worst=0
while read -r name x y w h; do
    on_linux=$(text_box "$linux" "$x" "$y" "$w" "$h")
    on_windows=$(text_box "$windows" "$x" "$y" "$w" "$h")
    [ "$on_linux" != none ] || fail "$name: no text in the Linux $picture's area ${w}x$h+$x+$y (has the layout moved?)"
    read -r lx ly lw lh <<< "$on_linux"
    # Text that touches its area's edge may go on beyond it: the area no longer holds it.
    [ "$lx" -gt "$x" ] && [ "$ly" -gt "$y" ] && [ $((lx + lw)) -lt $((x + w)) ] && [ $((ly + lh)) -lt $((y + h)) ] \
        || fail "$name: the Linux $picture's text ($on_linux) reaches the edge of its area ${w}x$h+$x+$y (has the layout moved?)"
    [ "$on_windows" != none ] || fail "$name: no text in the Windows $picture's area ${w}x$h+$x+$y"
    read -r wx wy ww wh <<< "$on_windows"
    # Each side of the box: left, top, right, bottom.
    off=0
    for d in $((wx - lx)) $((wy - ly)) $((wx + ww - lx - lw)) $((wy + wh - ly - lh)); do
        d=${d#-}
        [ "$d" -le "$off" ] || off=$d
    done
    [ "$off" -le "$worst" ] || worst=$off
    printf '%-18s Linux %3dx%-2d at %4d,%-3d  Windows %3dx%-2d at %4d,%-3d  %s\n' \
        "$name" "$lw" "$lh" "$lx" "$ly" "$ww" "$wh" "$wx" "$wy" "$([ "$off" = 0 ] && echo same || echo "$off px apart")"
    [ "$off" -le 1 ] || failed="${failed:-} $name"
done <<< "$areas"
[ -z "${failed:-}" ] || fail "the text is not the Linux $picture's size and place (more than a pixel apart):$failed"
echo "text extents: $(wc -l <<< "$areas") pieces of text, each within $worst px of the Linux $picture's"
