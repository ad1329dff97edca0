#!/usr/bin/env bash
# The Windows module as a user's machine loads it: it imports only DLLs that come with Windows
# (the C and C++ runtimes and the threads library are linked in), and exports the three VST3
# entry points and nothing else.
# A program (velmo-render.exe) is checked for its imports only.
# Usage: module-check.sh MODULE OBJDUMP [program]
set -euo pipefail
module="$1" objdump="$2" kind="${3:-plug-in}"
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
