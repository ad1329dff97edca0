#!/usr/bin/env bash
# Runs inside an X server of its own: opens the Linux build's window through the Linux build of
# velmo-host-check, at its default size, and takes its picture.
# Usage: linux-window-shot.sh HOST_CHECK VST3_FOLDER PICTURE
set -euo pipefail
host_check="$1" vst3_folder="$2" picture="$3"

fail() { echo "wine-test (window, Linux): $*" >&2; [ -f linux-window.err ] && cat linux-window.err >&2; exit 1; }

coproc HOST { "$host_check" "$vst3_folder" window 2> linux-window.err; }
host_out="${HOST[0]}" host_in="${HOST[1]}"
read -r -t 90 line <&"$host_out" || fail "the window did not open"
read -r word x y w h <<< "$line"
[ "$word" = open ] || fail "expected 'open', got '$line'"
[ "$w" = 1100 ] && [ "$h" = 640 ] || fail "the window is ${w}x$h, not 1100x640"
import -window root -crop "${w}x${h}+${x}+${y}" +repage "$picture"
echo quit >&"$host_in"
read -r -t 60 line <&"$host_out" && [ "$line" = closed ] || fail "the window did not close"
wait "$HOST_PID" || fail "the host ended with status $?"
