#!/usr/bin/env bash
# Runs inside the X server that Wine draws on: opens the plug-in's window through the Windows
# build of velmo-host-check, looks at the screen, and clicks the window's language switch.
# Usage: wine-window-session.sh VST3_FOLDER SCREENSHOT_DIR SETTINGS_FILE
set -euo pipefail
vst3_folder="$1" shots="$2" settings="$3"

fail() { echo "wine-test (window): $*" >&2; [ -f window.err ] && cat window.err >&2; exit 1; }

coproc HOST { wine64 ./velmo-host-check.exe "$vst3_folder" window 2> window.err; }
host_out="${HOST[0]}" host_in="${HOST[1]}"

# Sends a command and waits for its answer.
ask() {
    echo "$1" >&"$host_in"
    local answer
    read -r -t 60 answer <&"$host_out" || fail "no answer to '$1'"
    [ "${answer%$'\r'}" = "$2" ] || fail "'$1' answered '${answer%$'\r'}'"
}

read -r -t 90 line <&"$host_out" || fail "the window did not open"
read -r word x y w h <<< "${line%$'\r'}"
[ "$word" = open ] || fail "expected 'open', got '$line'"
# The layout below is the window's at its default size.
[ "$w" = 1100 ] && [ "$h" = 640 ] || fail "the window is ${w}x$h, not 1100x640"

shot() { import -window root -crop "${w}x${h}+${x}+${y}" +repage "$1"; }
shot "$shots/windows-editor-a.png"
sleep 1
shot "$shots/windows-editor-b.png"

# It moves: the spectrum changed in that second (audio plays through the plug-in)...
spectrum=(-crop 920x318+30+88 +repage)
changed=$(convert \( "$shots/windows-editor-a.png" "${spectrum[@]}" \) \( "$shots/windows-editor-b.png" "${spectrum[@]}" \) \
          -compose difference -composite -threshold 0 -format '%[fx:round(mean*w*h)]' info:)
[ "$changed" -gt 200 ] || fail "the spectrum did not move in a second ($changed pixels changed)"
# ...and nothing else did, but the meters and the bypass switch's light, which follow the audio.
still() {
    convert "$1" -fill black -draw 'rectangle 30,88 949,405' -draw 'rectangle 864,28 955,61' \
            -draw 'rectangle 958,26 1067,63' -draw 'rectangle 976,90 991,573' "$2"
}
still "$shots/windows-editor-a.png" still-a.png
still "$shots/windows-editor-b.png" still-b.png
elsewhere=$(convert still-a.png still-b.png -compose difference -composite -threshold 0 \
            -format '%[fx:round(mean*w*h)]' info:)
[ "$elsewhere" = 0 ] || fail "$elsewhere pixels changed outside the spectrum and the meters"
echo "window: the spectrum moved ($changed pixels in a second), nothing else did"

# The language switch, in the footer's middle. The file said Spanish (among other lines), so the
# first click chooses English; each click writes the whole file.
ask "click 550 628" clicked
[ "$(od -An -c "$settings" | tr -s ' ')" = "$(printf 'tooltips=en\r\n' | od -An -c | tr -s ' ')" ] \
    || fail "after choosing English the settings file holds: $(od -c "$settings")"
ask "click 550 628" clicked
[ "$(od -An -c "$settings" | tr -s ' ')" = "$(printf 'tooltips=es\r\n' | od -An -c | tr -s ' ')" ] \
    || fail "after choosing Spanish the settings file holds: $(od -c "$settings")"
echo "window: the language switch wrote \"tooltips=en\" then \"tooltips=es\", CR LF, no byte-order mark"

ask "reopen 10" reopened
ask quit closed
wait "$HOST_PID" || fail "the host ended with status $?"
echo "window: closed and opened ten times, then closed; the host ended normally"
