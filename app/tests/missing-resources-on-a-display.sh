#!/bin/sh
# The game started with its resources folder missing, on a real display (run inside xvfb-run): its
# window says why with no bundle to draw from, Escape closes it, and it ends with 1 having said the
# same in one line on standard error.
# Usage: missing-resources-on-a-display.sh VELMORA SCRATCH [SCREENSHOT.png]
set -u
velmora="$1"
scratch="$2"
shot="${3:-}"
fail() { echo "FAIL: $*"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; [ -f "$log" ] && cat "$log"; exit 1; }

rm -rf "$scratch"
mkdir -p "$scratch/home"
log="$scratch/velmora.log"
unset SDL_VIDEODRIVER
export VELMORA_HOME="$scratch/home" SDL_AUDIODRIVER=dummy VELMORA_RESOURCES="$scratch/no-such-folder"
"$velmora" --scale 1 >"$log" 2>&1 &
pid=$!
wid=""
# Generous waits: the machine may be busy with a parallel build and test run.
for _ in $(seq 1 300); do
    wid=$(xdotool search --onlyvisible --name '^Velmora$' 2>/dev/null | head -n 1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || fail "velmora ended without showing a window"
    sleep 0.1
done
[ -n "$wid" ] || fail "no window titled Velmora"
sleep 1
# Something is drawn: a window of one colour is the blank window this guards against.
colours=$(import -window "$wid" -format %k info:- 2>/dev/null)
[ "${colours:-1}" -gt 1 ] || fail "the window is blank"
[ -z "$shot" ] || mkdir -p "$(dirname "$shot")"
[ -z "$shot" ] || import -window "$wid" "$shot" || fail "no screenshot"
for i in $(seq 1 300); do
    if [ $((i % 50)) -eq 1 ]; then
        xdotool windowfocus "$wid" 2>/dev/null
        xdotool key Escape
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "Escape did not close the window"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 1 ] || fail "velmora ended with $status, not 1"
grep -q "cannot find its resources folder $scratch/no-such-folder" "$log" || fail "standard error does not say why"
[ "$(wc -l <"$log")" -eq 1 ] || fail "standard error holds more than one line"
exit 0
