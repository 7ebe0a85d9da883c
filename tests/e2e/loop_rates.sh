#!/usr/bin/env bash
# End to end with the built program: four short sounds at rates other than the device's
# (48 kHz), in slots 0-3. For each in turn its loop box is ticked by a click, its key is
# pressed, and SDL's disk driver shows the next 3 s of what was mixed: it must sound all
# through, with no silence longer than a zero crossing. A second press stops it.
build=$1
. "$(dirname "$0")/lib.sh"
e2e_need Xvfb xdotool sox od
e2e_setup
# rate channels seconds Hz: whole cycles in each pass
cases=("44100 1 0.5 440" "22050 2 0.5 440" "8000 1 0.01 1000" "96000 2 1.5 440")
slots=()
for n in "${!cases[@]}"; do
    read -r rate channels seconds hz <<<"${cases[n]}"
    sox -n -r "$rate" -c "$channels" -b 16 "$dir/loop$n.wav" synth "$seconds" sine "$hz" vol 0.5
    slots+=("$n=loop$n.wav:100")
done
e2e_key_ini "$dir/Key.ini" "${slots[@]}"

e2e_display
SDL_AUDIODRIVER=disk e2e_start SDL_DISKAUDIOFILE="$dir/out.raw"
e2e_wait_window
e2e_wait_loaded

# The loop boxes of the key list's rows, 26 pixels apart.
for n in "${!cases[@]}"; do
    xdotool mousemove --window "$win" 512 $((91 + 26 * n)) click 1
    e2e_wait_trace "^var	loopFlag_$n	true"
done
e2e_sound_on

bytes_per_second=$((48000 * 2 * 4))
out_size() { stat -c %s "$dir/out.raw" 2>/dev/null || echo 0; }
# Until the disk driver has written that many bytes.
wait_output() {
    for _ in $(seq 1200); do
        [ "$(out_size)" -ge "$1" ] && return 0
        kill -0 "$pid" 2>/dev/null || e2e_fail "the program ended"
        sleep 0.05
    done
    e2e_fail "the output did not reach $1 bytes"
}
# Of the output from byte $1 on, $2 bytes: the first sounding frame, the longest run of
# silent frames after it, and how many frames are silent.
measure() {
    tail -c +$(($1 + 1)) "$dir/out.raw" | head -c "$2" | od -An -v -f -w8 |
        awk 'function abs(v) { return v < 0 ? -v : v }
             { silent = abs($1) < 1e-4 && abs($2) < 1e-4
               if (first < 0 && !silent) first = NR - 1
               run = silent ? run + 1 : 0
               if (first >= 0 && run > gap) gap = run
               quiet += silent }
             BEGIN { first = -1; gap = 0; quiet = 0 } END { print first, gap, quiet }'
}

failed=0
for n in "${!cases[@]}"; do
    from=$(($(out_size) / 8 * 8))
    xdotool key "$n"
    # A busy machine may take a while to hand the key over: the loop's 3 s count from its
    # first sound, inside a window long enough for any such delay.
    wait_output $((from + 6 * bytes_per_second))
    read -r first gap _ < <(measure "$from" $((6 * bytes_per_second)))
    xdotool key "$n"
    stopped=$(($(out_size) / 8 * 8))
    wait_output $((stopped + bytes_per_second / 2))
    read -r _ _ after < <(measure $((stopped + bytes_per_second / 4)) $((bytes_per_second / 4)))
    echo "${cases[n]}: sounding from frame $first, longest silence after it $gap frames; quiet after the second press: $after of 12000 frames"
    if [ "$first" -lt 0 ] || [ "$first" -gt 144000 ] || [ "$gap" -gt 2 ]; then
        echo "FAIL: slot $n (${cases[n]}) did not keep sounding for 3 s"
        failed=1
    fi
    if [ "$after" -lt 12000 ]; then
        echo "FAIL: slot $n (${cases[n]}) went on after the second press"
        failed=1
    fi
done

e2e_exit_by_options
[ "$failed" -eq 0 ] || e2e_fail "a loop stopped or did not stop"
echo "1 passed, 0 failed"
