#!/usr/bin/env bash
# The README names the version in the file names it tells users to run (the Debian package, the
# Windows installer and zip); a README cannot include the project's version, so every such name
# must carry it. Usage: readme-version-test.sh README.md VERSION
set -euo pipefail
readme="$1" version="$2"
named="$(grep -oE 'velmo_[0-9][0-9.]*_[a-z0-9]+\.deb|Velmo-[0-9][0-9.]*-win64-[a-z0-9]+\.(exe|zip)' "$readme" || true)"
[ -n "$named" ] || { echo "$readme names no package or installer file"; exit 1; }
wrong="$(grep -vF -e "velmo_${version}_" -e "Velmo-${version}-win64-" <<< "$named" || true)"
[ -z "$wrong" ] || { echo "$readme names another version than $version:"; echo "$wrong"; exit 1; }
echo "$(wc -l <<< "$named") file names in $readme carry $version"
