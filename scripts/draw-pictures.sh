#!/usr/bin/env bash
# Redraws the window's two pictures from their sources (needs Debian's librsvg2-bin).
# The PNGs are committed; run this only after changing a source.
set -euo pipefail
images="$(cd "$(dirname "$0")/../resources/images" && pwd)"
python3 "$images/source/make_wordmark_svg.py" "$images/source/wordmark.svg"
rsvg-convert "$images/source/wordmark.svg" -o "$images/wordmark.png"
rsvg-convert "$images/source/dog.svg" -o "$images/dog.png"
