#!/usr/bin/env bash
# Installs the Debian packages and npm assets the project needs. Idempotent: when everything is
# present it only checks, and returns in a moment.
#   scripts/setup.sh          everything: the build, the tests, the package, the benchmarks, the tools,
#                             and the Windows build (MinGW-w64, Wine, and libraries built for Windows)
#   scripts/setup.sh build    only what building and installing the plug-ins and the renderer needs
#   scripts/setup.sh tests    everything but the libraries built for Windows, which the Windows
#                             build makes when it first needs them (the test run builds that tree
#                             beside others)
set -euo pipefail

# The build: compilers and the compiler cache, the framework (which pulls the -dev libraries it
# uses), FLAC for the renderer, JACK's headers for the standalone app, lilv for the LV2 presets.
packages=(
    build-essential cmake ninja-build pkg-config patch git ccache
    juce-modules-source juce-tools
    libfreetype-dev libfontconfig1-dev libasound2-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev
    libflac-dev libvorbis-dev libogg-dev
    libjack-jackd2-dev liblilv-dev
)
# The tests, the package, the benchmarks and the tools.
if [ "${1:-all}" != build ]; then
    packages+=(
        googletest libgtest-dev libbenchmark-dev libfftw3-dev
        clang libclang-rt-14-dev lld
        xvfb xauth xdotool imagemagick lilv-utils librsvg2-bin libxtst-dev
        lv2-dev sordi
        dpkg-dev lintian help2man desktop-file-utils
        qemu-user sox libglib2.0-bin time procps
        jackd2 ecasound lv2file pipewire pipewire-bin wireplumber dbus ardour
        g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev wine64 nsis
    )
fi

missing=()
# npm may come with a Node.js installed from elsewhere; Debian's package only when there is none.
if ! command -v npm > /dev/null; then missing+=(npm); fi
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The window's two typefaces: the 400 Regular face of two pinned npm packages, checked by hash
# and copied under the names the build embeds.
root="$(cd "$(dirname "$0")/.." && pwd)"
fonts="$root/resources/fonts"
npm_dir="$root/.cache/npm"
font_table=(
    "@expo-google-fonts/chakra-petch@0.4.1|chakra-petch/400Regular/ChakraPetch_400Regular.ttf|ChakraPetch-Regular.ttf|75a36533799a5354f59fe4263fdb5c4077d80c0284d9c68ca9d518a6a4cf0333"
    "@expo-google-fonts/vt323@0.4.1|vt323/400Regular/VT323_400Regular.ttf|VT323-Regular.ttf|cee34b1d391e4b77b07b514f2c9c98fb2f60b49d4936fde107d212cceac5e012"
)
for row in "${font_table[@]}"; do
    IFS='|' read -r package source target sha <<< "$row"
    if [ -f "$fonts/$target" ] && echo "$sha  $fonts/$target" | sha256sum --check --status; then
        continue
    fi
    if [ ! -f "$npm_dir/node_modules/@expo-google-fonts/$source" ]; then
        echo "setup: fetching $package"
        mkdir -p "$npm_dir"
        npm install --prefix "$npm_dir" --no-audit --no-fund --ignore-scripts --no-save "$package" > /dev/null
    fi
    echo "$sha  $npm_dir/node_modules/@expo-google-fonts/$source" | sha256sum --check --status \
        || { echo "setup: $package does not hold the expected $target" >&2; exit 1; }
    cp "$npm_dir/node_modules/@expo-google-fonts/$source" "$fonts/$target"
done

# The Windows build links libpng, libjpeg and libFLAC built from Debian's sources (kept in the
# user's cache).
if [ "${1:-all}" = all ]; then
    "$root/scripts/windows-libraries.sh" > /dev/null
fi
