#!/usr/bin/env bash
# End to end: the sound engine's module beside the program is missing, cut short by a copy
# that broke off, or no library at all. The program says why on stderr, shows its window and
# loads its slots, a key press in the player sounds nothing and breaks nothing, and it ends
# through its own Exit as usual.
build=$1
. "$(dirname "$0")/lib.sh"
e2e_need Xvfb xdotool sox
e2e_setup
mv "$dir/tirl-audio.so" "$dir/module.good"
sox -n -r 44100 -c 1 "$dir/tone.wav" synth 0.6 sine 440 vol 0.5
e2e_key_ini "$dir/Key.ini" 0=tone.wav:50
cp "$dir/Key.ini" "$dir/Key.ini.before"
e2e_display

passed=0
for case in missing cut text; do
    rm -f "$dir/tirl-audio.so" "$dir/out.raw" "$dir/trace"
    case $case in
    missing) ;;
    cut) head -c 3000 "$dir/module.good" >"$dir/tirl-audio.so" ;;
    text) echo "not a library" >"$dir/tirl-audio.so" ;;
    esac
    SDL_AUDIODRIVER=disk e2e_start SDL_DISKAUDIOFILE="$dir/out.raw"
    e2e_wait_window
    e2e_wait_loaded
    e2e_sound_on
    xdotool key 0
    # The program still answers: its menu opens and its Exit ends it.
    e2e_exit_by_options
    [ "$status" -eq 0 ] || e2e_fail "[$case] the program ended with $status"
    grep -q "the sound engine did not load: .*$dir/tirl-audio.so.*cannot sound" "$dir/log" ||
        e2e_fail "[$case] stderr does not say that the sound engine did not load"
    [ "$(grep -c "sound engine" "$dir/log")" -eq 1 ] || e2e_fail "[$case] the reason was given more than once"
    [ ! -e "$dir/out.raw" ] || e2e_fail "[$case] a device was opened without the sound engine"
    cmp -s "$dir/Key.ini" "$dir/Key.ini.before" || e2e_fail "[$case] Key.ini changed"
    echo "[$case] $(grep "sound engine" "$dir/log")"
    passed=$((passed + 1))
done
echo "$passed passed, 0 failed"
