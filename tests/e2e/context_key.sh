#!/usr/bin/env bash
# End to end with the built program: with the key list focused, Shift+F10 opens the list's
# pop-up menu, as the Menu key does (both are the keyboard's context-menu request), and
# the menu works from the keyboard: "Set it loop(&L)" sets the loop flag of the row.
build=$1
. "$(dirname "$0")/lib.sh"
e2e_need Xvfb xdotool
e2e_setup
e2e_display
e2e_start
e2e_wait_window
e2e_wait_loaded
passed=0

# key | row clicked (rows are 26 pixels high, "Key 0" at 78 in the window)
for c in "shift+F10|2" "Menu|4" "shift+F10|7"; do
    IFS='|' read -r key row <<<"$c"
    echo "case: $key on row $row"
    xdotool mousemove --window "$win" 600 $((78 + 26 * row)) click 1
    xdotool key "$key"
    e2e_wait_new_window
    xdotool key l
    e2e_wait_trace "^var	loopFlag_$row	true$"
    e2e_wait_hidden "$new"
    passed=$((passed + 1))
done
e2e_exit_by_options
echo "$passed passed, 0 failed"
