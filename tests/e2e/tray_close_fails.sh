#!/usr/bin/env bash
# End to end: Close from the tray icon's menu while the program folder takes no files. The
# close is abandoned with the error box, the window is back and the program goes on; once
# the folder can be written again, Exit writes the three files and ends with status 0.
build=$1
. "$(dirname "$0")/lib.sh"
e2e_need Xvfb xdotool trayer
e2e_setup
e2e_display
e2e_tray
e2e_start
e2e_wait_window
e2e_wait_loaded
eval "$(xdotool getwindowgeometry --shell "$win")"

# A read-only folder; root writes there all the same, so a folder stands where sel.ini goes.
chmod a-w "$dir"
blocker=""
if [ -w "$dir" ]; then
    chmod u+w "$dir"
    blocker="$dir/sel.ini"
    mkdir "$blocker"
    chmod a-w "$dir"
fi

xdotool mousemove --window "$win" $((WIDTH - 40)) 17 click 1
e2e_wait_hidden "$win"
e2e_wait_tray_icon
xdotool mousemove --window "$icon" 10 10 click 3
e2e_wait_new_window
xdotool mousemove --window "$new" 30 30 click 1

# The error box over the restored window; Enter answers it.
e2e_wait_shown "$win"
e2e_wait_new_window
box=$new
[ "$(xdotool getwindowname "$box")" = "TIRL" ] || e2e_fail "expected the error box, got '$(xdotool getwindowname "$box")'"
xdotool key Return
e2e_wait_hidden "$box"
kill -0 "$pid" 2>/dev/null || e2e_fail "the program ended after the failed close"
for f in sel.ini settings.ini Key.ini; do
    [ -f "$dir/$f" ] && e2e_fail "the failed close wrote $f"
done

# The focus goes back to the window (a window manager's job, done here by hand); the menu
# emptied the focus record, so the loading dialog runs again; then the window takes input.
xdotool windowfocus "$win"
e2e_wait_loaded 2
xdotool mousemove --window "$win" 112 $((HEIGHT - 24)) click 1
e2e_wait_trace "^var	playerSoundSwitch	on"

chmod u+w "$dir"
[ -n "$blocker" ] && rmdir "$blocker"
e2e_exit_by_options
[ "$status" -eq 0 ] || e2e_fail "Exit ended with status $status"
for f in sel.ini settings.ini Key.ini; do
    [ -f "$dir/$f" ] || e2e_fail "Exit did not write $f"
done
echo "1 passed, 0 failed"
