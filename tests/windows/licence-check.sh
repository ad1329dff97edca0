#!/usr/bin/env bash
# The Windows licence names exactly what the Windows files contain: every archive and object the
# linker took into them (their link maps), outside the build tree's own, comes from a source
# package whose copyright file LICENCE.txt quotes, and LICENCE.txt quotes no source package the
# files do not contain. A file's source package is the one scripts/windows-libraries.sh built it
# from (its share/licences/*.files lists) or the Debian package that installed it.
# Usage: licence-check.sh LICENCE.txt WINDOWS_LIBRARIES BUILD_DIR LINK_MAP...
set -euo pipefail
licence="$1" libraries="$(realpath "$2")" build_dir="$(realpath "$3")"
shift 3
fail() { echo "licence-check: $*" >&2; exit 1; }
[ -s "$licence" ] || fail "no licence at $licence"

# Archive members ("path.a(member.o)" at the start of a line) and objects loaded by name.
inputs=$(for map in "$@"; do
    [ -s "$map" ] || fail "no link map at $map"
    sed -n -e 's/^\(\/[^ (]*\.a\)(.*/\1/p' -e 's/^LOAD \(\/.*\.o\(bj\)\?\)$/\1/p' "$map"
done | xargs -r realpath | sort -u | grep -v "^$build_dir/" || true)
[ -n "$inputs" ] || fail "the link maps name no library"

declare -A sources=()
system_inputs=()
for input in $inputs; do
    if [[ "$input" == "$libraries"/* ]]; then
        list=$(grep -lxF "$input" "$libraries"/share/licences/*.files | head -1) \
            || fail "$input: in the Windows libraries, but no source lists it"
        sources[$(basename "$list" .files)]+=" $(basename "$input")"
    else
        system_inputs+=("$input")
    fi
done
if [ ${#system_inputs[@]} -gt 0 ]; then
    # dpkg -S prints "package[:arch][, package...]: path".
    while read -r line; do
        package="${line%%: *}" package="${package%%,*}"
        source=$(dpkg-query -W -f '${source:Package}' "${package%%:*}")
        sources[$source]+=" $(basename "${line#*: }")"
    done < <(dpkg -S "${system_inputs[@]}" 2> /dev/null)
    for input in "${system_inputs[@]}"; do
        dpkg -S "$input" > /dev/null 2>&1 || fail "$input: linked in, but no Debian package installed it"
    done
fi

text=$(tr -d '\r' < "$licence")
status=0
for source in $(printf '%s\n' "${!sources[@]}" | sort); do
    if grep -q "Debian's source package $source [^ ]*, its copyright file$" <<< "$text"; then
        echo "$source: named ($(tr ' ' '\n' <<< "${sources[$source]}" | grep . | sort -u | head -6 | tr '\n' ' ')...)"
    else
        echo "$source: linked in (${sources[$source]}), but the licence does not quote its copyright" >&2
        status=1
    fi
done
for source in $(sed -n "s/.*: Debian's source package \([^ ]*\) [^ ]*, its copyright file$/\1/p" <<< "$text"); do
    [ -n "${sources[$source]:-}" ] || { echo "$source: quoted in the licence, but in none of the files" >&2; status=1; }
done
exit "$status"
