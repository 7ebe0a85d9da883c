#!/usr/bin/env bash
# End to end with the built program: Key.ini gives slot 1 a tone at volume -20 and slot 2
# the same tone at 250, neither selected at start. The loading dialog hands both volumes
# to the player as stored; pressing key 1 and then key 2 must sound once, at full volume:
# slot 1 plays at 0 and slot 2 at 100.
build=$1
. "$(dirname "$0")/lib.sh"
e2e_need Xvfb xdotool sox
e2e_setup
sox -n -r 44100 -c 1 "$dir/tone.wav" synth 0.6 sine 440 vol 0.5

{
    printf '[key]\r\n0=\r\n1=tone.wav\r\n2=tone.wav\r\n'
    printf '[volumn]\r\n0=100\r\n1=-20\r\n2=250\r\n'
} >"$dir/Key.ini"

e2e_display
SDL_AUDIODRIVER=disk e2e_start SDL_DISKAUDIOFILE="$dir/out.raw"
e2e_wait_window
e2e_wait_loaded
grep -q "^var	se_vol_1	-20$" "$dir/trace" || e2e_fail "slot 1's volume did not reach the player as stored"
grep -q "^var	se_vol_2	250$" "$dir/trace" || e2e_fail "slot 2's volume did not reach the player as stored"

e2e_sound_on
# Slot 1 gets more than the tone's length to sound (it must not) before slot 2 is pressed.
xdotool key 1
e2e_wait_audio_grows 1.2
xdotool key 2
e2e_wait_audio_done

e2e_exit_by_options

peak=$(e2e_audio peak)
sounding=$(e2e_audio length silence 1 0.01 0.01 reverse silence 1 0.01 0.01)
echo "peak $peak (tone 0.5 at volume 100); from the first sound to the last ${sounding}s"
awk -v p="$peak" 'BEGIN { exit !(p > 0.45 && p < 0.55) }' || e2e_fail "slot 2 should play at full volume"
awk -v t="$sounding" 'BEGIN { exit !(t > 0.5 && t < 0.8) }' || e2e_fail "only slot 2 should sound, about 0.6 s"
grep -q $'^1=-20\r$' "$dir/Key.ini" || e2e_fail "slot 1's stored volume changed"
echo "1 passed, 0 failed"
