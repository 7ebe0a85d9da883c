#!/usr/bin/env bash
# End to end under a session manager (XSMP, tests/support/xsmp_manager): a checkpoint
# (save type Both or Global) saves the three files, changes included, and the program goes
# on running with its window as it was; a logout's save does the same, and when the logout
# is cancelled the program goes on; the order to end after a logout's save ends it with
# status 0.
build=$1
. "$(dirname "$0")/lib.sh"
e2e_need Xvfb xdotool
manager="$build/tests/e2e/xsmp_manager"
[ -x "$manager" ] || { echo "skipped: $manager is not built (libsm-dev missing)"; exit 77; }
e2e_setup
e2e_display

mkfifo "$dir/sm.control"
: >"$dir/sm.events"
"$manager" "$dir/sm.control" "$dir/sm.events" >"$dir/sm.address" 2>"$dir/sm.log" &
E2E_EXTRA_PIDS="${E2E_EXTRA_PIDS:-} $!"
for _ in $(seq 100); do [ -s "$dir/sm.address" ] && break; sleep 0.1; done
[ -s "$dir/sm.address" ] || e2e_fail "the session manager did not start: $(cat "$dir/sm.log")"
export SESSION_MANAGER
SESSION_MANAGER=$(cat "$dir/sm.address")
exec 4>"$dir/sm.control"

# Waits until the manager has seen the event N times in all.
wait_event() {
    for _ in $(seq 150); do
        [ "$(grep -cx -- "$1" "$dir/sm.events" || true)" -ge "$2" ] && return 0
        sleep 0.1
    done
    e2e_fail "the session manager did not see '$1' $2 time(s): $(tr '\n' ' ' <"$dir/sm.events")"
}
files_gone() { rm -f "$dir/sel.ini" "$dir/settings.ini" "$dir/Key.ini"; }
saved_with_keypanel() {
    for f in sel.ini settings.ini Key.ini; do
        [ -f "$dir/$f" ] || e2e_fail "$1: $f not written"
    done
    grep -qa "keypanel=$2" "$dir/settings.ini" || e2e_fail "$1: the key panel's state was not saved"
}
still_running() {
    kill -0 "$pid" 2>/dev/null || e2e_fail "$1: the program ended"
    xdotool search --onlyvisible --name '^TIRL$' | grep -qx "$win" || e2e_fail "$1: the window is gone"
}
toggle_to() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove --window "$win" 481 $((HEIGHT - 24)) click 1
    for _ in $(seq 50); do
        eval "$(xdotool getwindowgeometry --shell "$win")"
        [ "$WIDTH" -eq "$1" ] && return 0
        sleep 0.1
    done
    e2e_fail "the key-panel toggle did not give width $1"
}

e2e_start
e2e_wait_window
wait_event registered 1
e2e_wait_loaded

echo "case: checkpoint, save type Both"
toggle_to 506
files_gone
echo "save both 0 any" >&4
wait_event "save-done 1" 1
wait_event save-complete 1
saved_with_keypanel "Both" 0
still_running "Both"
# The window takes input as before: the toggle still works.
toggle_to 856

echo "case: checkpoint, save type Global"
files_gone
echo "save global 0 any" >&4
wait_event "save-done 1" 2
saved_with_keypanel "Global" 1
still_running "Global"

echo "case: a logout's save, then the logout is cancelled"
toggle_to 506
files_gone
echo "save both 1 any" >&4
wait_event "save-done 1" 3
saved_with_keypanel "logout" 0
echo "cancel" >&4
toggle_to 856 # input is taken again after the cancel
still_running "cancelled logout"
files_gone
echo "save both 0 any" >&4
wait_event "save-done 1" 4
saved_with_keypanel "checkpoint after the cancel" 1

echo "case: a logout's save, then the order to end"
toggle_to 506
files_gone
echo "save both 1 any" >&4
wait_event "save-done 1" 5
saved_with_keypanel "logout" 0
echo "die" >&4
e2e_wait_exit 10
[ "$status" -eq 0 ] || e2e_fail "the end of the session gave status $status"
saved_with_keypanel "end" 0
echo "4 passed, 0 failed"
