#!/usr/bin/env bash
# Starts the standalone app on a virtual display with a window manager, under a temporary
# HOME, and writes a screenshot of its window once the app has drawn it:
#   scripts/screenshot.sh <app> <out.png> [seconds]
# seconds: the longest it waits for each of: the window to show, to take the editor's size,
# and to be drawn (default 30).
set -euo pipefail
source "$(dirname "$0")/x_session.sh"
need convert imagemagick

app=$1
out=$2
wait_seconds=${3:-30}

# The grabs go to the session's folder, so that a failed run leaves <out.png> as it was.
grab=$home/window.png

start_display
start_app "$app" "$wait_seconds"
wait_until "$wait_seconds" window_is_laid_out || fail "the window never reached the editor's size"
wait_until "$wait_seconds" window_drawn "$grab" || fail "the app did not draw its window"
convert "$grab" "$out"
echo "wrote $out"
