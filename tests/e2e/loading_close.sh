#!/usr/bin/env bash
# End to end: Alt+F4 while the loading dialog runs does not cut the hand-over short. The
# dialog stays until its twentieth tick; every slot with a file reaches the movie, then all
# twenty volumes; then the program goes on as usual. The program's timers are held (a test
# hook) until the dialog has the focus and has taken the key, so the key lands before the
# first tick however slow the machine is.
build=$1
. "$(dirname "$0")/lib.sh"
e2e_need Xvfb xdotool xprop
e2e_setup
for slot in 0 9 19; do printf 'RIFF' >"$dir/s$slot.wav"; done
{
    printf '[key]\r\n0=s0.wav\r\n9=s9.wav\r\n19=s19.wav\r\n'
    printf '[volumn]\r\n'
    for i in $(seq 0 19); do printf '%d=%d\r\n' "$i" $((i + 50)); done
} >"$dir/Key.ini"
hold="$dir/hold-timers"
touch "$hold"
e2e_display
e2e_start TIRL_TEST_HOLD_TIMERS="$hold"
e2e_wait_window
e2e_wait_named '^Loading$'
loading=$new
# The key goes to the focused window: wait until that is the dialog.
e2e_wait_focus "$loading"
grep -q "^var	currentIndex	" "$dir/trace" && e2e_fail "the dialog ticked while its timer was held"

# Qt stamps the window with a key's time when it takes the key.
user_time() { xprop -id "$loading" _NET_WM_USER_TIME 2>/dev/null || true; }
before=$(user_time)
xdotool key alt+F4
for _ in $(seq 300); do
    [ "$(user_time)" != "$before" ] && break
    sleep 0.1
done
[ "$(user_time)" != "$before" ] || e2e_fail "the loading dialog did not take the key"
rm "$hold"

# The dialog stays shown until its last call.
for _ in $(seq 600); do
    grep -q "^var	se_vol_19	" "$dir/trace" && break
    if ! e2e_shown_windows | grep -x "$loading" >/dev/null; then
        grep -q "^var	se_vol_19	" "$dir/trace" || e2e_fail "Alt+F4 closed the loading dialog"
    fi
    kill -0 "$pid" 2>/dev/null || e2e_fail "the program ended"
    sleep 0.1
done
e2e_wait_loaded

for slot in 0 9 19; do
    grep -q "^var	currentIndex	$slot$" "$dir/trace" || e2e_fail "slot $slot never reached the movie"
done
# The dialog's last calls: the twenty volumes in slot order.
expected=$(for i in $(seq 0 19); do printf 'var\tse_vol_%d\t%d\n' "$i" $((i + 50)); done)
[ "$(tail -n 20 "$dir/trace")" = "$expected" ] || e2e_fail "the trace does not end with the twenty volumes"
kill -0 "$pid" 2>/dev/null || e2e_fail "the program ended"
kill -TERM "$pid"
e2e_wait_exit 10
echo "1 passed, 0 failed"
