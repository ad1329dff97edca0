#!/usr/bin/env bash
# Sets up, builds the release tree and makes the Debian package: dist/velmo_<version>_<arch>.deb.
# Install it with: sudo apt install ./dist/velmo_<version>_<arch>.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/setup.sh
BUILD_TARGET="Velmo_VST3 Velmo_LV2 Velmo_Standalone VelmoRender VelmoPresets VelmoLv2Presets" scripts/build.sh build
package="$(scripts/build-deb.sh build dist)"
echo "$package ($(du -h "$package" | cut -f1))"
