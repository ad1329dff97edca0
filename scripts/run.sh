#!/usr/bin/env bash
# Sets up, builds, installs the plug-ins for the current user and runs the main job.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/setup.sh build
# Only what is installed and run here; scripts/test.sh builds the tests in the same tree.
BUILD_TARGET=VelmoShipped scripts/build.sh build -DVELMO_BUILD_TESTS=OFF
. build/product.env # the product's name, as cmake/Product.cmake gives it

artefacts="build/source/Velmo_artefacts/Release"
vst3="$VELMO_PRODUCT_NAME.vst3" lv2="$VELMO_PRODUCT_NAME.lv2"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/$vst3" "$HOME/.lv2/$lv2"
cp -r "$artefacts/VST3/$vst3" "$HOME/.vst3/"
cp -r "$artefacts/LV2/$lv2" "$HOME/.lv2/"
# The factory presets, where VST3 hosts look for a user's presets of this plug-in.
presets="$HOME/.vst3/presets/$VELMO_COMPANY_NAME/$VELMO_PLUGIN_NAME"
mkdir -p "$presets"
cp build/presets/*.vstpreset "$presets/"
echo "installed $HOME/.vst3/$vst3 (its presets in $presets) and $HOME/.lv2/$lv2"
echo "standalone app: $artefacts/Standalone/$VELMO_PRODUCT_NAME"

# The main job: the offline renderer's demo (a signal with obvious resonances, rendered with
# the defaults; input, output, what was removed and a picture land in ./velmo-demo).
echo
build/velmo-render --demo -o velmo-demo
