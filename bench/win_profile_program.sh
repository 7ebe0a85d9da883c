#!/usr/bin/env bash
# The whole program with huge ini files, under Xvfb: how long the loading dialog takes, how
# long the close (Options, Exit) takes, and the peak memory, for small files and for all
# three files with SECTIONS extra sections each (default 1,000,000) before the real content.
# The CPU time of the whole run (user + system) is given too: on a busy machine the times
# that a user waits say more about the machine than about the program.
# With FILLER=comments, each file starts with COMMENT_MB megabytes (default 100) of comment
# lines instead of the sections.
# The files are left to settle for SETTLE seconds (default 2.5) before each start, as a user's
# files have: a file changed just before it is read is read again at the close.
#   bench/win_profile_program.sh BUILD_DIR [SECTIONS] [RUNS]
# The figures, before and after the close stopped reading and rewriting unchanged files,
# are in bench/win_profile.cpp.
build=$1
sections=${2:-1000000}
runs=${3:-3}
filler=${FILLER:-sections}
comment_mb=${COMMENT_MB:-100}
settle=${SETTLE:-2.5}
. "$(dirname "$0")/../tests/e2e/lib.sh"
e2e_need Xvfb xdotool /usr/bin/time

now() { date +%s.%N; }

# Filler sections with one key each (or comment lines), then the file's own content.
filler() {
    if [ "$1" -eq 0 ]; then
        return
    elif [ "$filler" = comments ]; then
        awk -v mb="$comment_mb" 'BEGIN { n = mb * 1000000 / 34; for (i = 1; i <= n; i++) printf "; comment line number %010d\r\n", i }'
    else
        awk -v n="$1" 'BEGIN { for (i = 1; i <= n; i++) printf "[s%d]\r\nk=%d\r\n", i, i }'
    fi
}
write_files() {
    local n=$1
    {
        filler "$n"
        printf '[key]\r\n'
        for i in $(seq 0 19); do printf '%d=\r\n' "$i"; done
        printf '[volumn]\r\n'
        for i in $(seq 0 19); do printf '%d=42\r\n' "$i"; done
    } >"$dir/Key.ini"
    {
        filler "$n"
        printf '[window]\r\nx=10\r\ny=10\r\nw=0\r\nh=0\r\n[playback]\r\nsoundswitch=0\r\n'
    } >"$dir/settings.ini"
    {
        filler "$n"
        printf '[group]\r\ncount=2\r\n1=one\r\n2=two\r\n[1]\r\ncount=1\r\n1_info=a.wav\r\n[2]\r\ncount=0\r\n'
    } >"$dir/sel.ini"
}

# One start and close; prints "load close peak_kB cpu_s".
measure() {
    rm -f "$dir/trace" "$dir/peak"
    local t0 t1 t2 t3
    t0=$(now)
    e2e_start /usr/bin/time -f "%M %U %S" -o "$dir/peak"
    for _ in $(seq 12000); do
        grep -q "^var	se_vol_19	" "$dir/trace" 2>/dev/null && break
        sleep 0.01
    done
    t1=$(now)
    e2e_wait_window
    sleep 0.5
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove --window "$win" 45 $((HEIGHT - 24)) click 1
    sleep 0.5
    t2=$(now)
    xdotool key e
    while kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
    t3=$(now)
    wait "$pid" || true
    pid=""
    local peak user system
    read -r peak user system <"$dir/peak"
    echo "$(echo "$t1 - $t0" | bc) $(echo "$t3 - $t2" | bc) $peak $(echo "$user + $system" | bc)"
}

e2e_setup
e2e_display
for what in small huge; do
    if [ "$what" = small ]; then write_files 0; else write_files "$sections"; fi
    bytes=$(cat "$dir/Key.ini" "$dir/settings.ini" "$dir/sel.ini" | wc -c)
    for r in $(seq "$runs"); do
        [ "$what" = huge ] && write_files "$sections"
        sleep "$settle"
        read -r load close peak cpu < <(measure)
        printf '%-5s files %10d bytes: load %6.2f s, close %6.2f s, CPU %6.2f s, peak %7.1f MB (%.1f x the files)\n' \
            "$what" "$bytes" "$load" "$close" "$cpu" "$(echo "$peak / 1024" | bc -l)" "$(echo "$peak * 1024 / $bytes" | bc -l)"
    done
done
