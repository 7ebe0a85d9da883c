#!/usr/bin/env bash
# End to end: Key.ini saved as UTF-16 LE with its byte-order mark, every volume 42 and no
# [key] section; settings.ini as UTF-16 BE. The loading dialog hands the volumes 42 to the
# movie; after the close both files are still UTF-16 in their own byte order, with their
# mark, their comment and what the close wrote.
build=$1
. "$(dirname "$0")/lib.sh"
e2e_need Xvfb xdotool iconv od
e2e_setup

{
    printf '; Größe \xf0\x9f\x94\x8a\r\n[volumn]\r\n'
    for i in $(seq 0 19); do printf '%d=42\r\n' "$i"; done
} | iconv -f UTF-8 -t UTF-16LE >"$dir/Key.body"
{ printf '\xff\xfe'; cat "$dir/Key.body"; } >"$dir/Key.ini"
{ printf '\xfe\xff'; printf '; mine\r\n[window]\r\nx=10\r\ny=10\r\n' | iconv -f UTF-8 -t UTF-16BE; } >"$dir/settings.ini"

e2e_display
e2e_start
e2e_wait_window
e2e_wait_loaded
for i in $(seq 0 19); do
    grep -q "^var	se_vol_$i	42$" "$dir/trace" || e2e_fail "slot $i's volume 42 did not reach the movie"
done
e2e_exit_by_options
[ "$status" -eq 0 ] || e2e_fail "the program ended with $status"

# The first two bytes, then the rest as text; iconv fails on anything that is no UTF-16.
mark() { od -An -tx1 -N2 "$1" | tr -d ' \n'; }
decoded() { tail -c +3 "$1" | iconv -f "$2" -t UTF-8; }
[ "$(mark "$dir/Key.ini")" = fffe ] || e2e_fail "Key.ini lost its UTF-16 LE mark: $(mark "$dir/Key.ini")"
key=$(decoded "$dir/Key.ini" UTF-16LE) || e2e_fail "Key.ini no longer decodes as UTF-16 LE"
grep -q $'^; Größe \xf0\x9f\x94\x8a\r$' <<<"$key" || e2e_fail "Key.ini's comment changed: $key"
grep -q $'^\\[key\\]\r$' <<<"$key" || e2e_fail "the close did not write the key section: $key"
for i in $(seq 0 19); do
    grep -q $'^'"$i"$'=42\r$' <<<"$key" || e2e_fail "slot $i's volume is not 42 in Key.ini: $key"
done
[ "$(grep -c '^\[' <<<"$key")" -eq 2 ] || e2e_fail "Key.ini should hold two sections: $key"

[ "$(mark "$dir/settings.ini")" = feff ] || e2e_fail "settings.ini lost its UTF-16 BE mark"
settings=$(decoded "$dir/settings.ini" UTF-16BE) || e2e_fail "settings.ini no longer decodes as UTF-16 BE"
grep -q $'^; mine\r$' <<<"$settings" || e2e_fail "settings.ini's comment changed: $settings"
grep -q $'^\\[playback\\]\r$' <<<"$settings" || e2e_fail "the close did not write settings.ini: $settings"
[ "$(grep -c '^\[window\]' <<<"$settings")" -eq 1 ] || e2e_fail "settings.ini has its window section twice"
echo "1 passed, 0 failed"
