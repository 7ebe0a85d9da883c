#!/usr/bin/env bash
# End to end with the built program: slot 0 holds a 1 kHz tone at 0.5; its key is pressed
# three times while it sounds, so each press restarts it. SDL's disk driver shows what was
# mixed: the restarts crossfade, so no two neighbouring samples are further apart than the
# sine's own steepest step (0.065) and a small margin, where cutting it off jumps by 0.4.
build=$1
. "$(dirname "$0")/lib.sh"
e2e_need Xvfb xdotool sox od
e2e_setup
sox -n -r 48000 -c 1 "$dir/tone.wav" synth 1.0 sine 1000 vol 0.5

e2e_key_ini "$dir/Key.ini" 0=tone.wav:100

e2e_display
SDL_AUDIODRIVER=disk e2e_start SDL_DISKAUDIOFILE="$dir/out.raw"
e2e_wait_window
e2e_wait_loaded

e2e_sound_on
# The first press, then each next one a quarter of the tone later in the player's output.
xdotool key 0
e2e_wait_audio_sound
for _ in 1 2; do
    e2e_wait_audio_grows 0.27
    xdotool key 0
done
e2e_wait_audio_done

e2e_exit_by_options

# Left channel: the peak, and the largest step between neighbouring frames.
read -r peak step < <(od -An -v -f -w8 "$dir/out.raw" |
    awk 'BEGIN { p = 0; s = 0 } { v = $1 + 0; a = v < 0 ? -v : v; if (a > p) p = a;
         if (NR > 1) { d = v - prev; if (d < 0) d = -d; if (d > s) s = d } prev = v }
         END { printf "%.4f %.4f\n", p, s }')
echo "peak $peak, largest step between neighbouring samples $step"
awk -v p="$peak" 'BEGIN { exit !(p > 0.45 && p < 0.55) }' || e2e_fail "expected the tone at 0.5"
awk -v s="$step" 'BEGIN { exit !(s < 0.1) }' || e2e_fail "a restart clicked (step $step)"
echo "1 passed, 0 failed"
