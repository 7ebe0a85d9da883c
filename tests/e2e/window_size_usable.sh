#!/usr/bin/env bash
# End to end with the built program: a stored window size too small to show the bottom bar
# (Options, the sound switch, the key-panel toggle) opens at the layout's own size for the
# stored key-panel state, so the bar can be used: its key-panel toggle works and its
# Options menu ends the program, which then writes the usable size.
build=$1
. "$(dirname "$0")/lib.sh"
e2e_need Xvfb xdotool
e2e_setup
e2e_display 1280x800

# stored values | width and height shown | width after the toggle
cases=(
    "w=-5 h=-5|856x595|506"
    "w=-5 h=-5 keypanel=0|506x595|856"
    "w=300 keypanel=0|506x595|856"
    "h=60|856x595|506"
)
value() { tr -d '\r' <"$dir/settings.ini" | sed -n "s/^$1=//p" | head -1; }
passed=0

for c in "${cases[@]}"; do
    IFS='|' read -r stored shown toggled <<<"$c"
    echo "case: $stored"
    { printf '[window]\r\nx=50\r\ny=60\r\n'; for kv in $stored; do printf '%s\r\n' "$kv"; done; } >"$dir/settings.ini"
    rm -f "$dir/trace"
    e2e_start
    e2e_wait_window
    e2e_wait_loaded
    eval "$(xdotool getwindowgeometry --shell "$win")"
    [ "${WIDTH}x$HEIGHT" = "$shown" ] || e2e_fail "$stored: shown ${WIDTH}x$HEIGHT, not $shown"
    # The key-panel toggle at the bar's right end.
    xdotool mousemove --window "$win" 481 $((HEIGHT - 24)) click 1
    for _ in $(seq 50); do
        eval "$(xdotool getwindowgeometry --shell "$win")"
        [ "$WIDTH" -eq "$toggled" ] && break
        sleep 0.1
    done
    [ "$WIDTH" -eq "$toggled" ] || e2e_fail "$stored: the toggle gave width $WIDTH, not $toggled"
    e2e_exit_by_options
    [ "$status" -eq 0 ] || e2e_fail "$stored: exit status $status"
    [ "$(value w)x$(value h)" = "${toggled}x${shown#*x}" ] ||
        e2e_fail "$stored: the close wrote w=$(value w) h=$(value h)"
    passed=$((passed + 1))
done
echo "$passed passed, 0 failed"
