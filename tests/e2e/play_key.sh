#!/usr/bin/env bash
# End to end with the built program: a Key.ini maps slot 0 to a short tone at volume 50;
# after the loading dialog the sound is switched on, the slot's key is pressed in the
# player, and SDL's disk driver shows what was mixed. Closing writes Key.ini back unchanged.
build=$1
. "$(dirname "$0")/lib.sh"
e2e_need Xvfb xdotool sox
e2e_setup
sox -n -r 44100 -c 1 "$dir/tone.wav" synth 0.6 sine 440 vol 0.5

e2e_key_ini "$dir/Key.ini" 0=tone.wav:50
cp "$dir/Key.ini" "$dir/Key.ini.before"

e2e_display
SDL_AUDIODRIVER=disk e2e_start SDL_DISKAUDIOFILE="$dir/out.raw"
e2e_wait_window
e2e_wait_loaded

e2e_sound_on
# What the device played before the key press: silence.
before=$(e2e_audio_seconds)
xdotool key 0
if [ -n "${TIRL_E2E_SHOT:-}" ]; then
    e2e_wait_audio_sound
    import -window root "$TIRL_E2E_SHOT"
fi
e2e_wait_audio_done

e2e_exit_by_options

# The whole output: silence while the slots load and the sound is off, then the tone at
# half its amplitude, once (a one-shot), then silence again.
peak=$(e2e_audio peak)
early=$(e2e_audio peak trim 0 "$before")
loud=$(e2e_audio length silence 1 0.01 0.05)
echo "peak $peak (tone 0.5 at volume 50); peak in the ${before}s before the key press $early; from the tone to the end ${loud}s"
awk -v p="$peak" 'BEGIN { exit !(p > 0.2 && p < 0.3) }' || { echo "FAIL: expected a peak near 0.25"; exit 1; }
awk -v p="$early" 'BEGIN { exit !(p < 0.001) }' || { echo "FAIL: sound before the key press"; exit 1; }
tone=$(e2e_audio length silence 1 0.01 0.05 reverse silence 1 0.01 0.05)
echo "tone length ${tone}s"
awk -v t="$tone" 'BEGIN { exit !(t > 0.5 && t < 0.8) }' || { echo "FAIL: the one-shot should sound about 0.6 s"; exit 1; }
cmp "$dir/Key.ini" "$dir/Key.ini.before" || { echo "FAIL: Key.ini changed"; exit 1; }
echo "1 passed, 0 failed"
