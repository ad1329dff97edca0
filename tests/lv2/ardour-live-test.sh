#!/usr/bin/env bash
# Ardour (7.3, Debian's), driven headless by its Lua tool: the LV2 plug-in on a track reports
# its latency as Live is switched, and a session saved with Live on opens with none.
# Usage: ardour-live-test.sh LV2_FOLDER; exits 77 (skipped) without ardour7-lua.
set -euo pipefail
command -v ardour7-lua > /dev/null || { echo "ardour7-lua is not installed: skipped"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
# A home of its own: Ardour writes its configuration and caches there.
for step in new reopen; do
    HOME="$work/home" LV2_PATH="$(realpath "$1")" timeout 120 ardour7-lua "$(dirname "$(realpath "$0")")/ardour-live.lua" \
        "$step" "$work/session" >> "$work/out.txt" 2>&1 || { cat "$work/out.txt"; echo "ardour7-lua failed ($step)"; exit 1; }
done
expected="velmo: standard 2048
velmo: live 0
velmo: reopened 0
velmo: standard again 2048"
got="$(grep '^velmo: ' "$work/out.txt" || true)"
[ "$got" = "$expected" ] || { cat "$work/out.txt"; echo "Ardour's latencies are not as expected"; exit 1; }
echo "$got"
