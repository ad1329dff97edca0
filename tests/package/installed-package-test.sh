#!/usr/bin/env bash
# Unpacks the package into a throw-away root, as dpkg would install it, and uses what it
# installed: the file list and metadata, the installed renderer from the command line, and the
# installed VST3 and LV2 bundles through the host test programs pointed at them.
# Usage: installed-package-test.sh PACKAGE.deb PRODUCT_ENV VST3_HOST_TESTS LV2_HOST_TESTS
# (PRODUCT_ENV: the tree's product.env, the name, maker and version it was configured with)
set -euo pipefail
deb="$1" vst3_host_tests="$3" lv2_host_tests="$4"
. "$2"
product="$VELMO_PRODUCT_NAME" version="$VELMO_VERSION" presets="usr/share/vst3/presets/$VELMO_COMPANY_NAME/$VELMO_PLUGIN_NAME"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

dpkg-deb -x "$deb" "$root"

# What it installs, and where hosts, the shell, the desktop and man look for it.
# "owner path" a line; the preset files' names hold spaces.
listed="$(dpkg-deb -c "$deb" | sed -E 's/^\S+\s+(\S+)\s+\S+\s+\S+\s+\S+\s+/\1 /')"
for path in \
    usr/bin/velmo usr/bin/velmo-render \
    "usr/lib/vst3/$product.vst3/Contents/x86_64-linux/$product.so" \
    "usr/lib/lv2/$product.lv2/manifest.ttl" "usr/lib/lv2/$product.lv2/dsp.ttl" "usr/lib/lv2/$product.lv2/ui.ttl" \
    "usr/lib/lv2/$product.lv2/lib$product.so" "usr/lib/lv2/$product.lv2/presets.ttl" \
    usr/share/applications/velmo.desktop \
    usr/share/icons/hicolor/48x48/apps/velmo.png usr/share/icons/hicolor/256x256/apps/velmo.png \
    usr/share/man/man1/velmo-render.1.gz usr/share/man/man1/velmo.1.gz \
    usr/share/doc/velmo/copyright usr/share/doc/velmo/changelog.gz \
    "$presets/Gentle.vstpreset" "$presets/Mix Bus.vstpreset"; do
    grep -qx "root/root ./$path" <<< "$listed" || fail "$path is not in the package (or not owned by root)"
done
outside="$(sed 's/^[^ ]* //' <<< "$listed" | grep -v -e '^\./$' -e '^\./usr/' || true)"
[ -z "$outside" ] || fail "files outside /usr: $outside"
[ -x "$root/usr/bin/velmo" ] && [ -x "$root/usr/bin/velmo-render" ] || fail "the programs are not executable"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = velmo ] && [ "$(field Version)" = "$version" ] && [ "$(field Section)" = sound ] \
    || fail "package, version or section: $(field Package) $(field Version) $(field Section)"
[[ "$(field Maintainer)" == "$VELMO_COMPANY_NAME"* ]] || fail "maintainer: $(field Maintainer)"
# Worked out from the binaries: the C library, the C++ runtime and what the framework links.
for library in libc6 libstdc++6 libasound2 libfreetype6 libflac12; do
    [[ "$(field Depends)" == *"$library "* ]] || fail "Depends lacks $library: $(field Depends)"
done

grep -q "SIL OPEN FONT LICENSE Version 1.1" "$root/usr/share/doc/velmo/copyright" || fail "the fonts' licence text is missing"
if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$root/usr/share/applications/velmo.desktop" || fail "the desktop entry does not validate"
fi
manual="$(gzip -dc "$root/usr/share/man/man1/velmo-render.1.gz" | sed 's/\\-/-/g')" # roff writes - as \-
for option in --jobs --json --preset --depth; do
    grep -q -e "$option" <<< "$manual" || fail "man velmo-render does not describe $option"
done
if command -v man > /dev/null; then
    # Read whole before matching: grep -q stops at the first match, and under pipefail the writer
    # it leaves behind would fail the pipeline.
    shown="$(MANPATH="$root/usr/share/man" MANPAGER=cat man velmo-render 2> /dev/null || true)"
    grep -q "velmo-render" <<< "$shown" || fail "man velmo-render shows nothing"
fi

# The installed renderer, from the command line.
renderer="$root/usr/bin/velmo-render"
[ "$("$renderer" --version)" = "velmo-render $version" ] || fail "velmo-render --version: $("$renderer" --version)"
grep -q -- "--jobs N" <<< "$("$renderer" --help)" || fail "velmo-render --help"
work="$root/work"
mkdir -p "$work"
"$renderer" --demo -o "$work/demo" -q || fail "the installed renderer's demo failed"
"$renderer" "$work/demo/input.wav" -o "$work/out.wav" --depth 0 -q || fail "a render with the installed renderer failed"
[ "$(stat -c %s "$work/out.wav")" = "$(stat -c %s "$work/demo/input.wav")" ] \
    || fail "the render is not the input's length and format"

# The installed plug-ins, loaded by hosts.
VELMO_VST3_BUNDLE="$root/usr/lib/vst3/$product.vst3" VELMO_PRESET_DIR="$root/$presets" \
    "$vst3_host_tests" \
    --gtest_filter='HostedPlugin.IdentifiesItself:HostedPlugin.DepthZeroIsAPureDelayOfTheReportedLatency:HostedPlugin.StateMovesBetweenInstances:HostedPlugin.EachFactoryPresetLoadsWithExactlyItsValuesAndSavesTheSameBytes' \
    || fail "the installed VST3 bundle"
LV2_PATH="$root/usr/lib/lv2" "$lv2_host_tests" \
    --gtest_filter='Lv2Plugin.DescribesItselfToTheHost:Lv2Plugin.SavedStateRestoresEveryParameterInAFreshInstance:Lv2Plugin.EachFactoryPresetIsListedWithThePluginAndRestoresItsValues' \
    || fail "the installed LV2 bundle"
echo "the installed package works"
