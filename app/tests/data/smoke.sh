#!/bin/sh
# Runs inside xvfb-run: starts velmora, clicks into its window, takes a screenshot 4.6 s (times SCALE)
# after the window showed (the home screen must be there by then), presses Escape (which must not end it on the home
# screen), then Ctrl+Q.
# Usage: smoke.sh VELMORA SCREENSHOT.png [SCALE]; exits 0 only when the program ended by itself with 0.
# SCALE (default 1) stretches the waits for window, home screen and exit, for builds with sanitizers.
velmora="$1"
shot="$2"
scale="${3:-1}"
unset SDL_VIDEODRIVER SDL_AUDIODRIVER
# Under the sanitizers the virtual display's GL driver draws without its code generator: the sanitizer's
# full unwinder, asked from malloc while that generator registers its frames with libgcc, waits on a
# lock libgcc already holds, and the window stays black for ever.
[ "$scale" -gt 1 ] && export GALLIUM_DRIVER=softpipe
"$velmora" --device phone --scale 1 &
pid=$!
wid=""
# Generous waits: the machine may be busy with a parallel build and test run.
for _ in $(seq 1 $((300 * scale))); do
    wid=$(xdotool search --onlyvisible --name '^Velmora$' 2>/dev/null | head -n 1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "velmora ended before showing its window"; exit 3; }
    sleep 0.1
done
[ -n "$wid" ] || { echo "no velmora window"; kill "$pid"; exit 4; }
shown=$(date +%s%N)
xdotool mousemove --window "$wid" 100 200 click 1
xdotool mousemove --window "$wid" 20 300 mousedown 1 mousemove --window "$wid" 200 300 mouseup 1
# The home screen follows the 3 s splash and its 0.4 s transition: look 4.6 s after the window showed
# (scaled: a sanitizer build draws its first frames several times slower).
now=$(date +%s%N)
wait_ms=$(( 4600 * scale - (now - shown) / 1000000 ))
[ "$wait_ms" -gt 0 ] && sleep "$(printf '%d.%03d' $((wait_ms / 1000)) $((wait_ms % 1000)))"
import -window "$wid" "$shot" || { echo "no screenshot"; kill "$pid"; exit 5; }
kill -0 "$pid" 2>/dev/null || { echo "velmora ended after the clicks"; exit 6; }
xdotool windowfocus "$wid" 2>/dev/null
xdotool key Escape
sleep 1
kill -0 "$pid" 2>/dev/null || { echo "Escape ended velmora on the home screen"; exit 8; }
# Ctrl+Q again now and then, in case a busy window lost the first key press.
for i in $(seq 1 $((300 * scale))); do
    if [ $((i % 50)) -eq 1 ]; then
        xdotool windowfocus "$wid" 2>/dev/null
        xdotool key ctrl+q
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "Ctrl+Q did not end velmora"
    kill "$pid"
    exit 7
fi
wait "$pid"
