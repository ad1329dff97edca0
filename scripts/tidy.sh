#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over the project's own sources, using the release
# tree's compile commands (run scripts/build.sh build first). Exits non-zero on any finding.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
[ -f build/compile_commands.json ] || { echo "tidy: build the release tree first (scripts/build.sh build)"; exit 1; }
git ls-files 'source/*.cpp' 'tools/*.cpp' 'tests/*.cpp' ':!tests/fuzz' \
    | xargs -P "$(nproc)" -n 4 clang-tidy-14 -p build --quiet
