#!/usr/bin/env bash
# Plays a file through the README's PipeWire filter-chain example and records what comes out, on
# a private PipeWire daemon with its own session manager (WirePlumber, on a private D-Bus) and a
# null sink as the default output; the LV2 bundle is the one LV2_PATH names.
# usage: pipewire-filter-chain.sh README.md IN.wav OUT.wav
set -uo pipefail
readme="$1" input="$2" output="$3"

work="$(mktemp -d)"
pids=() # PipeWire, dbus-run-session (WirePlumber's), the filter chain, the recorder
end() { if [ -n "${pids[$1]:-}" ]; then kill "${pids[$1]}" 2> /dev/null; wait "${pids[$1]}" 2> /dev/null; fi; }
stop() {
    end 3
    end 2
    # WirePlumber ended, dbus-run-session ends its D-Bus daemon and itself.
    if [ -f "$work/wireplumber.pid" ]; then kill "$(cat "$work/wireplumber.pid")" 2> /dev/null; fi
    if [ -n "${pids[1]:-}" ]; then wait "${pids[1]}" 2> /dev/null; fi
    end 0
    rm -rf "$work"
}
trap stop EXIT
fail() { echo "$1"; for log in "$work"/*.log; do echo "--- $log"; tail -20 "$log"; done; exit 1; }

export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" HOME="$work"
export PIPEWIRE_RUNTIME_DIR="$XDG_RUNTIME_DIR"
unset PULSE_SERVER DBUS_SESSION_BUS_ADDRESS
mkdir -m 700 "$XDG_RUNTIME_DIR" && mkdir "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"

# Waits up to 10 s for a command to succeed.
await() {
    for _ in $(seq 100); do "$@" > /dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}
linked() { pw-link -l | grep -A1 "^$1" | grep -q -- "-> $2"; }

awk '/^```conf filter-chain[[:space:]]*$/ { inside = 1; next } inside && /^```/ { inside = 0; next } inside { print }' \
    "$readme" > "$work/velmo-filter-chain.conf"
[ -s "$work/velmo-filter-chain.conf" ] || fail "$readme has no block marked \"conf filter-chain\""

pipewire > "$work/pipewire.log" 2>&1 &
pids+=($!)
await test -S "$XDG_RUNTIME_DIR/pipewire-0" || fail "PipeWire did not start"

# WirePlumber links the streams to their targets, as on a desktop.
dbus-run-session -- sh -c 'wireplumber & echo $! > "$1"; wait' sh "$work/wireplumber.pid" > "$work/wireplumber.log" 2>&1 &
pids+=($!)
pw-cli create-node adapter '{ factory.name = support.null-audio-sink node.name = test_sink media.class = Audio/Sink
                              object.linger = true audio.position = [ FL FR ] audio.rate = 48000
                              priority.session = 2000 priority.driver = 2000 }' > "$work/sink.log" 2>&1 \
    || fail "could not make the null sink"

pipewire -c "$work/velmo-filter-chain.conf" > "$work/filter-chain.log" 2>&1 &
pids+=($!)
await linked velmo_output:output_FL test_sink:playback_FL || fail "the filter chain's output was not linked to the sink"

pw-record --target test_sink -P '{ stream.capture.sink = true }' --format f32 --rate 48000 --channels 2 "$output" \
    > "$work/record.log" 2>&1 &
pids+=($!)
await linked test_sink:monitor_FL pw-record:input_FL || fail "the recorder was not linked to the sink"

timeout 60 pw-play --target velmo_input "$input" > "$work/play.log" 2>&1 || fail "pw-play failed"
sleep 0.3
# The filter chain still running is the check that the plug-in did not crash it.
kill -0 "${pids[2]}" 2> /dev/null || fail "the filter chain stopped"
kill -INT "${pids[3]}" && wait "${pids[3]}"
unset 'pids[3]'
exit 0
