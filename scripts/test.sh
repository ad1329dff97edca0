#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/setup.sh

echo "== release build and tests"
scripts/build.sh build
ctest --test-dir build --output-on-failure -j "$(nproc)"

