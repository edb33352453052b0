#!/usr/bin/env bash
# The standalone app starts under Xvfb, with a window manager and without a sound card, shows
# its window, lays out and draws the editor in it, and keeps running.
# Usage: standalone_smoke.sh <path to the standalone app>
set -euo pipefail
source "$(dirname "$0")/../../scripts/x_session.sh"

start_display
start_app "$1"
wait_until 30 window_is_laid_out || fail "the window never reached the editor's size"
wait_until 30 window_drawn || fail "the app did not draw its window"

# Started up: now watched for five seconds, in which a fault that ends it later (the missing
# sound card found by a timer, say) shows. Nothing is waited for here.
sleep 5
kill -0 "$app_pid" 2>/dev/null || fail "the app exited after drawing its window"
echo "Standalone OK: window $window drawn, still running 5 s after"
