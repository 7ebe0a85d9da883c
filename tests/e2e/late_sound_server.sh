#!/usr/bin/env bash
# End to end: the program starts while no sound server answers (as early in a desktop
# session), then a private PulseAudio server with a null sink comes up. The program takes it
# up on its own, and the next key press sounds on the sink (recorded from its monitor) -
# with SDL choosing the driver itself, and with SDL_AUDIODRIVER=pulseaudio.
build=$1
. "$(dirname "$0")/lib.sh"
e2e_need Xvfb xdotool sox pulseaudio pactl parec
e2e_setup
sox -n -r 48000 -c 1 "$dir/tone.wav" synth 1.5 sine 440 vol 0.5
e2e_key_ini "$dir/Key.ini" 0=tone.wav:100
export HOME="$dir/home" PULSE_SERVER="unix:$dir/pulse.sock"
mkdir -p "$HOME"
e2e_display

server=""
recorder=""
stop_server() {
    [ -n "$recorder" ] && { kill "$recorder" 2>/dev/null; wait "$recorder" 2>/dev/null || true; }
    [ -n "$server" ] && { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true; }
    server="" recorder=""
}
trap 'stop_server; e2e_cleanup' EXIT

# Waits until the command's output has at least one line.
wait_lines() {
    local what=$1
    shift
    for _ in $(seq 100); do
        [ -n "$("$@" 2>/dev/null || true)" ] && return 0
        sleep 0.1
    done
    e2e_fail "$what"
}

passed=0
run() {
    local driver=$1
    rm -f "$dir/trace" "$dir/rec.raw" "$dir/pulse.sock"
    e2e_start SDL_AUDIODRIVER="$driver"
    e2e_wait_window
    e2e_wait_loaded
    e2e_sound_on

    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes \
        -L "module-native-protocol-unix socket=$dir/pulse.sock" -L module-null-sink \
        >"$dir/pulse.log" 2>&1 &
    server=$!
    wait_lines "the sound server did not start: $(cat "$dir/pulse.log")" pactl list short sinks
    wait_lines "[${driver:-default}] the program did not take up the sound server" pactl list short sink-inputs

    parec -d null.monitor --raw --format=float32le --rate=48000 --channels=2 >"$dir/rec.raw" &
    recorder=$!
    wait_lines "the recorder did not start" pactl list short source-outputs
    xdotool key 0
    local peak=0
    for _ in $(seq 100); do
        peak=$(sox -t f32 -r 48000 -c 2 "$dir/rec.raw" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
        awk -v p="${peak:-0}" 'BEGIN { exit !(p > 0.3) }' && break
        sleep 0.1
    done
    awk -v p="${peak:-0}" 'BEGIN { exit !(p > 0.3) }' ||
        e2e_fail "[${driver:-default}] the key press did not sound on the late server (peak ${peak:-0})"
    echo "[${driver:-default}] the late server was taken up; the key sounded (peak $peak)"
    kill -TERM "$pid"
    e2e_wait_exit 10
    stop_server
    passed=$((passed + 1))
}
run ""
run pulseaudio
echo "$passed passed, 0 failed"
