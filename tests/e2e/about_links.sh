#!/usr/bin/env bash
# End to end: the about box's links, with an xdg-open of ours first on PATH that records its
# argument and its open descriptors. A double click on the web link opens it once, a click
# on the mail link opens it once, and each opener starts with only descriptors 0 to 2 open.
build=$1
. "$(dirname "$0")/lib.sh"
e2e_need Xvfb xdotool
e2e_setup
mkdir -p "$dir/bin" "$dir/opened"
cat >"$dir/bin/xdg-open" <<EOF
#!/bin/sh
out="$dir/opened/\$\$"
ls -l /proc/self/fd >"\$out.fds.tmp"
printf '%s\n' "\$1" >"\$out.arg.tmp"
mv "\$out.fds.tmp" "\$out.fds"
mv "\$out.arg.tmp" "\$out.arg"
EOF
chmod +x "$dir/bin/xdg-open"

e2e_display
e2e_start PATH="$dir/bin:$PATH"
e2e_wait_window
e2e_wait_loaded

e2e_options a
e2e_wait_named '^About$'
about=$new

# The web link (left 16, top 112 of the client area), then, once it has opened, the mail
# link (64, 96).
opened() {
    for _ in $(seq 300); do
        grep -qx "$1" "$dir"/opened/*.arg 2>/dev/null && return 0
        sleep 0.1
    done
    e2e_fail "the opener never got $1"
}
xdotool mousemove --window "$about" 30 148 click --repeat 2 --delay 80 1
opened "http://www.example.org"
xdotool mousemove --window "$about" 78 132 click 1
opened "mailto:support@example.org"
xdotool key Return
e2e_wait_hidden "$about"
kill -TERM "$pid"
e2e_wait_exit 10

opened=$(cat "$dir"/opened/*.arg 2>/dev/null | sort | tr '\n' ' ')
[ "$opened" = "http://www.example.org mailto:support@example.org " ] ||
    e2e_fail "expected the site and the mail address once each, the opener got: $opened"
for fds in "$dir"/opened/*.fds; do
    # "... N -> target" per descriptor; ls's own look at the folder does not count.
    open=$(grep -- ' -> ' "$fds" | grep -Ev ' -> /proc/[0-9]+/fd$' | sed -E 's/.* ([0-9]+) -> .*/\1/' | sort -n |
        tr '\n' ' ')
    [ "$open" = "0 1 2 " ] || e2e_fail "the opener had descriptors $open open: $(cat "$fds")"
done
echo "1 passed, 0 failed"
