#!/usr/bin/env bash
# The Windows build, run under Wine inside Xvfb, against the Linux build of the same sources.
# Usage: wine-test.sh STEP WORK_DIR WINDOWS_BUNDLE WINDOWS_HOST_CHECK LINUX_TREE
#   prefix      a private Wine prefix in WORK_DIR, with the bundle installed where Windows hosts
#               look (C:\Program Files\Common Files\VST3)
#   parameters  what a host lists: the same names, units, steps, defaults, texts and latencies
#   renders     a table of inputs and settings (mid/side, a key on the sidechain and Live among
#               them), each within float rounding of the Linux render
#   states      a state saved on Linux loads on Windows to the same values and sound, and back
#   window      the window opens, paints and moves, its text in the embedded typefaces has the size
#               and place of the Linux build's window's, its language switch writes the settings
#               file, and closing and opening it ten times leaves the host running
#   renderer    velmo-render.exe (RENDER_EXE): its demo; a render, one keyed in mid/side and one
#               with --live, within float rounding of the Linux renders; a pipe that gives the file's
#               samples; a clash with an input by another
#               spelling refused; a failed write and a Ctrl-C that keep the old file and leave no
#               hidden file; a Ctrl-C that ends a wait on a pipe that sends nothing; names outside ASCII; 16- and 24-bit WAV and FLAC at depth 0 bit for
#               bit; wildcards in cmd; the Windows --help in CR LF; a user preset by a name outside
#               ASCII from Documents\VST3 Presets
#   installer   the installer (SETUP_EXE), silent, in a prefix of its own, with system PATHs of 900,
#               1 023, 1 500 and 4 000 characters: every file in place (the 32-bit stub would exit
#               0 and install nothing), the host finds the plug-in, the presets are Steinberg's
#               shared ones, velmo-render is on PATH, which is the old one and our entry byte for
#               byte; the entry's quiet uninstall command (run by VELMO_RUN_COMMAND_LINE)
#               returns once it has removed exactly that, leaving a preset the user saved, PATH
#               as it was byte for byte, and nothing in %TEMP%
set -euo pipefail
step="$1" work="$(realpath -m "$2")" bundle="$3" host_exe="$4" linux_tree="$(realpath "$5")" render_exe="${6:-}" setup_exe="${7:-}"

export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export PATH="/usr/lib/wine:$PATH" # Debian's wine64 keeps wine64 and wineserver there
vst3_folder='C:\Program Files\Common Files\VST3'
linux_host_check="$linux_tree/tools/vst3host/velmo-host-check"
linux_vst3_folder="$linux_tree/source/Velmo_artefacts/Release/VST3"
# Differences this far below the Linux render's peak are float rounding: the two builds come
# from different compilers and maths libraries, nothing more.
bound_db=-100

fail() { echo "wine-test ($step): $*" >&2; exit 1; }

# xvfb-run -a takes the first free display from its -n on; two runs started together can pick
# the same one and must try again. The installer, which may run beside the other steps, counts
# from a number of its own, and both from above those the Linux trees' tests take (99 on).
display_from=300
if [ "$step" = installer ]; then display_from=400; fi
on_own_display() { xvfb-run -n "$display_from" -a "$@"; }

# Wine with an X server of its own; the pointer rests at the centre of the screen, away from the
# window (a tooltip would change the picture). Wine's server is stopped before the X server goes.
in_xvfb() {
    on_own_display -s "-screen 0 2400x1400x24" bash -c '"$@"; status=$?; wineserver -k 2>/dev/null; exit $status' xvfb "$@"
}
in_wine() { in_xvfb wine64 "$@"; }

peak_db() { sox "$@" -n stats 2>&1 | awk '/^Pk lev dB/ { print $4 }'; }

# Prints the difference's peak against the Linux render's, in dB; fails past the bound.
compare_renders() {
    local rate="$1" channels="$2" linux="$3" windows="$4" label="$5" raw=(-t f32 -r "$1" -c "$2")
    [ -s "$windows" ] || fail "$label: no render from Windows"
    [ "$(stat -c %s "$linux")" = "$(stat -c %s "$windows")" ] || fail "$label: the renders differ in length"
    local relative=-inf
    if ! cmp -s "$linux" "$windows"; then
        local reference difference
        reference=$(peak_db "${raw[@]}" "$linux")
        difference=$(peak_db -m "${raw[@]}" -v 1 "$linux" "${raw[@]}" -v -1 "$windows")
        relative=$(awk -v d="$difference" -v r="$reference" 'BEGIN { printf "%.1f", d - r }')
    fi
    echo "$label: difference peak $relative dB against the Linux render's peak"
    if [ "$relative" != -inf ] && awk -v x="$relative" -v b="$bound_db" 'BEGIN { exit !(x > b) }'; then
        fail "$label: more than float rounding apart (bound $bound_db dB)"
    fi
}

# The same text, whatever the line ends.
same_text() { diff <(tr -d '\r' < "$1") <(tr -d '\r' < "$2") > /dev/null; }

