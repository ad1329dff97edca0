#!/usr/bin/env bash
# Sets up, builds the release tree and makes the Debian package: dist/velmo_<version>_<arch>.deb.
# Install it with: sudo apt install ./dist/velmo_<version>_<arch>.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/setup.sh
BUILD_TARGET=VelmoShipped scripts/build.sh build
package="$(scripts/build-deb.sh build dist)"
echo "$package ($(du -h "$package" | cut -f1))"
