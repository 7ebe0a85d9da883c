#!/usr/bin/env bash
# Pictures that guard the look. Every window of the program is opened under Xvfb, grabbed
# and compared with its reference picture in tests/e2e/reference/, and its place on the
# screen with reference/places.txt. The main window (a few slots filled), the loading
# dialog, the options menu, the settings dialog, the about box and a message box come
# through the program's own UI; the sound-entry and group-caption dialogs and a
# confirmation, which no command reaches, through the small program show_dialog; the tray
# icon's menu through a notification area (trayer); the standard error box's corner through
# a close that cannot write.
# After an intended change of the look, tools/update-references writes new references.
build=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_need Xvfb xdotool trayer import compare convert identify sox
show_dialog="$build/tests/e2e/show_dialog"
[ -x "$show_dialog" ] || { echo "skipped: $show_dialog is not built"; exit 77; }

refs="$here/reference"
update=${TIRL_UPDATE_REFERENCES:-}
# A pixel counts as changed when its colour is more than `fuzz` percent away; a picture
# passes with at most `budget` changed pixels. Anti-aliasing changes edges by a few levels
# only; a moved, cut or unstyled control changes whole runs of pixels.
fuzz=10
budget=12
failures=()

e2e_setup
shots="$build/e2e-look" # the grabs and their differences stay for a look after a run
rm -rf "$shots" && mkdir -p "$shots"
[ -n "$update" ] && mkdir -p "$refs" && : >"$shots/places.txt"

# grab NAME WINDOW [MASK...]: the window's area of the screen, compared with its reference.
# A mask ("x0,y0 x1,y1" in the window) covers, in both pictures, what moves by design;
# with `corner=WxH` only the window's top left corner is taken (and its place not checked).
grab() {
    local name=$1 id=$2
    shift 2
    xdotool mousemove 1020 4 # off every window: no hover look, no tooltip
    for _ in $(seq 100); do
        [ "$(xdotool getmouselocation 2>/dev/null | cut -d' ' -f1-2)" = "x:1020 y:4" ] && break
        sleep 0.05
    done
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [ -n "${corner:-}" ]; then
        WIDTH=${corner%x*} HEIGHT=${corner#*x}
    fi
    local shot="$shots/$name.png" place="$name $X $Y $WIDTH $HEIGHT"
    # Taken again until three grabs in a row agree, so that a window still being painted
    # (or losing its hover look) on a busy machine is not what gets compared.
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shot"
    local same=0
    for _ in $(seq 100); do
        sleep 0.15
        import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shot.again.png"
        if [ "$(compare -metric AE "$shot" "$shot.again.png" null: 2>&1 || true)" = 0 ]; then
            ((++same < 2)) || break
        else
            same=0
            mv "$shot.again.png" "$shot"
        fi
    done
    rm -f "$shot.again.png"
    if [ -n "$update" ]; then
        cp "$shot" "$refs/$name.png"
        [ -n "${corner:-}" ] || echo "$place" >>"$shots/places.txt"
        echo "updated $name ($place)"
        return 0
    fi
    local ref="$refs/$name.png"
    [ -f "$ref" ] || { failures+=("$name: no reference picture $ref"); return 0; }
    [ -n "${corner:-}" ] || grep -qx "$place" "$refs/places.txt" ||
        failures+=("$name: the window stands at '$place', the reference at '$(grep "^$name " "$refs/places.txt")'")
    local a="$shot" b="$ref"
    if (($#)); then
        local draw=()
        for m in "$@"; do draw+=(-draw "rectangle $m"); done
        a="$shots/$name.masked.png" b="$shots/$name.reference-masked.png"
        convert "$shot" -fill magenta "${draw[@]}" "$a"
        convert "$ref" -fill magenta "${draw[@]}" "$b"
    fi
    if [ "$(identify -format %wx%h "$a")" != "$(identify -format %wx%h "$b")" ]; then
        failures+=("$name: $(identify -format %wx%h "$a") pixels, the reference $(identify -format %wx%h "$b")")
        return 0
    fi
    local n
    n=$(compare -metric AE -fuzz "$fuzz%" "$b" "$a" "$shots/$name.diff.png" 2>&1 >/dev/null || true)
    n=$(awk -v n="$n" 'BEGIN { printf "%d", n }') # AE may come as 1.2e+03
    echo "$name: $n pixels differ"
    ((n <= budget)) || failures+=("$name: $n pixels differ from the reference (at most $budget); see $shots/$name.diff.png")
}

# wait_for WHAT --name|--class REGEX [NOT]: sets $found to a visible window whose name (or
# class) matches, without regard to case, other than NOT. The pop-up menu has no name.
found=""
wait_for() {
    for _ in $(seq 300); do
        found=$(xdotool search --onlyvisible "$2" "$3" 2>/dev/null | grep -vx "${4:-none}" | head -1 || true)
        [ -n "$found" ] && return 0
        sleep 0.1
    done
    echo "visible windows:"
    xdotool search --onlyvisible --name "" 2>/dev/null | while read -r w; do echo "  $w '$(xdotool getwindowname "$w")'"; done
    e2e_fail "the $1 did not appear"
}

# The "Options" button; HEIGHT is the main window's.
options() { xdotool mousemove --window "$win" 45 $((HEIGHT - 24)) click 1; }
frame_close() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + WIDTH - 14)) $((Y + 13)) click 1
}