# A new prefix, as wineboot makes it, at WINEPREFIX. Making one takes about a quarter of a minute,
# so it is made once per Wine version and user, kept in the user's cache, and copied.
new_prefix() {
    local cache key template
    cache="${XDG_CACHE_HOME:-$HOME/.cache}/velmo/wine-prefix"
    key="$( (wine64 --version; id -un; echo "$HOME") | sha256sum | cut -c1-12)"
    template="$cache/$key"
    mkdir -p "$cache"
    (
        flock 9
        [ ! -d "$template" ] || exit 0
        local making="$cache/making-$$"
        rm -rf "$making" && mkdir -p "$making"
        # wineboot exits 0 even when the prefix is unusable: check what it must have made.
        WINEPREFIX="$making/prefix" on_own_display bash -c 'wine64 wineboot -i; wineserver -w' \
            > "$making/wineboot.log" 2>&1 || true
        if [ ! -f "$making/prefix/system.reg" ] || [ ! -d "$making/prefix/drive_c/windows/system32" ]; then
            cat "$making/wineboot.log" >&2
            rm -rf "$making"
            exit 1
        fi
        mv "$making" "$template"
        find "$cache" -mindepth 1 -maxdepth 1 -type d ! -name "$key" -exec rm -rf {} +
    ) 9> "$cache/lock" || fail "Wine made no usable prefix"
    rm -rf "$WINEPREFIX"
    cp -a "$template/prefix" "$WINEPREFIX"
}

case "$step" in
prefix)
    rm -rf "$work"
    mkdir -p "$work"
    new_prefix
    # Windows made by Wine wait two seconds each for a window manager to confirm they closed;
    # Xvfb has none. Unmanaged windows do not wait.
    on_own_display bash -c 'wine64 reg add "HKCU\Software\Wine\X11 Driver" /v Managed /d N /f; wineserver -w' \
        > /dev/null 2>&1 || fail "cannot set Wine's X11 driver"
    common_files="$(find "$WINEPREFIX/drive_c" -maxdepth 2 -type d -name 'Common Files' -path '*Program Files/*' | head -1)"
    [ -n "$common_files" ] || fail "no C:\\Program Files\\Common Files in the prefix"
    mkdir -p "$common_files/VST3"
    cp -r "$bundle" "$common_files/VST3/"
    cp "$host_exe" "$work/"
    echo "prefix ready: $(du -sh "$WINEPREFIX" | cut -f1)"
    ;;

parameters)
    cd "$work"
    in_wine ./velmo-host-check.exe "$vst3_folder" parameters > windows-parameters.txt 2> windows-parameters.err \
        || { cat windows-parameters.err >&2; fail "the Windows host could not list the parameters"; }
    "$linux_host_check" "$linux_vst3_folder" parameters > linux-parameters.txt
    grep -q '^Depth | % |' linux-parameters.txt || fail "the Linux build lists no Depth parameter"
    same_text linux-parameters.txt windows-parameters.txt \
        || { diff <(tr -d '\r' < linux-parameters.txt) <(tr -d '\r' < windows-parameters.txt) >&2; fail "the parameters differ"; }
    tr -d '\r' < windows-parameters.txt
    ;;

renders | states)
    cd "$work"
    rm -rf renders-"$step" && mkdir -p renders-"$step" && cd renders-"$step"
    "$linux_tree/velmo-render" --demo -o demo -q
    sox demo/input.wav -t f32 input-48k.f32
    sox demo/input.wav -t f32 -r 96000 input-96k.f32 # 4096-sample frames
    sox demo/input.wav -t f32 -c 1 input-mono.f32
    # A key for the sidechain: a whistle at 1.5 kHz, which the demo lacks.
    sox -n -r 48000 -c 1 -t f32 key-48k.f32 synth 8 sine 1500 vol 0.4
    if [ "$step" = renders ]; then
        # KEY is FILE:CHANNELS fed to the plug-in's sidechain bus, or - for none.
        while read -r rate channels input key cases; do
            key_arguments=()
            [ "$key" = - ] || key_arguments=(--key "${key%:*}" "${key##*:}")
            # shellcheck disable=SC2086 # the cases are words
            "$linux_host_check" "$linux_vst3_folder" render "$rate" "$channels" "$input" linux "${key_arguments[@]}" $cases > /dev/null
            # shellcheck disable=SC2086
            in_wine ../velmo-host-check.exe "$vst3_folder" render "$rate" "$channels" "$input" windows "${key_arguments[@]}" $cases \
                > /dev/null 2> windows.err || { cat windows.err >&2; fail "the Windows host could not render"; }
            for case in $cases; do
                name="${case%%:*}"
                same_text "linux/$name.txt" "windows/$name.txt" || fail "$name: the settings differ"
                compare_renders "$rate" "$channels" "linux/$name.f32" "windows/$name.f32" \
                                "$name ($rate Hz, $channels ch), Windows against Linux"
            done
        done <<'CASES'
