#!/usr/bin/env bash
# The Windows module as a user's machine loads it: it imports only DLLs that come with Windows
# (the C and C++ runtimes and the threads library are linked in), and exports the three VST3
# entry points and nothing else.
# A program (velmo-render.exe) is checked for its imports only.
# With WINDRES and VERSION: instead, what Explorer's Properties and installers read, its version
# resource (the project's version, product and company), and a program's manifest (long paths,
# Windows 10 and 11, no elevation).
# Usage: module-check.sh MODULE OBJDUMP [plug-in|program [WINDRES VERSION]]
set -euo pipefail
module="$1" objdump="$2" kind="${3:-plug-in}" windres="${4:-}" version="${5:-}"

if [ -n "$windres" ]; then
    resources=$("$windres" -i "$module" -O rc) || { echo "windres reads no resources from $module" >&2; exit 1; }
    IFS=. read -r major minor patch <<< "$version"
    expected=("FILEVERSION $major, $minor, $patch, 0" "PRODUCTVERSION $major, $minor, $patch, 0"
              "FILETYPE 0x$([ "$kind" = program ] && echo 1 || echo 2)"
              '"CompanyName", "OstrelLabs"' '"ProductName", "OstrelLabs Velmo"'
              "\"FileVersion\", \"$version\"" "\"ProductVersion\", \"$version\""
              "\"OriginalFilename\", \"$(basename "$module")\"")
    if [ "$kind" = program ]; then
        expected+=("1 24 /* RT_MANIFEST */" '<longPathAware xmlns=""http://schemas.microsoft.com/SMI/2016/WindowsSettings"">true</longPathAware>'
                   '<supportedOS Id=""{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}""/>' '<requestedExecutionLevel level=""asInvoker""'
                   "version=\"\"$version.0\"\"")
    fi
    status=0
    for line in "${expected[@]}"; do
        grep -qF -- "$line" <<< "$resources" || { echo "$(basename "$module"): no $line in its resources" >&2; status=1; }
    done
    [ "$status" = 0 ] || { echo "$resources" >&2; exit 1; }
    grep -E '^ *(FILEVERSION|VALUE "(FileVersion|ProductName|CompanyName|FileDescription)")|longPathAware|supportedOS' <<< "$resources"
    exit 0
fi
# Windows' own DLLs (msvcrt.dll is the system's C runtime, present on every Windows).
system_dlls="advapi32 comdlg32 dxgi gdi32 imm32 kernel32 msvcrt ole32 oleaut32 shell32 shlwapi user32
             version wininet winmm ws2_32 wsock32 d2d1 dwrite opengl32 comctl32 uxtheme dwmapi"
status=0
imports=$("$objdump" -p "$module" | awk '/DLL Name:/ { print tolower($3) }' | sort -u)
[ -n "$imports" ] || { echo "no import table read from $module" >&2; exit 1; }
for dll in $imports; do
    if ! grep -qw "${dll%.dll}" <<< "$system_dlls"; then
        echo "imports $dll, which Windows does not come with" >&2
        status=1
    fi
done
exports=$("$objdump" -p "$module" | awk '/\[Ordinal\/Name Pointer\] Table/ { table = 1; next } table && NF == 0 { table = 0 }
                                         table { print $NF }' | sort | tr '\n' ' ')
if [ "$kind" = plug-in ] && [ "$exports" != "ExitDll GetPluginFactory InitDll " ]; then
    echo "exports '$exports', not the three VST3 entry points" >&2
    status=1
fi
echo "imports: $(echo $imports)"
echo "exports: $exports"
exit "$status"