# Three slots with sounds. The list shows full paths, and the temporary folder's name
# changes from run to run, so the program runs in it and reaches it as /proc/self/cwd.
mkdir -p "$dir/sounds"
sox -n -r 22050 -c 1 "$dir/sounds/kick.wav" synth 0.2 sine 120 vol 0.3
sox -n -r 22050 -c 1 "$dir/sounds/snare.wav" synth 0.2 noise vol 0.2
sox -n -r 22050 -c 1 "$dir/sounds/applause.wav" synth 0.4 pinknoise vol 0.2
{
    printf '[key]\r\n'
    printf '0=Z:\\proc\\self\\cwd\\sounds\\kick.wav\r\n1=Z:\\proc\\self\\cwd\\sounds\\snare.wav\r\n'
    for i in $(seq 2 9); do printf '%d=\r\n' "$i"; done
    printf '10=Z:\\proc\\self\\cwd\\sounds\\applause.wav\r\n'
    for i in $(seq 11 19); do printf '%d=\r\n' "$i"; done
    printf '[volumn]\r\n0=80\r\n1=65\r\n'
    for i in $(seq 2 19); do printf '%d=100\r\n' "$i"; done
} >"$dir/Key.ini"

e2e_display 1024x768
trayer --edge bottom --align right --widthtype pixel --width 64 --heighttype pixel --height 24 \
    --SetDockType false --transparent false >/dev/null 2>&1 &
E2E_EXTRA_PIDS=$!
cd "$dir"
hold="$dir/hold-timers"
touch "$hold"
e2e_start TIRL_TEST_HOLD_TIMERS="$hold"

# The loading dialog moves its bar every tick: its timer is held (a test hook) for the
# picture, and the bar's inside is left out of the comparison (its frame is not).
wait_for "loading dialog" --name '^Loading$'
loading=$found
grab loading "$loading" "22,80 442,91"
rm "$hold"
e2e_wait_window
e2e_wait_loaded
grab main "$win"

eval "$(xdotool getwindowgeometry --shell "$win")"
options
wait_for "options menu" --class '^Tirl$' "$win"
grab menu "$found"
xdotool key s
wait_for "settings dialog" --name '^Settings$'
settings=$found
grab settings "$settings"
frame_close "$settings"

options
wait_for "options menu" --class '^Tirl$' "$win"
xdotool key a
wait_for "about box" --name '^About$'
grab about "$found"
xdotool key Return

# A player interface that is not there: the message comes when the settings are confirmed.
options
wait_for "options menu" --class '^Tirl$' "$win"
xdotool key s
wait_for "settings dialog" --name '^Settings$'
settings=$found
eval "$(xdotool getwindowgeometry --shell "$settings")"
xdotool mousemove $((X + 100)) $((Y + 84)) click --repeat 3 1
xdotool type "missing.tlx"
xdotool key Return
wait_for "message box" --name '^TIRL$' "$win"
grab message "$found"
xdotool key Return
e2e_wait_loaded 2

# Minimised to the tray; the icon's menu, closed with Esc; a double click brings the window
# back, and the loading dialog runs once more.
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove $((X + WIDTH - 37)) $((Y + 13)) click 1
wait_for "tray icon" --class '^Tirl$'
icon=$found
xdotool mousemove --window "$icon" 11 11 click 3
wait_for "tray menu" --class '^Tirl$' "$icon"
grab traymenu "$found"
xdotool key Escape
e2e_wait_hidden "$found"
xdotool mousemove --window "$icon" 11 11 click --repeat 2 --delay 80 1
e2e_wait_loaded 3
# A close that cannot write: "sel.ini" is a folder, so the first file of the close fails and
# the standard error box names it. The folder's name is random, so the box's width is too:
# only its corner (frame, caption, icon) is compared.
rmdir "$dir/sel.ini" 2>/dev/null || true
mkdir "$dir/sel.ini"
eval "$(xdotool getwindowgeometry --shell "$win")"
options
wait_for "options menu" --class '^Tirl$' "$win"
xdotool key e
wait_for "error box" --name '^TIRL$' "$win"
corner=150x80 grab errorbox "$found"
xdotool key Return
e2e_wait_hidden "$found"
rmdir "$dir/sel.ini"

eval "$(xdotool getwindowgeometry --shell "$win")"
options
wait_for "options menu" --class '^Tirl$' "$win"
xdotool key e
e2e_wait_exit 10

# The windows that no command reaches; each is closed by its frame, which answers 2.
for which in item group confirm; do
    env QT_QPA_PLATFORM=xcb "$show_dialog" "$which" >"$dir/answer" 2>"$dir/log" &
    pid=$!
    case $which in
    confirm) name='^Confirm$' ;;
    *) name='^TIRL$' ;;
    esac
    wait_for "$which window" --name "$name"
    grab "$which" "$found"
    frame_close "$found"
    e2e_wait_exit 10
    [ "$status" = 0 ] && [ "$(cat "$dir/answer")" = 2 ] || e2e_fail "$which: ended with $status, answered '$(cat "$dir/answer")'"
done

if [ -n "$update" ]; then
    cp "$shots/places.txt" "$refs/places.txt"
    echo "references written to $refs"
    exit 0
fi
if ((${#failures[@]})); then
    printf 'FAIL: %s\n' "${failures[@]}"
    echo "the grabs are in $shots; after an intended change of the look run tools/update-references"
    exit 1
fi
echo "11 pictures match their references"