48000 2 input-48k.f32 - defaults deep:Depth=100 delta:Depth=100,Sharpness=0,Delta=On shaped:Sensitivity=80,Attack=1,Release=500,Low%20Focus=200,High%20Focus=8000,Stereo%20Link=0,Mix=50,Trim=-6 curve:Depth=70,Low%20Shelf=-60,Band%202%20Freq=900,Band%202=-40,Band%203%20Freq=3000,Band%203=80,Band%203%20Width=0.5,High%20Shelf%20Freq=12000,High%20Shelf=40 bypassed:Bypass=On live:Live=On,Depth=80,Sharpness=30,Attack=2 midside:Depth=100,Channels=Mid/Side side:Depth=100,Channels=Side
48000 2 input-48k.f32 key-48k.f32:1 keyed:Depth=100,Sidechain=On
96000 2 input-96k.f32 - rate96k:Depth=80,Sharpness=100 live96k:Live=On,Depth=80,Sharpness=100
48000 1 input-mono.f32 - mono:Depth=100
CASES
        # The key reached the plug-in through the sidechain bus, and the mode mattered.
        if cmp -s linux/keyed.f32 linux/deep.f32; then fail "the key changed nothing"; fi
        if cmp -s linux/midside.f32 linux/deep.f32; then fail "Mid/Side rendered as Stereo"; fi
    else
        # Saved on Linux, restored on Windows; saved on Windows, restored on Linux.
        setting="crossing:Depth=90,Sharpness=30,Attack=2,Low Focus=150,Mix=80,Trim=-3,Delta=On,Band 1 Freq=700,Band 1=60,Band 1 Width=2.5,High Shelf=-30"
        "$linux_host_check" "$linux_vst3_folder" render 48000 2 input-48k.f32 linux "$setting" > /dev/null
        in_wine ../velmo-host-check.exe "$vst3_folder" render 48000 2 input-48k.f32 windows "$setting" \
            > /dev/null 2> windows.err || { cat windows.err >&2; fail "the Windows host could not render"; }
        in_wine ../velmo-host-check.exe "$vst3_folder" restore linux/crossing.state 48000 2 input-48k.f32 \
            restored-on-windows.f32 > restored-on-windows.txt 2> windows.err \
            || { cat windows.err >&2; fail "Windows could not restore the Linux state"; }
        "$linux_host_check" "$linux_vst3_folder" restore windows/crossing.state 48000 2 input-48k.f32 \
            restored-on-linux.f32 > restored-on-linux.txt
        same_text linux/crossing.txt restored-on-windows.txt || fail "the Linux state loads on Windows to other values"
        same_text windows/crossing.txt restored-on-linux.txt || fail "the Windows state loads on Linux to other values"
        compare_renders 48000 2 linux/crossing.f32 restored-on-windows.f32 "the Linux state restored on Windows"
        compare_renders 48000 2 linux/crossing.f32 restored-on-linux.f32 "the Windows state restored on Linux"
    fi
    ;;

