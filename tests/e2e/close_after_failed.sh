#!/usr/bin/env bash
# End to end on a bare X server (no window manager, so Alt+F4 is the program's own): a
# close by Alt+F4 that cannot write sel.ini (a folder of that name) shows the error box and
# leaves the program running; once the box is answered and the obstacle is gone, every way
# of closing works again and writes all three files: Alt+F4, the frame's close button,
# Options > Exit. The box is answered by its OK button or by Enter with the mouse away
# from the main window, so that nothing but the program gives the main window the
# keyboard back.
build=$1
. "$(dirname "$0")/lib.sh"
e2e_need Xvfb xdotool
e2e_setup
e2e_display
passed=0

# the second close | how the box is answered
cases=("alt+F4|Return" "alt+F4|click" "button|Return" "options|Return" "alt+F4|space")
for c in "${cases[@]}"; do
    IFS='|' read -r second answer <<<"$c"
    echo "case: $second after a box answered by $answer"
    rm -rf "$dir/sel.ini" "$dir/settings.ini" "$dir/Key.ini" "$dir/trace"
    mkdir "$dir/sel.ini"
    e2e_start
    e2e_wait_window
    e2e_wait_loaded
    xdotool key alt+F4
    e2e_wait_new_window
    box=$new
    if [ "$answer" = click ]; then
        eval "$(xdotool getwindowgeometry --shell "$box")"
        xdotool mousemove --window "$box" $((WIDTH / 2)) $((HEIGHT - 22)) click 1
    else
        xdotool mousemove 5 5
        xdotool key "$answer"
    fi
    e2e_wait_hidden "$box"
    kill -0 "$pid" 2>/dev/null || e2e_fail "$c: the failed close ended the program"
    [ -e "$dir/settings.ini" ] && e2e_fail "$c: the failed close wrote settings.ini"
    rmdir "$dir/sel.ini"
    case $second in
    alt+F4)
        xdotool key alt+F4
        e2e_wait_exit 10
        ;;
    button)
        eval "$(xdotool getwindowgeometry --shell "$win")"
        xdotool mousemove --window "$win" $((WIDTH - 16)) 17 click 1
        e2e_wait_exit 10
        ;;
    options) e2e_exit_by_options ;;
    esac
    [ "$status" -eq 0 ] || e2e_fail "$c: exit status $status"
    for f in sel.ini settings.ini Key.ini; do
        [ -f "$dir/$f" ] || e2e_fail "$c: the second close did not write $f"
    done
    passed=$((passed + 1))
done
echo "$passed passed, 0 failed"
