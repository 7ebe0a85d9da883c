# Shared steps of the end-to-end tests: a private copy of the built program in a temporary
# folder, a virtual X display of its own, the program started on it, and waits with a time
# limit. Source it after setting `build`; every script gets its own folder and display, so
# the tests can run in parallel. Every step waits for a condition, never for a fixed time,
# and its limit is generous, so that a busy machine makes a test slow but not red.
#   e2e_need TOOL...        skip (exit 77) when a tool is missing
#   e2e_setup               $dir with the program, its sound engine, its movies and a private config
#   e2e_display [WxH]       starts Xvfb on a free display, exports DISPLAY
#   e2e_start [ENV=VAL...]  starts the program (trace in $dir/trace, log in $dir/log), sets $pid
#   e2e_wait_window         sets $win to the visible main window
#   e2e_wait_loaded [N]     waits until the loading dialog has handed everything over (for
#                           the N-th time) and is gone
#   e2e_wait_exit [SECS]    waits for the program to end, sets $status
#   e2e_fail MESSAGE        prints the message and the program's log, exits 1
#   e2e_tray                starts a notification area (trayer) on the display
#   e2e_wait_shown WIN      waits until the window is shown (e2e_wait_hidden: hidden)
#   e2e_wait_tray_icon      sets $icon to the program's icon in the notification area
#   e2e_wait_new_window     sets $new to a shown window of the program other than $win and $icon
#   e2e_wait_named REGEX    sets $new to a shown window of the program whose title matches
#   e2e_wait_focus WIN      waits until the window has the keyboard focus
#   e2e_wait_trace LINE [N] waits until the trace holds the line (a grep pattern) N times
#   e2e_key_ini FILE SLOT=SOUND:VOLUME...
#                           writes a Key.ini: the slots named, every other one empty at 100
#   e2e_sound_on            switches the sound on (bottom bar) and gives the player the focus
#   e2e_options KEY         Options, then the menu's item with that key
#   e2e_exit_by_options     Options, then Exit; waits for the end
#   e2e_audio STAT [EFFECT...]
#                           a figure of what the disk driver mixed ($dir/out.raw): "peak" or
#                           "length", after the sox effects given
#   e2e_wait_audio_done     waits until the output holds sound that has played to its end
#   e2e_wait_audio_sound    waits until the output holds sound
#   e2e_wait_audio_grows SECS
#                           waits until the player has mixed SECS more of output
set -euo pipefail

dir=""
xvfb=""
pid=""
status=""
win=""
icon=""
new=""
tray_panel=""

e2e_need() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
    done
}

e2e_cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
    [ -n "${E2E_EXTRA_PIDS:-}" ] && kill $E2E_EXTRA_PIDS 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    if [ -n "$dir" ]; then
        [ -n "${TIRL_E2E_KEEP:-}" ] && echo "kept $dir" || rm -rf "$dir"
    fi
}
trap e2e_cleanup EXIT

e2e_fail() {
    echo "FAIL: $*"
    [ -f "$dir/log" ] && sed 's/^/  log: /' "$dir/log" | tail -40
    if [ -n "$xvfb" ]; then
        kill -0 "$xvfb" 2>/dev/null || echo "  the display's server ($DISPLAY) has ended"
        [ -s "$dir/xvfb.log" ] && sed 's/^/  xvfb: /' "$dir/xvfb.log" | tail -20
    fi
    exit 1
}

e2e_setup() {
    dir=$(mktemp -d)
    cp "$build/app/Tirl" "$build/app/tirl-audio.so" "$build/app/log-ok.swf" "$dir/"
    cp -r "$build/app/plug-in" "$dir/"
    export XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/runtime"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
}

e2e_display() {
    local size=${1:-1280x800}
    local fifo="$dir/displayfd"
    mkfifo "$fifo"
    # -noreset: a server that resets when its last client leaves drops connections made meanwhile.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$fifo" >"$dir/xvfb.log" 2>&1 &
    xvfb=$!
    local n
    read -r -t 60 n <"$fifo" || e2e_fail "Xvfb did not start"
    export DISPLAY=":$n"
    for _ in $(seq 300); do xdotool getdisplaygeometry >/dev/null 2>&1 && return 0; sleep 0.1; done
    e2e_fail "display $DISPLAY does not answer: $(cat "$dir/xvfb.log")"
}

