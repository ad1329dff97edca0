#!/usr/bin/env bash
# Redraws the README's two pictures from the project itself: the plug-in's window as a host shows
# it (the hosted window test's screenshot, under Xvfb) and the renderer demo's reduction map.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/setup.sh
BUILD_TARGET="velmo_host_tests VelmoRender" scripts/build.sh build
ctest --test-dir build --output-on-failure -R '^HostedWindow\.EditorShowsLiveAudioInARealWindow\.Xvfb$'
demo="$(mktemp -d)"
trap 'rm -rf "$demo"' EXIT
build/velmo-render --demo --quiet -o "$demo"

mkdir -p docs/images
cp build/screenshots/editor-in-host.png docs/images/window.png
cp "$demo/reduction.png" docs/images/reduction.png
ls -l docs/images