renderer)
    rm -rf "$work/renderer" && mkdir -p "$work/renderer" && cd "$work/renderer"
    cp "$render_exe" .
    render() { wine64 ./velmo-render.exe "$@"; }
    hidden() { [ -z "$(find . -maxdepth 1 -name '.*.partial*')" ] || fail "$1: a hidden file was left"; }

    render --demo -o demo -q || fail "the demo failed"
    for file in input output delta; do [ -s "demo/$file.wav" ] || fail "the demo wrote no $file.wav"; done
    [ -s demo/reduction.png ] || fail "the demo drew no picture"
    # Its picture's title line, in the window's display face, is the Linux picture's.
    "$linux_tree/velmo-render" --demo -o linux-demo -q
    bash "$(dirname "$(realpath "$0")")/text-extents.sh" plot linux-demo/reduction.png demo/reduction.png

    "$linux_tree/velmo-render" demo/input.wav -o linux.wav --depth 80 --sharpness 30 -q
    render demo/input.wav -o windows.wav --depth 80 --sharpness 30 -q || fail "a file render failed"
    sox linux.wav -t f32 linux.f32 && sox windows.wav -t f32 windows.f32
    compare_renders 48000 2 linux.f32 windows.f32 "velmo-render.exe against velmo-render"

    "$linux_tree/velmo-render" demo/input.wav -o linux-live.wav --live --depth 80 --sharpness 30 -q
    render demo/input.wav -o windows-live.wav --live --depth 80 --sharpness 30 -q || fail "a Live render failed"
    sox linux-live.wav -t f32 linux-live.f32 && sox windows-live.wav -t f32 windows-live.f32
    compare_renders 48000 2 linux-live.f32 windows-live.f32 "velmo-render.exe --live against velmo-render --live"

    # A key on the sidechain, and mid/side: velmo-render.exe --key and --channels as the Linux program.
    sox -n -r 48000 -c 1 -b 24 key.wav synth 8 sine 1500 vol 0.4
    "$linux_tree/velmo-render" demo/input.wav -o linux-keyed.wav --depth 100 --key key.wav --channels mid/side -q
    render demo/input.wav -o windows-keyed.wav --depth 100 --key key.wav --channels mid/side -q || fail "a keyed render failed"
    sox linux-keyed.wav -t f32 linux-keyed.f32 && sox windows-keyed.wav -t f32 windows-keyed.f32
    compare_renders 48000 2 linux-keyed.f32 windows-keyed.f32 "velmo-render.exe --key --channels mid/side against velmo-render"
    "$linux_tree/velmo-render" demo/input.wav -o linux-unkeyed.wav --depth 100 --channels mid/side -q
    sox linux-unkeyed.wav -t f32 linux-unkeyed.f32
    if cmp -s linux-keyed.f32 linux-unkeyed.f32; then fail "the key changed nothing"; fi

    render - -o - --depth 80 --sharpness 30 -q < demo/input.wav > piped.wav || fail "a render through pipes failed"
    sox piped.wav -t f32 piped.f32
    cmp -s piped.f32 windows.f32 || fail "the pipe's samples differ from the file's"
    echo "through pipes: the file render's samples, bit for bit"

    # The same file by another spelling: Windows compares names without case, and by identity.
    for spelling in 'demo\INPUT.WAV' '.\demo\..\demo\input.wav'; do
        status=0
        render demo/input.wav -o "$spelling" -q 2> clash.err || status=$?
        [ "$status" = 2 ] && grep -q "is the input" clash.err || { cat clash.err >&2; fail "writing over the input as $spelling was not refused"; }
    done
    echo "a clash with the input by another spelling: refused, exit 2"
    # In a batch the names are compared by their keys, folded as Windows folds them.
    mkdir -p other && cp demo/input.wav other/INPUT.WAV
    status=0
    render demo/input.wav other/INPUT.WAV -o outs -q 2> clash.err || status=$?
    [ "$status" = 2 ] && grep -q "two outputs would both be written" clash.err \
        || { cat clash.err >&2; fail "two outputs differing in case only were not refused"; }
    [ ! -e outs ] || fail "a batch refused for a clash created its folder"
    long="$(printf 'a%.0s' $(seq 251)).wav" # 255 characters, whose hidden file would be longer
    render demo/input.wav -o "$long" -q || fail "an output name of 255 characters could not be written"
    [ -s "$long" ] || fail "the output of 255 characters was not written"
    hidden "a name of 255 characters"
    echo "a batch whose outputs differ in case only: refused; a name of 255 characters: written"

    # A write that fails part way (a file size limit) and a Ctrl-C (Wine hands SIGINT to the
    # program as CTRL_C_EVENT): the old file stays, and no hidden file is left.
    echo old > keep.wav
    status=0
    (trap '' XFSZ; ulimit -f 200; render demo/input.wav -o keep.wav -q 2> write.err) || status=$?
    [ "$status" = 1 ] && [ "$(cat keep.wav)" = old ] || { cat write.err >&2; fail "a failed write (status $status) did not keep the old file"; }
    hidden "a failed write"
    echo "a failed write: $(tr -d '\r' < write.err)"
    sox -n -r 48000 -c 2 -b 24 long.wav synth 300 pinknoise vol 0.3
    render long.wav -o keep.wav --block 1 -q 2> interrupted.err &
    runner=$!
    for _ in $(seq 100); do [ -z "$(find . -maxdepth 1 -name '.keep.partial*')" ] || break; sleep 0.1; done
    pkill -INT -f 'velmo-render.exe long.wav' || fail "no render to interrupt"
    status=0
    wait "$runner" || status=$?
    [ "$status" = 130 ] && [ "$(cat keep.wav)" = old ] || { cat interrupted.err >&2; fail "Ctrl-C (status $status) did not keep the old file"; }
    hidden "Ctrl-C"
    echo "Ctrl-C: $(tr -d '\r' < interrupted.err), status 130"
    # A pipe whose writer sends nothing: Ctrl-C ends the wait for the stream's header.
    cp "$VELMO_SILENT_PIPE" .
    wine64 ./silent-pipe.exe 'velmo-render.exe - -o waited.wav' 2> waiting.err &
    runner=$!
    waiting=""
    for _ in $(seq 100); do waiting="$(pgrep -f '^[^ ]*velmo-render.exe - -o waited.wav' | head -1)" && [ -n "$waiting" ] && break; sleep 0.1; done
    # Past its start (Wine's and the program's, which installs the Ctrl-C handler first) and into
    # the wait: a process that waits uses next to no processor time, one that starts a lot.
    cpu_time() { awk '{ print $14 + $15 }' "/proc/$waiting/stat" 2>/dev/null; }
    last="$(cpu_time)"
    for _ in $(seq 40); do sleep 0.5; now="$(cpu_time)"; [ "$now" = "$last" ] && break; last="$now"; done
    pkill -INT -f '^[^ ]*velmo-render.exe - -o waited.wav' || fail "no waiting render to interrupt"
    status=0
    wait "$runner" || status=$?
    [ "$status" = 130 ] && [ ! -e waited.wav ] || { cat waiting.err >&2; fail "Ctrl-C did not end the wait on a silent pipe (status $status)"; }
    echo "Ctrl-C while a pipe sends nothing: $(tr -d '\r' < waiting.err), status 130"

    render demo/input.wav -o 'tomás-ñandú-日本.flac' -q || fail "a name outside ASCII could not be written"
    render 'tomás-ñandú-日本.flac' -o 'vuelta-ü.wav' -q || fail "a name outside ASCII could not be read"
    [ -s 'tomás-ñandú-日本.flac' ] && [ -s 'vuelta-ü.wav' ] || fail "the names outside ASCII were not kept"
    echo "names outside ASCII: written and read"

    # A preset of the user's own, by its name outside ASCII, from the Windows user preset folder
    # (Documents\VST3 Presets\MAKER\PLUG-IN): the Lead Vocal preset's file under another name
    # renders as the factory preset does.
    documents="$(wine64 cmd /c 'echo %USERPROFILE%' | tr -d '\r')\\Documents"
    documents_unix="$(wine64 winepath -u "$documents" | tr -d '\r')"
    # Wine links the user's Documents to the Linux home: this prefix gets a folder of its own.
    if [ -L "$documents_unix" ]; then rm "$documents_unix" && mkdir "$documents_unix"; fi
    user_presets="$documents_unix/VST3 Presets/OstrelLabs/OstrelLabs Velmo"
    mkdir -p "$user_presets"
    cp "$linux_tree/presets/Lead Vocal.vstpreset" "$user_presets/Lead vocal ñ.vstpreset"
    status=0
    render demo/input.wav --preset 'Lead vocal ñ' -o user-preset.wav -q || status=$?
    rm -f "$user_presets/Lead vocal ñ.vstpreset"
    [ "$status" = 0 ] || fail "--preset 'Lead vocal ñ' did not find the user preset in $documents (status $status)"
    render demo/input.wav --preset 'lead vocal' -o factory-preset.wav -q || fail "--preset 'lead vocal' failed"
    cmp -s user-preset.wav factory-preset.wav || fail "the user preset rendered otherwise than the same factory preset"
    echo "a user preset by a name outside ASCII: found in $documents\\VST3 Presets, rendered as its values"

    # Integer samples are rounded, not truncated: at depth 0 every one comes back.
    for input in in16.wav in24.wav in16.flac in24.flac; do
        bits="${input:2:2}"
        sox -R -n -r 48000 -c 2 -b "$bits" "$input" synth 1 pinknoise vol 0.5 fade 0 1 0.3 pad 0 0.2
        render "$input" --depth 0 -o "depth0-$input" -q || fail "$input: the render failed"
        sox "$input" -t s32 in.raw && sox "depth0-$input" -t s32 out.raw
        cmp -s in.raw out.raw || fail "$input: depth 0 did not give the samples back"
    done
    echo "16- and 24-bit WAV and FLAC at depth 0: the input's samples, bit for bit"

    # cmd leaves wildcards to the program: files only (no folder, no hidden file, no longer
    # extension), sorted by name without case. A pattern that matches nothing is a missing
    # file, and a run that writes nothing makes no -o folder.
    mkdir -p takes/d.wav && cd takes
    for take in b a C; do sox -R -n -r 48000 -c 1 -b 16 "$take.wav" synth 0.2 sine 440 vol 0.5; done
    cp a.wav a.wave && cp a.wav h.wav && wine64 cmd /c 'attrib +h h.wav'
    wine64 cmd /c '..\velmo-render.exe *.wav -o cleaned\ --json -' > wildcards.json 2> wildcards.err \
        || { cat wildcards.err >&2; fail "velmo-render *.wav failed in cmd"; }
    [ "$(grep -o '"input": *"[^"]*"' wildcards.json | sed 's/.*\\//; s/"$//' | tr '\n' ' ')" = "a.wav b.wav C.wav " ] \
        || fail "*.wav did not give a.wav b.wav C.wav in order: $(cat wildcards.json)"
    [ "$(cd cleaned && LC_ALL=C ls | tr '\n' ' ')" = "C.wav a.wav b.wav " ] || fail "*.wav wrote: $(ls cleaned)"
    status=0
    wine64 cmd /c '..\velmo-render.exe *.aiff -o none\' 2> nothing.err || status=$?
    [ "$status" = 1 ] && grep -q 'cannot read .*\\\*\.aiff: no such file' nothing.err \
        || { cat nothing.err >&2; fail "a pattern that matches nothing (status $status)"; }
    [ ! -e none ] || fail "a run that wrote nothing made its -o folder"
    cd ..
    echo "wildcards in cmd: *.wav is a.wav b.wav C.wav; *.aiff matching nothing is a missing file, and no folder"

    # The help is Windows' own: CR LF, the console's ways to stop a render, a Windows folder.
    render --help > help.txt || fail "--help failed"
    [ "$(grep -c $'\r$' help.txt)" = "$(wc -l < help.txt)" ] || fail "--help has lines without CR LF"
    grep -q 'Ctrl-Break' help.txt && grep -q 'closing the console window' help.txt && grep -q '(default velmo-demo\\)' help.txt \
        && ! grep -q 'SIG' help.txt || fail "--help is not the Windows text"
    echo "--help: the Windows text, CR LF"
    ;;

installer)
    export WINEPREFIX="$work/installer-prefix"
    mkdir -p "$work"
    new_prefix
    drive="$WINEPREFIX/drive_c"
    # Waiting for Wine's server, not killing it: the registry is written as it stops.
    until_done() { on_own_display bash -c '"$@"; status=$?; wineserver -w; exit $status' run "$@"; }
    environment_key='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
    # The product's name, maker and version, as the Linux tree was configured with them.
    . "$linux_tree/product.env"
    product="$VELMO_PRODUCT_NAME" maker="$VELMO_COMPANY_NAME" version="$VELMO_VERSION"
    uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$maker $product"
    entry="C:\\Program Files\\$maker\\$product"
    installed="$drive/Program Files/$maker/$product"
    module="$drive/Program Files/Common Files/VST3/$product.vst3/Contents/x86_64-win/$product.vst3"
    presets="$drive/ProgramData/VST3 Presets/$maker/$VELMO_PLUGIN_NAME"
    repository="$(dirname "$(realpath "$0")")/../.."
    cp "${VELMO_RUN_COMMAND_LINE:?the program that runs a command line}" "$drive/run-command-line.exe"
    # %TEMP% (Wine's is C:\users\USER\Temp) and the system's temporary folder.
    user_temp=$(on_own_display bash -c 'wine64 cmd /c "echo %TEMP%"; wineserver -w' 2> /dev/null | tr -d '\r' | tail -1)
    temp_folders=("$drive/windows/temp" "$drive/$(tr '\\' / <<< "${user_temp#[Cc]:\\}")")
    [ -d "${temp_folders[1]}" ] || fail "no %TEMP% folder ($user_temp)"
    temp_listing() { find "${temp_folders[@]}" -mindepth 1 2> /dev/null | sort || true; }

    # The system PATH as stored: reg export writes its type and every byte (hex(2) is
    # REG_EXPAND_SZ), which go into FILE, the bytes as they are.
    path_bytes() {
        rm -f "$drive/path.reg"
        wine64 reg export "$environment_key" 'C:\path.reg' /y > /dev/null 2>&1 || fail "cannot export the environment key"
        local line
        line=$(iconv -f UTF-16LE -t UTF-8 "$drive/path.reg" | tr -d '\r' | sed -e ':a' -e '/\\$/N; s/\\\n *//; ta' | grep -i '^"Path"=')
        [[ "${line,,}" == '"path"=hex(2):'* ]] || fail "PATH is not stored as REG_EXPAND_SZ: ${line:0:40}"
        tr -d ',' <<< "${line#*:}" | tr a-f A-F | basenc --base16 -d > "$1"
    }
    # A PATH of LENGTH characters: the prefix's own, then folders (one with a space) to fill it.
    set_path() {
        local length="$1" value i=0
        value='%SystemRoot%\system32;%SystemRoot%;C:\Program Files\Tool Chain\bin'
        while [ ${#value} -lt $((length - 20)) ]; do value+=";C:\\Tools\\t$((i++))\\bin"; done
        value+=";C:\\Last"; while [ ${#value} -lt "$length" ]; do value+=x; done
        wine64 reg add "$environment_key" /v Path /t REG_EXPAND_SZ /d "$value" /f > /dev/null 2>&1 \
            || fail "cannot set a PATH of $length characters"
    }

    check_installed() {
        cmp -s "$module" "$bundle/Contents/x86_64-win/Velmo.vst3" || fail "the plug-in is not in Common Files\\VST3"
        for file in velmo-render.exe Uninstall.exe LICENCE.txt; do [ -s "$installed/$file" ] || fail "no $file in the program folder"; done
        cmp -s "$installed/velmo-render.exe" "$render_exe" || fail "the installed velmo-render.exe is not the build's"
        for preset in "$repository"/resources/presets/*.vstpreset; do
            cmp -s "$preset" "$presets/$(basename "$preset")" || fail "the factory preset $(basename "$preset") is not in $presets"
        done
        # Wine 8 hands its programs only the first 1 019 characters of the system PATH (a buffer
        # of its own; Windows takes 32 767): past that, the stored value is what tells.
        if [ "$(stat -c %s "$work/path-installed.bin")" -lt 2000 ]; then
            [ "$(wine64 velmo-render --version 2>/dev/null | tr -d '\r')" = "velmo-render $version" ] \
                || fail "velmo-render is not on PATH, or not this version"
        fi
        local entry_values
        entry_values=$(wine64 reg query "$uninstall_key" 2> /dev/null | tr -d '\r') || fail "no entry in the list of installed programs"
        for value in DisplayName DisplayIcon EstimatedSize QuietUninstallString; do
            grep -q "^ *$value " <<< "$entry_values" || fail "the entry has no $value"
        done
        [ "$(sed -n 's/^ *DisplayIcon *REG_SZ *//p' <<< "$entry_values")" = "\"$entry\\Uninstall.exe\",0" ] \
            || fail "the entry's DisplayIcon is not the installed uninstaller's icon"
        local resources
        resources=$(x86_64-w64-mingw32-windres -i "$installed/Uninstall.exe" -O rc 2> /dev/null) || fail "windres reads no resources from the uninstaller"
        grep -q 'RT_GROUP_ICON' <<< "$resources" || fail "the uninstaller carries no icon"
        local size_kib
        size_kib=$(( $(sed -n 's/^ *EstimatedSize *REG_DWORD *//p' <<< "$entry_values") ))
        local actual_kib=$(( $(du -skc "$installed" "$(dirname "$(dirname "$(dirname "$module")")")" "$presets" | tail -1 | cut -f1) ))
        [ "$size_kib" -gt $((actual_kib / 2)) ] && [ "$size_kib" -lt $((actual_kib * 2)) ] \
            || fail "EstimatedSize $size_kib KiB, the files $actual_kib KiB"
    }

    # The quiet uninstall as a management tool runs it: the entry's QuietUninstallString by
    # CreateProcess, waiting for that process. What is left is looked at the moment it ends,
    # before anything else of Wine's has finished.
    quiet_uninstall() {
        wine64 reg query "$uninstall_key" /v QuietUninstallString 2> /dev/null | tr -d '\r' \
            | sed -n 's/^ *QuietUninstallString *REG_SZ *//p' > "$drive/quiet-uninstall.txt"
        [ -s "$drive/quiet-uninstall.txt" ] || fail "the entry has no QuietUninstallString"
        on_own_display bash -c 'wine64 "C:\\run-command-line.exe" "C:\\quiet-uninstall.txt" > /dev/null 2>&1; echo $? > "$1/status"
            find "$2" \( -path "*Velmo*" -o -path "*Tools & Co/*" \) ! -name Mine.vstpreset ! -path "*VST3 Presets/OstrelLabs" ! -path "*VST3 Presets/OstrelLabs/OstrelLabs Velmo" > "$1/left"
            ps -eo stat=,args= | grep -i "uninstall" | grep -v -e "^Z" -e grep -e "bash -c" > "$1/running"
            wine64 reg query "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager" /v PendingFileRenameOperations > "$1/pending" 2>&1
            wineserver -w' run "$work" "$drive"
        [ "$(cat "$work/status")" = 0 ] || fail "the quiet uninstall exited $(cat "$work/status")"
        [ ! -s "$work/left" ] || fail "when the quiet uninstall ended, these were left: $(cat "$work/left")"
        [ ! -s "$work/running" ] || fail "when the quiet uninstall ended, these still ran: $(cat "$work/running")"
        ! grep -qi 'REG_MULTI_SZ' "$work/pending" || fail "files were left for deletion at the next restart: $(cat "$work/pending")"
    }

    # The installer's PATH editor on what it may meet: a closing separator, our folder there
    # already in another spelling, a REG_SZ value, our folder first, a folder that only begins
    # like ours; "3" is "nothing to do".
    # Every case ends as the table says, with the value's type kept.
    helper="$drive/velmo-path.exe"
    cp "${VELMO_PATH_HELPER:?the PATH editor velmo-path.exe}" "$helper"
    spelt='c:\program files\ostrellabs\velmo\'
    while IFS='|' read -r type before command status after; do
        before="${before//@/$entry}" after="${after//@/$entry}"
        wine64 reg add "$environment_key" /v Path /t "$type" /d "$before" /f > /dev/null 2>&1 || fail "cannot set PATH to $before"
        result=0
        wine64 "$helper" "$command" "$entry" > /dev/null 2>&1 || result=$?
        stored=$(wine64 reg query "$environment_key" /v Path 2> /dev/null | tr -d '\r' | sed -n 's/^    [^ ]*    \(REG_[A-Z_]*\)    \(.*\)$/\1|\2/Ip')
        [ "$result|$stored" = "$status|$type|$after" ] \
            || fail "velmo-path $command on $type '$before': exit $result, left '$stored', not $status, '$after'"
    done <<CASES
REG_EXPAND_SZ|C:\a;C:\b;|add|0|C:\a;C:\b;;@
REG_EXPAND_SZ|C:\a;C:\b;;@|remove|0|C:\a;C:\b;
REG_EXPAND_SZ|C:\a;$spelt;C:\b|add|3|C:\a;$spelt;C:\b
REG_EXPAND_SZ|C:\a;$spelt;C:\b|remove|0|C:\a;C:\b
REG_SZ|C:\a|add|0|C:\a;@
REG_EXPAND_SZ|@;%SystemRoot%|remove|0|%SystemRoot%
REG_EXPAND_SZ|C:\a;@ 2;C:\b|remove|3|C:\a;@ 2;C:\b
CASES
    rm "$helper"
    wineserver -w
    echo "velmo-path.exe: a closing separator, another spelling, REG_SZ and a first entry each as expected"

    # Four PATHs: shorter than the installer's strings, as long as they hold, and two longer;
    # the last install goes into a folder of the user's whose name cmd.exe would otherwise parse.
    temp_before=$(temp_listing)
    cp "$setup_exe" "$drive/setup.exe"
    first=1
    for length in 900 1023 1500 4000; do
        if [ "$length" = 4000 ]; then
            entry='C:\Program Files (x86)\Tools & Co\Velmo'
            installed="$drive/Program Files (x86)/Tools & Co/Velmo"
            mkdir -p "$(dirname "$installed")"
        fi
        set_path "$length"
        path_bytes "$work/path-before.bin"
        # As typed, not as Wine would quote it: /D= comes last and unquoted.
        echo "\"C:\\setup.exe\" /S /D=$entry" > "$drive/install.txt"
        until_done wine64 'C:\run-command-line.exe' 'C:\install.txt' > /dev/null 2>&1 || fail "the installer failed (PATH of $length)"
        path_bytes "$work/path-installed.bin"
        { head -c -2 "$work/path-before.bin"; printf '%s' ";$entry" | iconv -f UTF-8 -t UTF-16LE; printf '\0\0'; } > "$work/path-expected.bin"
        cmp -s "$work/path-expected.bin" "$work/path-installed.bin" || fail "PATH of $length: installing did not append exactly ;$entry"
        check_installed
        if [ "$first" = 1 ]; then
            # Where Windows says the shared presets live, %PROGRAMDATA%, is where they went.
            [ "$(wine64 cmd /c 'echo %PROGRAMDATA%' 2>/dev/null | tr -d '\r')" = 'C:\ProgramData' ] || fail "%PROGRAMDATA% is not C:\\ProgramData"
            until_done wine64 "$host_exe" "$vst3_folder" parameters > "$work/installed-parameters.txt" 2> /dev/null \
                || fail "the host found no plug-in where the installer put it"
            grep -q '^Depth | % |' "$work/installed-parameters.txt" || fail "the installed plug-in lists no Depth"
            cp "$presets/Gentle.vstpreset" "$presets/Mine.vstpreset" # a preset the user saved
            echo "installed: $(find "$drive" -path '*Velmo*' -type f | wc -l) files; the host lists the plug-in; velmo-render on PATH"
        fi
        quiet_uninstall
        path_bytes "$work/path-after.bin"
        cmp -s "$work/path-before.bin" "$work/path-after.bin" || fail "PATH of $length: uninstalling did not give back the PATH byte for byte"
        [ -s "$presets/Mine.vstpreset" ] || fail "the uninstaller removed the user's own preset"
        wine64 reg query "$uninstall_key" > /dev/null 2>&1 && fail "the entry in the list of installed programs is still there"
        [ ! -e "$installed" ] || fail "the program folder $entry is still there"
        echo "PATH of $length characters: installed into $entry, which was appended to PATH; uninstalled to the same $(stat -c %s "$work/path-after.bin") bytes"
        first=0
    done
    [ "$(temp_listing)" = "$temp_before" ] || fail "%TEMP% changed: $(diff <(echo "$temp_before") <(temp_listing))"
    echo "uninstalled each time by the entry's quiet command, which returned when nothing but the user's own preset was left; %TEMP% as before"
    wineserver -k 2> /dev/null || true
    ;;

window)
    cd "$work"
    settings_dir="$(find "$WINEPREFIX/drive_c/users" -mindepth 3 -maxdepth 3 -type d -path '*/AppData/Roaming' ! -path '*/Public/*' | head -1)/ostrellabs"
    [ "$settings_dir" != /ostrellabs ] || fail "no user application-data folder in the prefix"
    settings="$settings_dir/suite-settings.txt"
    # Another program's line before ours: Spanish is read wherever "tooltips=es" stands.
    mkdir -p "$settings_dir"
    printf 'theme=dark\r\ntooltips=es\r\n' > "$settings"
    shots="${VELMO_SCREENSHOT_DIR:-$work}"
    mkdir -p "$shots"
    here="$(dirname "$(realpath "$0")")"
    in_xvfb bash "$here/wine-window-session.sh" "$vst3_folder" "$shots" "$settings"
    # The Linux build's window with the same settings, from a home of its own, and the text of both.
    rm -rf linux-home && mkdir -p linux-home/.config/ostrellabs
    printf 'tooltips=es\n' > linux-home/.config/ostrellabs/suite-settings.txt
    HOME="$work/linux-home" on_own_display -s "-screen 0 2400x1400x24" \
        bash "$here/linux-window-shot.sh" "$linux_host_check" "$linux_vst3_folder" "$shots/linux-editor.png"
    bash "$here/text-extents.sh" window "$shots/linux-editor.png" "$shots/windows-editor-a.png"
    ;;

*)
    fail "unknown step"
    ;;
esac