e2e_start() {
    env QT_QPA_PLATFORM=xcb TIRL_MOVIE_TRACE="$dir/trace" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
        "$@" "$dir/Tirl" >"$dir/log" 2>&1 &
    pid=$!
}

# Tries the command every tenth of a second, at most $1 times, until it succeeds; fails
# with $2 when the time runs out, and at once when the program has ended.
e2e_poll() {
    local tries=$1 what=$2
    shift 2
    for _ in $(seq "$tries"); do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || e2e_fail "the program ended (waiting: $what)"
        sleep 0.1
    done
    e2e_fail "$what"
}

e2e_main_window_found() {
    win=$(xdotool search --onlyvisible --name '^TIRL$' 2>/dev/null | head -1 || true)
    [ -n "$win" ]
}

e2e_wait_window() {
    win=""
    e2e_poll 600 "the main window did not appear" e2e_main_window_found
}

# The loading dialog's last call is slot 19's volume; then it closes, and the main window
# takes clicks again.
e2e_wait_loaded() {
    local n=${1:-1}
    for _ in $(seq 600); do
        if [ "$(grep -c "^var	se_vol_19	" "$dir/trace" 2>/dev/null || true)" -ge "$n" ]; then
            for _ in $(seq 300); do
                [ -z "$(xdotool search --all --onlyvisible --pid "$pid" --name '^Loading$' 2>/dev/null || true)" ] &&
                    return 0
                sleep 0.1
            done
            e2e_fail "the loading dialog stayed after its last call"
        fi
        kill -0 "$pid" 2>/dev/null || e2e_fail "the program ended"
        sleep 0.1
    done
    e2e_fail "the loading dialog did not finish"
}

e2e_wait_exit() {
    local secs=${1:-10}
    # Given as a calm machine's limit; a busy one gets three times as long.
    for _ in $(seq $((secs * 30))); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        e2e_fail "the program did not end"
    fi
    status=0
    wait "$pid" || status=$?
    pid=""
}

e2e_tray() {
    trayer --edge top --align right --widthtype pixel --width 100 --heighttype pixel --height 32 \
        >"$dir/trayer.log" 2>&1 &
    local tray=$!
    E2E_EXTRA_PIDS="${E2E_EXTRA_PIDS:-} $tray"
    for _ in $(seq 300); do
        tray_panel=$(xdotool search --onlyvisible --name '^panel$' 2>/dev/null | head -1 || true)
        [ -n "$tray_panel" ] && return 0
        kill -0 "$tray" 2>/dev/null || break
        sleep 0.1
    done
    e2e_fail "the notification area did not appear: $(cat "$dir/trayer.log")"
}

# Windows of the program that are shown now.
e2e_shown_windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true; }

e2e_is_shown() { e2e_shown_windows | grep -x "$1" >/dev/null; }

e2e_wait_shown() { e2e_poll 300 "window $1 was not shown" e2e_is_shown "$1"; }

e2e_wait_hidden() {
    for _ in $(seq 300); do
        e2e_shown_windows | grep -x "$1" >/dev/null || return 0
        sleep 0.1
    done
    e2e_fail "window $1 was not hidden"
}

# The icon is the program's window once it is embedded in the notification area.
e2e_wait_tray_icon() {
    icon=""
    local X Y WIDTH HEIGHT SCREEN WINDOW px py pw ph
    eval "$(xdotool getwindowgeometry --shell "$tray_panel")"
    px=$X py=$Y pw=$WIDTH ph=$HEIGHT
    for _ in $(seq 300); do
        for w in $(xdotool search --onlyvisible --classname '^Tirl$' 2>/dev/null | grep -vx "$win" || true); do
            eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null || true)"
            if [ "$X" -ge "$px" ] && [ "$X" -lt $((px + pw)) ] && [ "$Y" -ge "$py" ] && [ "$Y" -lt $((py + ph)) ]; then
                icon=$w
                return 0
            fi
        done
        kill -0 "$pid" 2>/dev/null || e2e_fail "the program ended"
        sleep 0.1
    done
    e2e_fail "no tray icon appeared"
}

e2e_wait_new_window() {
    new=""
    for _ in $(seq 300); do
        new=$(xdotool search --onlyvisible --classname '^Tirl$' 2>/dev/null | grep -vx "$win" |
            grep -vx "${icon:-none}" | head -1 || true)
        [ -n "$new" ] && return 0
        kill -0 "$pid" 2>/dev/null || e2e_fail "the program ended"
        sleep 0.1
    done
    e2e_fail "no new window of the program appeared"
}

