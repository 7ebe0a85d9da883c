#!/usr/bin/env bash
# End to end with the built program: a settings.ini whose window place or size cannot be
# shown (a negative size, one larger than the screen, a place far off it, values near
# 2^31) still gives a mapped window on the screen; the loading dialog runs, the frame's
# close button ends the program, and the close writes a place and size that fit the screen.
build=$1
. "$(dirname "$0")/lib.sh"
e2e_need Xvfb xdotool
e2e_setup
e2e_display 1280x800
read -r screen_w screen_h < <(xdotool getdisplaygeometry)

cases=(
    "w=-5 h=-5"
    "w=100000 h=100000"
    "x=40000"
    "x=2147483600 y=2147483600 w=2147483600 h=2147483600"
    "x=-2147483648 y=-2147483648"
)
value() { tr -d '\r' <"$dir/settings.ini" | sed -n "s/^$1=//p" | head -1; }

for c in "${cases[@]}"; do
    echo "case: $c"
    { printf '[window]\r\n'; for kv in $c; do printf '%s\r\n' "$kv"; done; } >"$dir/settings.ini"
    rm -f "$dir/trace"
    e2e_start
    e2e_wait_window
    e2e_wait_loaded
    eval "$(xdotool getwindowgeometry --shell "$win")"
    echo "  shown at $X,$Y size ${WIDTH}x$HEIGHT"
    ((WIDTH >= 100 && HEIGHT >= 30 && WIDTH <= screen_w && HEIGHT <= screen_h)) || e2e_fail "$c: size ${WIDTH}x$HEIGHT"
    ((X >= 0 && Y >= 0 && X + WIDTH <= screen_w && Y + HEIGHT <= screen_h)) || e2e_fail "$c: place $X,$Y"
    # The frame's close button, the last one in the title bar.
    xdotool mousemove --window "$win" $((WIDTH - 16)) 17 click 1
    e2e_wait_exit 10
    [ "$status" -eq 0 ] || e2e_fail "$c: exit status $status"
    x=$(value x) y=$(value y) w=$(value w) h=$(value h)
    echo "  written x=$x y=$y w=$w h=$h"
    [ "$x,$y,$w,$h" = "$X,$Y,$WIDTH,$HEIGHT" ] || e2e_fail "$c: the close wrote another place or size"
done
echo "${#cases[@]} passed, 0 failed"
