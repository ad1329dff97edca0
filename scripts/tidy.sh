#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over the project's own sources, using the release
# tree's compile commands (run scripts/build.sh build first). Exits non-zero on any finding.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
[ -f build/compile_commands.json ] || { echo "tidy: build the release tree first (scripts/build.sh build)"; exit 1; }

# g++ compiled the tree's precompiled headers, which clang cannot read: clang-tidy gets the
# same commands with each prefix header copied where no compiled form stands beside it.
commands="$(mktemp -d)"
trap 'rm -rf "$commands"' EXIT
python3 - build/compile_commands.json "$commands" <<'PY'
import json, os, re, shutil, sys
source, folder = sys.argv[1], sys.argv[2]
entries = json.load(open(source))
copies = {}
def copy_of(header):
    if header not in copies:
        copies[header] = os.path.join(folder, "prefix%d.hxx" % len(copies))
        shutil.copyfile(header, copies[header])
    return copies[header]
for entry in entries:
    entry["command"] = re.sub(r"-include (\S+cmake_pch\.hxx)", lambda m: "-include " + copy_of(m.group(1)),
                              entry["command"].replace("-Winvalid-pch ", ""))
json.dump(entries, open(os.path.join(folder, "compile_commands.json"), "w"))
PY
git ls-files 'source/*.cpp' 'tools/*.cpp' 'tests/*.cpp' ':!tests/fuzz' ':!tests/windows' ':!*Windows.cpp' \
    | xargs -P "$(nproc)" -n 4 clang-tidy-14 -p "$commands" --quiet
