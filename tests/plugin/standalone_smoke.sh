#!/usr/bin/env bash
# The standalone app starts under Xvfb, with a window manager and without a sound card, shows
# its window and keeps running. Usage: standalone_smoke.sh <path to the standalone app>
set -euo pipefail
app=$1

home=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; echo "--- app output:"; cat "$home/app.log" 2>/dev/null || true; exit 1; }

# Xvfb picks a free display and writes its number to the file descriptor given.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$home/display" 2>"$home/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$home/display" ] && break; sleep 0.1; done
[ -s "$home/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$home/display")"

# A JUCE window on a bare X server needs a window manager.
HOME=$home openbox >"$home/openbox.log" 2>&1 &
pids+=($!)
sleep 1

HOME=$home "$app" >"$home/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)

window=""
for _ in $(seq 150); do
    kill -0 "$app_pid" 2>/dev/null || fail "the app exited during start-up"
    window=$(xdotool search --onlyvisible --name '^Zazuro72$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "no window named Zazuro72 appeared"

sleep 5
kill -0 "$app_pid" 2>/dev/null || fail "the app exited after showing its window"
echo "Standalone OK: window $window, still running after 5 s"
