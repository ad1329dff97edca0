#!/usr/bin/env bash
# Cross-builds Velmo for Windows with MinGW-w64, after scripts/setup.sh: the VST3 plug-in,
# velmo-render.exe, the installer, and the bundle in a zip for users who install plug-ins by hand:
#   build-windows/Velmo-<version>-win64-setup.exe
#   build-windows/Velmo-<version>-win64-vst3.zip
#   build-windows/velmo-render.exe
#   build-windows/source/Velmo_artefacts/Release/VST3/Velmo.vst3
# Usage: scripts/build-windows.sh [BUILD_DIR [cmake options...]]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${1:-$root/build-windows}"
shift || true
command -v x86_64-w64-mingw32-g++-posix > /dev/null || { echo "MinGW-w64 is not installed: run scripts/setup.sh" >&2; exit 1; }
libraries="$("$root/scripts/windows-libraries.sh")"
"$root/scripts/build.sh" "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DVELMO_WINDOWS_LIBRARIES="$libraries" "$@"
ls "$build_dir"/Velmo-*-win64-setup.exe "$build_dir"/Velmo-*-win64-vst3.zip "$build_dir"/velmo-render.exe
