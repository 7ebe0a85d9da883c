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

{
    printf '[key]\r\n0=tone.wav\r\n'
    for i in $(seq 1 19); do printf '%d=\r\n' "$i"; done
    printf '[volumn]\r\n'
    for i in $(seq 0 19); do printf '%d=100\r\n' "$i"; done
} >"$dir/Key.ini"

e2e_display
SDL_AUDIODRIVER=disk e2e_start SDL_DISKAUDIOFILE="$dir/out.raw"
e2e_wait_window
e2e_wait_loaded

eval "$(xdotool getwindowgeometry --shell "$win")"
# The sound button in the bottom bar, then the player's title strip for the focus.
xdotool mousemove --window "$win" 112 $((HEIGHT - 24)) click 1
for _ in $(seq 50); do grep -q "^var	playerSoundSwitch	on" "$dir/trace" && break; sleep 0.1; done
xdotool mousemove --window "$win" 250 60 click 1
sleep 0.3
for _ in 1 2 3; do
    xdotool key 0
    sleep 0.27
done
sleep 1.3

# Options, then Exit.
xdotool mousemove --window "$win" 45 $((HEIGHT - 24)) click 1
sleep 0.5
xdotool key e
e2e_wait_exit 10

# Left channel: the peak, and the largest step between neighbouring frames.
read -r peak step < <(od -An -v -f -w8 "$dir/out.raw" |
    awk 'BEGIN { p = 0; s = 0 } { v = $1 + 0; a = v < 0 ? -v : v; if (a > p) p = a;
         if (NR > 1) { d = v - prev; if (d < 0) d = -d; if (d > s) s = d } prev = v }
         END { printf "%.4f %.4f\n", p, s }')
echo "peak $peak, largest step between neighbouring samples $step"
awk -v p="$peak" 'BEGIN { exit !(p > 0.45 && p < 0.55) }' || e2e_fail "expected the tone at 0.5"
awk -v s="$step" 'BEGIN { exit !(s < 0.1) }' || e2e_fail "a restart clicked (step $step)"
echo "1 passed, 0 failed"
