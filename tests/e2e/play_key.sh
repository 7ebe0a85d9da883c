#!/usr/bin/env bash
# End to end with the built program: a Key.ini maps slot 0 to a short tone at volume 50;
# after the loading dialog the sound is switched on, the slot's key is pressed in the
# player, and SDL's disk driver shows what was mixed. Closing writes Key.ini back unchanged.
build=$1
. "$(dirname "$0")/lib.sh"
e2e_need Xvfb xdotool sox
e2e_setup
sox -n -r 44100 -c 1 "$dir/tone.wav" synth 0.6 sine 440 vol 0.5

{
    printf '[key]\r\n0=tone.wav\r\n'
    for i in $(seq 1 19); do printf '%d=\r\n' "$i"; done
    printf '[volumn]\r\n0=50\r\n'
    for i in $(seq 1 19); do printf '%d=100\r\n' "$i"; done
} >"$dir/Key.ini"
cp "$dir/Key.ini" "$dir/Key.ini.before"

e2e_display
SDL_AUDIODRIVER=disk e2e_start SDL_DISKAUDIOFILE="$dir/out.raw"
e2e_wait_window
e2e_wait_loaded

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
e2e_wait_exit 10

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
