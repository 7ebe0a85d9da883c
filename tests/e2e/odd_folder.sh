#!/usr/bin/env bash
# End to end from a program folder whose name holds a backslash, "%", "$", quotes and
# blanks: a Latin-1 sound name in Key.ini reaches the player and sounds; the close writes
# only into that folder (settings.ini keeps its byte-order mark and its one [window],
# Key.ini comes back unchanged, no temporary stays); and the autostart entry it writes
# passes desktop-file-validate and starts the program again through GLib's launcher.
build=$1
. "$(dirname "$0")/lib.sh"
e2e_need Xvfb xdotool sox desktop-file-validate gio
e2e_setup
export LC_ALL=C
odd="$dir/a\\b 100% \$HOME \"q\" it's"
mkdir "$odd" "$dir/ref"
mv "$dir/Tirl" "$dir/tirl-audio.so" "$dir/log-ok.swf" "$dir/plug-in" "$odd/"
# Started through a link, the program still finds itself in its real folder.
ln -s "$odd/Tirl" "$dir/Tirl"
latin1=$(printf 'caf\351.wav')
sox -n -r 44100 -c 1 "$odd/$latin1" synth 0.6 sine 440 vol 0.5

e2e_key_ini "$odd/Key.ini" "0=$latin1:50"
cp "$odd/Key.ini" "$dir/ref/Key.ini"
printf '\357\273\277[window]\r\nx=30\r\ny=20\r\n[startup]\r\nautorun=1\r\n' >"$odd/settings.ini"

e2e_display
SDL_AUDIODRIVER=disk e2e_start SDL_DISKAUDIOFILE="$dir/out.raw"
e2e_wait_window
e2e_wait_loaded
# The trace doubles backslashes; the name's byte E9 arrives as it is on disk.
grep -qF "it's\\\\$latin1" "$dir/trace" || e2e_fail "the sound's name did not reach the player unchanged"

e2e_sound_on
xdotool key 0
e2e_wait_audio_done
e2e_exit_by_options
[ "$status" -eq 0 ] || e2e_fail "the program ended with $status"

peak=$(e2e_audio peak)
echo "peak $peak (tone 0.5 at volume 50)"
awk -v p="$peak" 'BEGIN { exit !(p > 0.2 && p < 0.3) }' || e2e_fail "the Latin-1 named sound did not sound"

cmp "$odd/Key.ini" "$dir/ref/Key.ini" || e2e_fail "Key.ini changed"
[ "$(head -c 3 "$odd/settings.ini" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
    e2e_fail "settings.ini lost its byte-order mark"
[ "$(grep -c '\[window\]' "$odd/settings.ini")" -eq 1 ] || e2e_fail "settings.ini has a second [window]"
grep -q '^autorun=1' "$odd/settings.ini" || e2e_fail "settings.ini lost autorun"
grep -q '^keypanel=' "$odd/settings.ini" || e2e_fail "the close did not store the window"
files=$(cd "$odd" && ls -A | sort | tr '\n' '/')
[ "$files" = "Key.ini/Tirl/$latin1/log-ok.swf/plug-in/sel.ini/settings.ini/tirl-audio.so/" ] ||
    e2e_fail "the program folder holds: $files"
[ ! -e "$dir/a" ] || e2e_fail "the program wrote into a folder named after part of its own"

entry="$XDG_CONFIG_HOME/autostart/quarn.desktop"
[ -f "$entry" ] || e2e_fail "no autostart entry"
sed 's/^/  entry: /' "$entry"
check=$(desktop-file-validate "$entry" 2>&1) || e2e_fail "desktop-file-validate: $check"
[ -z "$check" ] || e2e_fail "desktop-file-validate: $check"

# The desktop starts the entry: the program comes up from the same folder.
TIRL_MOVIE_TRACE="$dir/trace2" SDL_AUDIODRIVER=dummy gio launch "$entry" >"$dir/gio.log" 2>&1 ||
    e2e_fail "gio launch: $(cat "$dir/gio.log")"
again=""
for _ in $(seq 600); do
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/exe" 2>/dev/null)" = "$odd/Tirl" ] && again=${p#/proc/}
    done
    [ -n "$again" ] && break
    sleep 0.1
done
[ -n "$again" ] || e2e_fail "gio launch did not start the program"
E2E_EXTRA_PIDS=$again
for _ in $(seq 600); do
    grep -q "^var	se_vol_19	" "$dir/trace2" 2>/dev/null && break
    sleep 0.1
done
grep -q "^set	Movie	.*log-ok.swf" "$dir/trace2" || e2e_fail "the started program did not load its movie"
kill -TERM "$again"
for _ in $(seq 300); do kill -0 "$again" 2>/dev/null || break; sleep 0.1; done
kill -0 "$again" 2>/dev/null && e2e_fail "the started program did not end"
E2E_EXTRA_PIDS=""
echo "1 passed, 0 failed"
