#!/bin/sh
# A second copy of the game on a real display (run inside xvfb-run): its window shows why it cannot
# start, Escape closes it, and it ends with 1 having said the same on standard error.
# Usage: refused-start-on-a-display.sh VELMORA SCRATCH [SCREENSHOT.png]
set -u
velmora="$1"
scratch="$2"
shot="${3:-}"
fail() { echo "FAIL: $*"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; [ -f "$log" ] && cat "$log"; exit 1; }

rm -rf "$scratch"
mkdir -p "$scratch/home/data"
log="$scratch/velmora.log"
unset SDL_VIDEODRIVER
export VELMORA_HOME="$scratch/home" SDL_AUDIODRIVER=dummy
# The first copy: this shell holds the profile's lock (on its own open of the file, as another process
# would) until it ends; the game gets no copy of it.
exec 9>"$VELMORA_HOME/data/velmora.lock"
flock -n 9 || fail "could not take the profile's lock"
"$velmora" --scale 1 >"$log" 2>&1 9>&- &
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
grep -q "already running with this profile" "$log" || fail "standard error does not say why"
exit 0
