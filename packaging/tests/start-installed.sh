#!/bin/sh
# Runs inside xvfb-run: starts an installed velmora the way its menu entry does (the entry's Exec
# line, on a PATH that holds the installed bin/), with the desktop at scale 2 and no --scale, and
# checks the window (title, icon, size at the desktop's scale), that the game found its bundle on
# its own, and that Ctrl+Q ends it with 0. COMMAND, when given, is started in place of the Exec line.
# Usage: start-installed.sh PREFIX SCRATCH [SCREENSHOT.png] [COMMAND]
set -u
prefix="$1"
scratch="$2"
shot="${3:-}"
command="${4:-}"
fail() { echo "FAIL: $*"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; [ -f "$log" ] && cat "$log"; exit 1; }

log="$scratch/velmora.log"
exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/io.velmora.Velmora.desktop")
[ -n "$exec_line" ] || fail "the desktop entry has no Exec line"
[ -n "$command" ] || command="$exec_line"
unset SDL_VIDEODRIVER SDL_AUDIODRIVER VELMORA_RESOURCES QT_SCALE_FACTOR
export VELMORA_HOME="$scratch/home" GDK_SCALE=2 PATH="$prefix/bin:$PATH"
mkdir -p "$VELMORA_HOME"
$command >"$log" 2>&1 &
pid=$!
wid=""
# Generous waits: the machine may be busy with a parallel build and test run.
for _ in $(seq 1 300); do
    wid=$(xdotool search --onlyvisible --name '^Velmora$' 2>/dev/null | head -n 1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || fail "velmora ended before showing its window"
    sleep 0.1
done
[ -n "$wid" ] || fail "no window titled Velmora"
size=$(xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
# The phone is 375 x 667 points: twice that at the desktop's scale 2.
[ "$size" = "750x1334" ] || fail "window of $size, not 750x1334 at the desktop's scale 2"
xprop -id "$wid" _NET_WM_ICON | grep -q '_NET_WM_ICON(CARDINAL)' || fail "the window has no icon"
[ -z "$shot" ] || import -window "$wid" "$shot" || fail "no screenshot"
for i in $(seq 1 300); do
    if [ $((i % 50)) -eq 1 ]; then
        xdotool windowfocus "$wid" 2>/dev/null
        xdotool key ctrl+q
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "Ctrl+Q did not end velmora"
wait "$pid" || fail "velmora ended with $?"
pid=""
! grep -q "No resources folder" "$log" || fail "the installed game did not find its bundle"
exit 0
