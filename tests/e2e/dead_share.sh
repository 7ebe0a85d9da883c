#!/usr/bin/env bash
# End to end: sounds on a dead network share (a FUSE folder whose files hang, one in every
# read, one in its open) in slots 0 and 10, tones in slots 1-9. After the loading dialog the
# keys 1-9 sound, and every way out (SIGTERM, Options then Exit) saves and ends the program
# at once although two of its threads still wait for the share.
build=$1
. "$(dirname "$0")/lib.sh"
e2e_need Xvfb xdotool sox
helper="$build/tests/support/hangfs"
{ [ -x "$helper" ] && [ -w /dev/fuse ]; } || { echo "skipped: no FUSE here"; exit 77; }
e2e_setup
share="$dir/share"
mkdir "$share"
"$helper" "$share" >"$dir/hangfs.log" 2>&1 &
hangfs=$!
# The share goes first: the folder can be removed only once nothing waits in it.
trap 'kill -9 $hangfs 2>/dev/null; wait $hangfs 2>/dev/null || true; fusermount3 -u -z "$share" 2>/dev/null || true; e2e_cleanup' EXIT
for _ in $(seq 100); do [ -e "$share/hang-read.wav" ] && break; sleep 0.1; done
[ -e "$share/hang-read.wav" ] || e2e_fail "the FUSE folder was not mounted: $(cat "$dir/hangfs.log")"

sox -n -r 48000 -c 1 "$dir/tone.wav" synth 0.4 sine 440 vol 0.5
winshare="Z:${share//\//\\}"
slots=("0=$winshare\\hang-read.wav:100" "10=$winshare\\hang-open.wav:100")
for i in $(seq 1 9); do slots+=("$i=tone.wav:100"); done
e2e_key_ini "$dir/Key.ini" "${slots[@]}"
e2e_display

passed=0
run() {
    local how=$1
    rm -f "$dir/out.raw" "$dir/trace"
    SDL_AUDIODRIVER=disk e2e_start SDL_DISKAUDIOFILE="$dir/out.raw"
    e2e_wait_window
    e2e_wait_loaded
    e2e_sound_on
    for k in 1 2 3 4 5 6 7 8 9; do xdotool key "$k"; done
    local peak=0
    for _ in $(seq 100); do
        peak=$(e2e_audio peak)
        awk -v p="$peak" 'BEGIN { exit !(p > 0.2) }' && break
        sleep 0.1
    done
    awk -v p="$peak" 'BEGIN { exit !(p > 0.2) }' || e2e_fail "[$how] the keys 1-9 did not sound (peak $peak)"
    rm -f "$dir/settings.ini"
    case $how in
    SIGTERM)
        kill -TERM "$pid"
        e2e_wait_exit 3
        ;;
    exit)
        e2e_exit_by_options
        ;;
    esac
    [ "$status" -eq 0 ] || e2e_fail "[$how] the program ended with status $status"
    [ -s "$dir/settings.ini" ] || e2e_fail "[$how] settings.ini was not saved"
    echo "[$how] the keys sounded (peak $peak); saved and ended"
    passed=$((passed + 1))
}
run SIGTERM
run exit
echo "$passed passed, 0 failed"
