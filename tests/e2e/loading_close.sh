#!/usr/bin/env bash
# End to end: Alt+F4 while the loading dialog runs does not cut the hand-over short. The
# dialog stays until its twentieth tick; every slot with a file reaches the movie, then all
# twenty volumes; then the program goes on as usual.
build=$1
. "$(dirname "$0")/lib.sh"
e2e_need Xvfb xdotool
e2e_setup
for slot in 0 9 19; do printf 'RIFF' >"$dir/s$slot.wav"; done
{
    printf '[key]\r\n0=s0.wav\r\n9=s9.wav\r\n19=s19.wav\r\n'
    printf '[volumn]\r\n'
    for i in $(seq 0 19); do printf '%d=%d\r\n' "$i" $((i + 50)); done
} >"$dir/Key.ini"
e2e_display
e2e_start
e2e_wait_window

loading=""
for _ in $(seq 100); do
    loading=$(xdotool search --onlyvisible --name '^Loading$' 2>/dev/null | head -1 || true)
    [ -n "$loading" ] && break
    sleep 0.05
done
[ -n "$loading" ] || e2e_fail "the loading dialog did not appear"
# The key goes to the focused window: wait until that is the dialog.
for _ in $(seq 40); do
    [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$loading" ] && break
    sleep 0.025
done
[ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$loading" ] || e2e_fail "the loading dialog has no focus"
grep -q "^var	currentIndex	9$" "$dir/trace" && e2e_fail "the dialog was half done before the key press"
xdotool key alt+F4
sleep 0.3
e2e_shown_windows | grep -x "$loading" >/dev/null || e2e_fail "Alt+F4 closed the loading dialog"
e2e_wait_loaded

for slot in 0 9 19; do
    grep -q "^var	currentIndex	$slot$" "$dir/trace" || e2e_fail "slot $slot never reached the movie"
done
# The dialog's last calls: the twenty volumes in slot order.
expected=$(for i in $(seq 0 19); do printf 'var\tse_vol_%d\t%d\n' "$i" $((i + 50)); done)
[ "$(tail -n 20 "$dir/trace")" = "$expected" ] || e2e_fail "the trace does not end with the twenty volumes"
e2e_wait_hidden "$loading"
kill -0 "$pid" 2>/dev/null || e2e_fail "the program ended"
kill -TERM "$pid"
e2e_wait_exit 10
echo "1 passed, 0 failed"
