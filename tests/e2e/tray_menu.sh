#!/usr/bin/env bash
# End to end with a real notification area: the frame's minimise-to-tray button hides the
# window; the icon's menu (right click) restores it, which runs the loading dialog again
# since the menu took the focus record; a double click restores it without that; the menu's
# Close ends the program like Exit: the three files written, exit status 0.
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

hide_to_tray() {
    xdotool mousemove --window "$win" $((WIDTH - 40)) 17 click 1
    e2e_wait_hidden "$win"
    e2e_wait_tray_icon
}

# Right click on the icon, then a click on the menu's row: 0 Restore, 1 Close.
tray_menu() {
    xdotool mousemove --window "$icon" 10 10 click 3
    e2e_wait_new_window
    xdotool mousemove --window "$new" 30 $((10 + 20 * $1)) click 1
}

sound_button() { xdotool mousemove --window "$win" 112 $((HEIGHT - 24)) click 1; }

hide_to_tray
tray_menu 0
e2e_wait_shown "$win"
e2e_wait_loaded 2
# The program goes on: the window takes a click again.
sound_button
e2e_wait_trace "^var	playerSoundSwitch	on"

hide_to_tray
xdotool mousemove --window "$icon" 10 10 click --repeat 2 --delay 80 1
e2e_wait_shown "$win"
sound_button
e2e_wait_trace "^var	playerSoundSwitch	off"
loads=$(grep -c "^var	se_vol_19	" "$dir/trace")
[ "$loads" -eq 2 ] || e2e_fail "a double click on the icon ran the loading dialog again ($loads showings)"

hide_to_tray
tray_menu 1
e2e_wait_exit 10
[ "$status" -eq 0 ] || e2e_fail "Close from the tray menu ended with status $status"
for f in sel.ini settings.ini Key.ini; do
    [ -f "$dir/$f" ] || e2e_fail "Close from the tray menu did not write $f"
done
echo "1 passed, 0 failed"
