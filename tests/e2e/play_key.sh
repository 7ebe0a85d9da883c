#!/usr/bin/env bash
# End to end with the built program: a Key.ini maps slot 0 to a short tone at volume 50;
# after the loading dialog the sound is switched on, the slot's key is pressed in the
# player, and SDL's disk driver shows what was mixed. Closing writes Key.ini back unchanged.
set -euo pipefail
build=$1
for tool in Xvfb xdotool sox; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
dir=$(mktemp -d)
xvfb=""
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    [ -n "${TIRL_E2E_KEEP:-}" ] && echo "kept $dir" || rm -rf "$dir"
}
trap cleanup EXIT
cp "$build/app/Tirl" "$build/app/log-ok.swf" "$dir/"
cp -r "$build/app/plug-in" "$dir/"
sox -n -r 44100 -c 1 "$dir/tone.wav" synth 0.6 sine 440 vol 0.5

{
    printf '[key]\r\n0=tone.wav\r\n'
    for i in $(seq 1 19); do printf '%d=\r\n' "$i"; done
    printf '[volumn]\r\n0=50\r\n'
    for i in $(seq 1 19); do printf '%d=100\r\n' "$i"; done
} >"$dir/Key.ini"
cp "$dir/Key.ini" "$dir/Key.ini.before"

display=":$((50 + RANDOM % 400))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

export XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
TIRL_MOVIE_TRACE="$dir/trace" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/out.raw" "$dir/Tirl" >"$dir/log" 2>&1 &
pid=$!
win=""
for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --name '^TIRL$' 2>/dev/null | head -1 || true)
    [ -n "$win" ] && break
    sleep 0.1
done
[ -n "$win" ] || { echo "FAIL: the main window did not appear"; cat "$dir/log"; exit 1; }
# The loading dialog hands the slots over in about two seconds; its last call is slot 19's volume.
for _ in $(seq 300); do grep -q "^var	se_vol_19	" "$dir/trace" 2>/dev/null && break; sleep 0.1; done
grep -q "^var	se_vol_19	" "$dir/trace" || { echo "FAIL: the loading dialog did not finish"; exit 1; }
sleep 0.3

eval "$(xdotool getwindowgeometry --shell "$win")"
# The sound button in the bottom bar, then the player's title strip for the focus, then key 0.
xdotool mousemove --window "$win" 112 $((HEIGHT - 24)) click 1
for _ in $(seq 50); do grep -q "^var	playerSoundSwitch	on" "$dir/trace" && break; sleep 0.1; done
xdotool mousemove --window "$win" 250 60 click 1
sleep 0.3
xdotool key 0
[ -n "${TIRL_E2E_SHOT:-}" ] && sleep 0.2 && import -window root "$TIRL_E2E_SHOT"
sleep 1.2

# Options, then Exit.
xdotool mousemove --window "$win" 45 $((HEIGHT - 24)) click 1
sleep 0.5
xdotool key e
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "FAIL: the program did not end through Exit"; exit 1; fi
pid=""

# The whole output: silence while the slots load and the sound is off, then the tone at
# half its amplitude, once (a one-shot), then silence again.
raw=(sox -t f32 -r 48000 -c 2 "$dir/out.raw")
peak=$("${raw[@]}" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
early=$("${raw[@]}" -n trim 0 2.5 stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
loud=$("${raw[@]}" -n silence 1 0.01 0.05 stat 2>&1 | awk '/Length/ {print $3}')
echo "peak $peak (tone 0.5 at volume 50); peak in the first 2.5 s $early; from the tone to the end ${loud}s"
awk -v p="$peak" 'BEGIN { exit !(p > 0.2 && p < 0.3) }' || { echo "FAIL: expected a peak near 0.25"; exit 1; }
awk -v p="$early" 'BEGIN { exit !(p < 0.001) }' || { echo "FAIL: sound before the key press"; exit 1; }
tone=$("${raw[@]}" -n silence 1 0.01 0.05 reverse silence 1 0.01 0.05 stat 2>&1 | awk '/Length/ {print $3}')
echo "tone length ${tone}s"
awk -v t="$tone" 'BEGIN { exit !(t > 0.5 && t < 0.8) }' || { echo "FAIL: the one-shot should sound about 0.6 s"; exit 1; }
cmp "$dir/Key.ini" "$dir/Key.ini.before" || { echo "FAIL: Key.ini changed"; exit 1; }
echo "1 passed, 0 failed"