e2e_named_found() {
    new=$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$new" ]
}

e2e_wait_named() {
    new=""
    e2e_poll 300 "no window named '$1' appeared" e2e_named_found "$1"
}

e2e_has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$1" ]; }

e2e_wait_focus() { e2e_poll 300 "window $1 did not get the focus" e2e_has_focus "$1"; }

e2e_trace_shows() { [ "$(grep -c -- "$1" "$dir/trace" 2>/dev/null || true)" -ge "$2" ]; }

e2e_wait_trace() { e2e_poll 300 "the trace did not show '$1' ${2:-1} time(s)" e2e_trace_shows "$1" "${2:-1}"; }

e2e_key_ini() {
    local file=$1
    shift
    local -a sound volume
    for i in $(seq 0 19); do sound[i]="" volume[i]=100; done
    for slot in "$@"; do
        local n=${slot%%=*} rest=${slot#*=}
        sound[n]=${rest%:*}
        volume[n]=${rest##*:}
    done
    {
        printf '[key]\r\n'
        for i in $(seq 0 19); do printf '%d=%s\r\n' "$i" "${sound[i]}"; done
        printf '[volumn]\r\n'
        for i in $(seq 0 19); do printf '%d=%s\r\n' "$i" "${volume[i]}"; done
    } >"$file"
}

# The loudspeaker button in the bottom bar, then the player's title strip for the focus.
# The keys that follow go to the focused window after the click, in the order sent.
e2e_sound_on() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove --window "$win" 112 $((HEIGHT - 24)) click 1
    e2e_wait_trace "^var	playerSoundSwitch	on"
    xdotool mousemove --window "$win" 250 60 click 1
    e2e_wait_focus "$win"
}

# The key goes to the menu once it is shown.
e2e_options() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove --window "$win" 45 $((HEIGHT - 24)) click 1
    e2e_wait_new_window
    xdotool key "$1"
}

e2e_exit_by_options() {
    e2e_options e
    e2e_wait_exit 10
}

e2e_audio() {
    local what=$1
    shift
    local field
    case $what in
    peak) field='/Maximum amplitude/ {print $3}' ;;
    length) field='/Length/ {print $3}' ;;
    *) e2e_fail "e2e_audio: no figure '$what'" ;;
    esac
    sox -t f32 -r 48000 -c 2 "$dir/out.raw" -n "$@" stat 2>&1 | awk "$field"
}

# Seconds of output so far: the disk driver writes 48 kHz stereo floats as it plays.
e2e_audio_seconds() {
    local bytes
    bytes=$(stat -c %s "$dir/out.raw" 2>/dev/null || echo 0)
    awk -v b="$bytes" 'BEGIN { printf "%.3f", b / (48000 * 2 * 4) }'
}

# Sound, then a third of a second of silence after its last sample: it has played out.
e2e_wait_audio_done() {
    local total sounding
    for _ in $(seq 300); do
        total=$(e2e_audio_seconds)
        sounding=$(e2e_audio length reverse silence 1 0.005 0.01)
        awk -v t="$total" -v s="${sounding:-0}" 'BEGIN { exit !(s > 0 && t - s > 0.33) }' && return 0
        kill -0 "$pid" 2>/dev/null || e2e_fail "the program ended"
        sleep 0.1
    done
    e2e_fail "the sound did not play to its end ($(e2e_audio_seconds) s of output)"
}

e2e_wait_audio_sound() {
    for _ in $(seq 300); do
        awk -v p="$(e2e_audio peak)" 'BEGIN { exit !(p > 0.01) }' && return 0
        kill -0 "$pid" 2>/dev/null || e2e_fail "the program ended"
        sleep 0.1
    done
    e2e_fail "nothing sounded ($(e2e_audio_seconds) s of output)"
}

e2e_wait_audio_grows() {
    local from
    from=$(e2e_audio_seconds)
    for _ in $(seq 600); do
        awk -v a="$(e2e_audio_seconds)" -v f="$from" -v d="$1" 'BEGIN { exit !(a - f >= d) }' && return 0
        kill -0 "$pid" 2>/dev/null || e2e_fail "the program ended"
        sleep 0.05
    done
    e2e_fail "the player did not mix $1 s more output (it has $(e2e_audio_seconds) s)"
}
