#!/usr/bin/env bash
# End to end with the built program: the close keeps the autostart entry the user's. With
# "Run on Windows startup" on, the rewrite keeps what a desktop's startup tool put into
# quarn.desktop (Hidden, X-GNOME-Autostart-enabled, keys of its own) and names the program
# TIRL; with it off, an entry that overrides a same-named system entry is left (or made)
# hiding it, and only an entry that overrides nothing is deleted.
build=$1
. "$(dirname "$0")/lib.sh"
e2e_need Xvfb xdotool
e2e_setup
e2e_display
export XDG_CONFIG_DIRS="$dir/system"
user_entry="$XDG_CONFIG_HOME/autostart/quarn.desktop"
system_entry="$XDG_CONFIG_DIRS/autostart/quarn.desktop"
passed=0

close_with() {
    printf '[startup]\r\nautorun=%s\r\n' "$1" >"$dir/settings.ini"
    rm -f "$dir/trace"
    e2e_start
    e2e_wait_window
    e2e_wait_loaded
    e2e_exit_by_options
    [ "$status" -eq 0 ] || e2e_fail "exit status $status"
}
has() { grep -qxF -- "$1" "$user_entry" || e2e_fail "$case: the entry lacks '$1': $(cat "$user_entry")"; }
lacks() { ! grep -qxF -- "$1" "$user_entry" || e2e_fail "$case: the entry holds '$1': $(cat "$user_entry")"; }

case="switched off by the desktop, autorun on"
mkdir -p "$(dirname "$user_entry")"
printf '[Desktop Entry]\nType=Application\nName=quarn\nExec="/old/Tirl"\nHidden=true\nX-GNOME-Autostart-enabled=false\nX-Desktop-Own=7\n' >"$user_entry"
close_with 1
has "Hidden=true"
has "X-GNOME-Autostart-enabled=false"
has "X-Desktop-Own=7"
has "Name=TIRL"
has "Exec=\"$dir/Tirl\""
lacks 'Exec="/old/Tirl"'
passed=$((passed + 1))

case="a fresh entry, autorun on"
rm -f "$user_entry"
close_with 1
[ "$(cat "$user_entry")" = "$(printf '[Desktop Entry]\nType=Application\nName=TIRL\nExec="%s/Tirl"' "$dir")" ] ||
    e2e_fail "$case: $(cat "$user_entry")"
passed=$((passed + 1))

case="the program's entry over a system entry, autorun off"
mkdir -p "$(dirname "$system_entry")"
printf '[Desktop Entry]\nType=Application\nName=TIRL\nExec=/usr/bin/tirl\n' >"$system_entry"
close_with 0
has "Hidden=true"
passed=$((passed + 1))

case="autorun on again after that"
close_with 1
lacks "Hidden=true"
has "Exec=\"$dir/Tirl\""
passed=$((passed + 1))

case="the user's override of a system entry, autorun off"
printf '[Desktop Entry]\nHidden=true\n' >"$user_entry"
close_with 0
[ "$(cat "$user_entry")" = "$(printf '[Desktop Entry]\nHidden=true')" ] || e2e_fail "$case: $(cat "$user_entry")"
passed=$((passed + 1))

case="no system entry, autorun off"
rm -f "$system_entry"
printf '[Desktop Entry]\nType=Application\nName=TIRL\nExec="%s/Tirl"\n' "$dir" >"$user_entry"
close_with 0
[ ! -e "$user_entry" ] || e2e_fail "$case: the entry is still there"
passed=$((passed + 1))

echo "$passed passed, 0 failed"
