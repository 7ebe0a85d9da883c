#!/usr/bin/env bash
# End to end: the signals that end a desktop session (a logout or shutdown sends SIGTERM, a
# closed terminal SIGHUP, Ctrl+C SIGINT) save the three files as a close does, changes
# included, and the program ends with status 0; one file that cannot be written keeps none
# of the others from being written and is reported on standard error; a signal while the
# loading dialog runs ends the program the same way, and one while the start-up message
# shows (before the main window, so before any change) ends it at once.
build=$1
. "$(dirname "$0")/lib.sh"
e2e_need Xvfb xdotool
e2e_setup
e2e_display
failed=0
passed=0

fail_case() {
    echo "FAIL [$1]: $2"
    sed 's/^/  log: /' "$dir/log" | tail -20
    failed=$((failed + 1))
}

# name, signal, file that cannot be written (or -), when the signal comes (loaded|loading)
cases=(
    "SIGTERM after a change|TERM|-|loaded"
    "SIGHUP after a change|HUP|-|loaded"
    "SIGINT after a change|INT|-|loaded"
    "SIGTERM with settings.ini unwritable|TERM|settings.ini|loaded"
    "SIGTERM with sel.ini unwritable|TERM|sel.ini|loaded"
    "SIGTERM while the loading dialog runs|TERM|-|loading"
    "SIGTERM while the start-up message shows|TERM|-|message"
)
for c in "${cases[@]}"; do
    IFS='|' read -r name sig blocked when <<<"$c"
    rm -rf "$dir/sel.ini" "$dir/settings.ini" "$dir/Key.ini" "$dir/trace"
    [ "$blocked" != - ] && mkdir "$dir/$blocked"
    # Without the player movie the start shows its message before the main window.
    if [ "$when" = message ]; then mv "$dir/plug-in" "$dir/plug-in.away"; else
        [ -d "$dir/plug-in.away" ] && mv "$dir/plug-in.away" "$dir/plug-in"; fi
    # A program started in the background of a script ignores SIGINT; job control spares it.
    set -m
    e2e_start
    set +m
    e2e_wait_window
    if [ "$when" = loaded ]; then
        e2e_wait_loaded
        # The change: the key-panel toggle narrows the window and hides the panel.
        eval "$(xdotool getwindowgeometry --shell "$win")"
        xdotool mousemove --window "$win" 481 $((HEIGHT - 24)) click 1
        for _ in $(seq 50); do
            eval "$(xdotool getwindowgeometry --shell "$win")"
            [ "$WIDTH" -eq 506 ] && break
            sleep 0.1
        done
        [ "$WIDTH" -eq 506 ] || { fail_case "$name" "the key-panel toggle did not narrow the window"; }
    elif [ "$when" = loading ]; then
        e2e_wait_trace "^call	Play	"
    fi
    kill -s "$sig" "$pid"
    e2e_wait_exit 10
    ok=1
    [ "$status" -eq 0 ] || { fail_case "$name" "ended with status $status"; ok=0; }
    for f in sel.ini settings.ini Key.ini; do
        if [ "$when" = message ]; then
            # Nothing the user could have changed yet: the program just ends.
            [ -e "$dir/$f" ] && { fail_case "$name" "$f written"; ok=0; }
        elif [ "$f" = "$blocked" ]; then
            [ -d "$dir/$f" ] || { fail_case "$name" "$f was replaced"; ok=0; }
            grep -q "Unable to write to .*$f" "$dir/log" ||
                { fail_case "$name" "standard error does not report $f"; ok=0; }
        else
            [ -f "$dir/$f" ] || { fail_case "$name" "$f not written"; ok=0; }
        fi
    done
    if [ "$when" = loaded ] && [ "$blocked" != settings.ini ]; then
        grep -qa "keypanel=0" "$dir/settings.ini" || { fail_case "$name" "the change was not saved"; ok=0; }
    fi
    [ "$blocked" != - ] && rmdir "$dir/$blocked"
    [ "$ok" -eq 1 ] && passed=$((passed + 1))
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
