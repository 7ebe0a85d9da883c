#!/usr/bin/env bash
# What dynamic linking costs the start, ours against the trivial Qt window of
# bench_app_startup, under Xvfb with the xcb platform: the libraries loaded at exec, the
# instructions that the dynamic linker (ld.so) runs up to the main window's first flush
# (callgrind with bench_app_startup's first-flush hook; plug-ins that Qt loads and lazily
# bound calls included), and the relocations that LD_DEBUG=statistics counts at exec.
#   bench/app_linking.sh BUILD_DIR
build=$(cd "$1" && pwd)
. "$(dirname "$0")/../tests/e2e/lib.sh"
e2e_need Xvfb valgrind callgrind_annotate
hook=$build/bench/libstartup_first_flush_hook.so
trivial=$build/bench/startup_trivial_window
[ -f "$hook" ] && [ -x "$trivial" ] || e2e_fail "build bench_app_startup first (its hook and trivial window)"
e2e_setup
e2e_display
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
unset TIRL_MOVIE_TRACE SESSION_MANAGER

# The program and its title; "ld_M total_M" of callgrind up to the first flush.
instructions() {
    local title=$1
    shift
    (cd "$dir" && LD_PRELOAD=$hook TIRL_BENCH_FIRST_FLUSH=$title exec valgrind --tool=callgrind \
        --callgrind-out-file="$dir/cg.%p" "$@" >/dev/null 2>&1) &
    local child=$!
    wait "$child" || true
    callgrind_annotate --inclusive=no --threshold=100 "$dir/cg.$child" 2>/dev/null | awk '
        /PROGRAM TOTALS/ { gsub(",", "", $1); total = $1 }
        /ld-linux/ { gsub(",", "", $1); ld += $1 }
        END { printf "%.1f %.1f", ld / 1e6, total / 1e6 }'
    rm -f "$dir"/cg.*
}

# The program and its title; "objects relocations relative" at exec.
at_exec() {
    local title=$1 objects stats
    shift
    objects=$(LD_TRACE_LOADED_OBJECTS=1 "$@" | wc -l)
    stats=$(cd "$dir" && LD_DEBUG=statistics LD_PRELOAD=$hook TIRL_BENCH_FIRST_FLUSH=$title "$@" 2>&1 >/dev/null |
        awk '/number of relocations:/ && !r { r = $NF } /relative relocations:/ && !rr { rr = $NF }
            END { print r, rr }')
    echo "$objects $stats"
}

# The trivial window's size is of no account to the linking.
read -r t_objects t_rel t_relative <<<"$(at_exec trivial "$trivial" 856x595)"
read -r o_objects o_rel o_relative <<<"$(at_exec TIRL "$dir/Tirl")"
read -r t_ld t_total <<<"$(instructions trivial "$trivial" 856x595)"
read -r o_ld o_total <<<"$(instructions TIRL "$dir/Tirl")"
echo "libraries loaded at exec: trivial $t_objects, ours $o_objects"
echo "relocations at exec (symbol / relative): trivial $t_rel / $t_relative, ours $o_rel / $o_relative"
echo "dynamic linker to the first flush (callgrind): trivial $t_ld M of $t_total M, ours $o_ld M of $o_total M"
