#!/usr/bin/env bash
# Builds the C libraries the Windows build links statically and Debian ships no MinGW build of
# (libpng, libjpeg, and libFLAC for the renderer), from Debian's own source packages, into the
# user's cache. Debian's MinGW zlib
# (libz-mingw-w64-dev) is used as it is. Idempotent: a finished build is kept, keyed by the
# source versions, and this returns at once.
#   scripts/windows-libraries.sh        prints the folder that holds them (lib/, include/)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/velmo/windows-libraries"
# Source package and version, as bookworm's archive has them.
sources=(libpng1.6=1.6.39-2+deb12u5 libjpeg-turbo=1:2.1.5-2 flac=1.4.2+ds-2)
key="$( (printf "%s\n" "${sources[@]}"; cat "$0") | sha256sum | cut -c1-12)"
prefix="$cache/$key"
if [ -f "$prefix/.complete" ]; then
    touch "$prefix/.complete"
    echo "$prefix"
    exit 0
fi

work="$cache/work-$$"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/archives/partial" "$work/src"

# A private apt configuration that knows only the source index of Debian's main archive: nothing
# of the system's apt set-up changes, and the downloads are checked against the archive's signed
# index, then the .dsc's checksums by dpkg-source.
cat > "$work/sources.list" <<'LIST'
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
LIST
apt_options=(-o "Dir::Etc::SourceList=$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
             -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work" -o Debug::NoLocking=1
             -o APT::Sandbox::User=root -qq)
echo "windows-libraries: fetching ${sources[*]} from Debian's archive" >&2
apt-get "${apt_options[@]}" update >&2
(cd "$work/src" && apt-get "${apt_options[@]}" source "${sources[@]}" > /dev/null)

toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
build() {
    local name="$1"; shift
    local dir; dir="$(find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$name-*" | head -1)"
    cmake -S "$dir" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" "$@" > "$work/$name.log" 2>&1 \
        && cmake --build "$work/build-$name" >> "$work/$name.log" 2>&1 \
        && cmake --install "$work/build-$name" >> "$work/$name.log" 2>&1 \
        || { cat "$work/$name.log" >&2; echo "windows-libraries: building $name failed" >&2; exit 1; }
    # What the Windows licence quotes and its test checks against the link: the source's own
    # copyright file, and the files this source installed.
    mkdir -p "$prefix/share/licences"
    cp "$dir/debian/copyright" "$prefix/share/licences/$name.copyright"
    cp "$work/build-$name/install_manifest.txt" "$prefix/share/licences/$name.files"
}
rm -rf "$prefix"
build libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON
# Only the decoder's plain C code: the framework reads JPEG pictures, the plug-in shows none.
build libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
# The library only (no programs, no C++ wrapper, no Ogg container): what the renderer links.
# MinGW has no stack-protector library to link, and fortified sources need one.
build flac -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF \
      -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF
# The framework includes jpeglib.h inside a namespace of its own and uses that namespace's
# `boolean`. Once <windows.h> has declared ::boolean, the Windows jconfig.h declares none, and
# the framework's JPEG code does not compile with MinGW (it handles this for MSVC and clang only).
# Name the same type inside whatever scope the header is read in.
# As Debian's libjpeg62-turbo-dev does, install jpegint.h too: the framework reads libjpeg's
# internal declarations (JPEG_INTERNALS).
cp "$(find "$work/src" -maxdepth 2 -path '*/libjpeg-turbo-*/jpegint.h' | head -1)" "$prefix/include/"
jconfig="$prefix/include/jconfig.h"
grep -q '^typedef unsigned char boolean;$' "$jconfig" \
    || { echo "windows-libraries: jconfig.h no longer declares boolean as expected" >&2; exit 1; }
cat >> "$jconfig" <<'HEADER'

/* Added by Velmo's scripts/windows-libraries.sh: see there. */
#if defined(__cplusplus) && defined(__RPCNDR_H__)
typedef ::boolean boolean;
#endif
HEADER
printf '%s\n' "${sources[@]}" > "$prefix/.complete"
# Builds from older sources or an older version of this script: several checkouts may share the
# cache, each using its own, so one goes once no checkout has asked for it for a week.
touch "$prefix/.complete"
find "$cache" -mindepth 2 -maxdepth 2 -name .complete -mtime +7 ! -path "$prefix/*" -printf '%h\0' | xargs -0 -r rm -rf
echo "$prefix"
