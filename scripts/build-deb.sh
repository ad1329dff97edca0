#!/usr/bin/env bash
# Makes the Debian package from a built release tree, without building anything.
# Usage: scripts/build-deb.sh BUILD_DIR OUT_DIR
# Writes OUT_DIR/velmo_<version>_<arch>.deb and prints its path. scripts/package.sh builds first.
# VELMO_MAINTAINER overrides the package's maintainer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$(cd "$1" && pwd)"
mkdir -p "$2"
out_dir="$(cd "$2" && pwd)"

[ -f "$build_dir/product.env" ] || { echo "build-deb: $build_dir is not a configured tree; build it first (scripts/package.sh does)" >&2; exit 1; }
. "$build_dir/product.env" # the name, maker and version, as the tree was configured with them
product="$VELMO_PRODUCT_NAME" version="$VELMO_VERSION"
maintainer="${VELMO_MAINTAINER:-$VELMO_COMPANY_NAME <packages@ostrellabs.com>}"
arch="$(dpkg --print-architecture)"
artefacts="$build_dir/source/Velmo_artefacts/Release"
presets="$build_dir/presets"
for needed in "$artefacts/VST3/$product.vst3" "$artefacts/LV2/$product.lv2" "$artefacts/Standalone/$product" "$build_dir/velmo-render" \
              "$presets/Gentle.vstpreset"; do
    [ -e "$needed" ] || { echo "build-deb: $needed is missing; build the release tree first (scripts/package.sh does)" >&2; exit 1; }
done
# The changelog is the package's history: its newest entry must be this version.
changelog_version="$(dpkg-parsechangelog -l "$root/packaging/changelog" -S Version)"
[ "$changelog_version" = "$version" ] \
    || { echo "build-deb: packaging/changelog's newest entry is $changelog_version, the project's version $version" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
stage="$work/debian/velmo" # where dpkg-shlibdeps expects a package's files
doc="$stage/usr/share/doc/velmo"
install -d "$stage/usr/bin" "$stage/usr/lib/vst3" "$stage/usr/lib/lv2" "$stage/usr/share/man/man1" \
    "$stage/usr/share/applications" "$doc"

cp -r "$artefacts/VST3/$product.vst3" "$stage/usr/lib/vst3/"
cp -r "$artefacts/LV2/$product.lv2" "$stage/usr/lib/lv2/"
install -m 0755 "$artefacts/Standalone/$product" "$stage/usr/bin/velmo"
install -m 0755 "$build_dir/velmo-render" "$stage/usr/bin/velmo-render"
# The factory presets, where VST3 hosts look for a maker's presets for all users.
vst3_presets="$stage/usr/share/vst3/presets/$VELMO_COMPANY_NAME/$VELMO_PLUGIN_NAME"
install -d "$vst3_presets"
install -m 0644 "$presets"/*.vstpreset "$vst3_presets/"
# Plain files everywhere but the two programs: the plug-ins are loaded, never run.
find "$stage/usr/lib" -type d -exec chmod 0755 {} +
find "$stage/usr/lib" -type f -exec chmod 0644 {} +

# Stripped as Debian's own packaging tools strip: no symbol tables, no build notes.
shared_objects=("$stage/usr/lib/vst3/$product.vst3/Contents/x86_64-linux/$product.so" "$stage/usr/lib/lv2/$product.lv2/lib$product.so")
programs=("$stage/usr/bin/velmo" "$stage/usr/bin/velmo-render")
strip --remove-section=.comment --remove-section=.note --strip-unneeded "${shared_objects[@]}"
strip --remove-section=.comment --remove-section=.note "${programs[@]}"

# The standalone app's desktop entry and icon (the maker's dog, squared on a clear background).
install -m 0644 "$root/packaging/velmo.desktop" "$stage/usr/share/applications/velmo.desktop"
for size in 48 128 256; do
    icons="$stage/usr/share/icons/hicolor/${size}x${size}/apps"
    install -d "$icons"
    rsvg-convert --keep-aspect-ratio --height "$size" "$root/resources/images/source/dog.svg" \
        | convert - -background none -gravity center -extent "${size}x${size}" -strip "PNG32:$icons/velmo.png"
    chmod 0644 "$icons/velmo.png"
done

# Manual pages: velmo-render's from its own --help, the app's written by hand (its version and
# name filled in when the tree was configured).
help2man --no-info --no-discard-stderr --section 1 --include "$root/packaging/velmo-render.h2m" \
    --name "runs audio files through the $product resonance suppressor, offline" \
    --output "$work/velmo-render.1" "$build_dir/velmo-render"
gzip -9n < "$work/velmo-render.1" > "$stage/usr/share/man/man1/velmo-render.1.gz"
gzip -9n < "$build_dir/packaging/velmo.1" > "$stage/usr/share/man/man1/velmo.1.gz"

# The copyright file in Debian's machine-readable form, with the typefaces' licence in full
# (the same text beside both fonts).
{
    sed "s/@MAINTAINER@/$maintainer/" "$root/packaging/copyright"
    echo
    echo "License: OFL-1.1"
    tail -n +2 "$root/resources/fonts/OFL-VT323.txt" | cat -s | sed -e '/./,$!d' -e 's/[[:space:]]*$//' -e 's/^$/./' -e 's/^/ /'
} > "$doc/copyright"
gzip -9n < "$root/packaging/changelog" > "$doc/changelog.gz"
chmod 0644 "$doc/copyright" "$doc/changelog.gz" "$stage/usr/share/man/man1/"*.gz

# Dependencies from the binaries' own needs, as dpkg-shlibdeps works them out.
install -d "$stage/DEBIAN" # how dpkg-shlibdeps knows the package root
printf 'Source: velmo\n\nPackage: velmo\nArchitecture: any\n' > "$work/debian/control"
depends="$(cd "$work" && dpkg-shlibdeps -O "${shared_objects[@]#"$work/"}" "${programs[@]#"$work/"}" | sed -n 's/^shlibs:Depends=//p')"

cat > "$stage/DEBIAN/control" <<EOF
Package: velmo
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk "$stage" | cut -f1)
Depends: $depends
Suggests: jackd2 | pipewire-jack
Section: sound
Priority: optional
Homepage: $VELMO_COMPANY_WEBSITE
Description: dynamic resonance suppressor: VST3 and LV2 plug-ins, app and renderer
 $product finds the frequencies that stand out of their own neighbourhood
 (ringing, whistling, harsh resonances) and turns each one down, bin by bin,
 with its own attack and release. Put it on vocals, guitars and buses.
 .
 This package holds the VST3 plug-in (/usr/lib/vst3) with its factory
 presets (/usr/share/vst3/presets), the LV2 plug-in (/usr/lib/lv2), the
 standalone app "velmo" and "velmo-render", which runs audio files through
 the same processing offline.
EOF
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

package="$out_dir/velmo_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$package" > /dev/null
echo "$package"
