#!/usr/bin/env bash
# Starts the standalone app on a virtual display with a window manager, under a temporary
# HOME, and writes a screenshot of its window: scripts/screenshot.sh <app> <out.png> [seconds]
set -euo pipefail
source "$(dirname "$0")/need.sh"
need Xvfb xvfb
need openbox openbox
need xdotool xdotool
need import imagemagick

app=$1
out=$2
wait_seconds=${3:-4}

home=$(mktemp -d)
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
cleanup() { kill "$app_pid" "$wm" "$xvfb" 2> /dev/null || true; rm -rf "$home"; }
trap cleanup EXIT
sleep 1
DISPLAY=$display openbox > /dev/null 2>&1 &
wm=$!
sleep 1
HOME=$home DISPLAY=$display "$app" > /dev/null 2>&1 &
app_pid=$!
sleep "$wait_seconds"

window=$(DISPLAY=$display xdotool search --sync --onlyvisible --name Zazuro72 | head -n 1)
DISPLAY=$display import -window "$window" "$out"
echo "wrote $out"
