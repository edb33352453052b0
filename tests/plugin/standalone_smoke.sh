#!/usr/bin/env bash
# The standalone app starts under Xvfb, with a window manager and without a sound card, shows
# its window and keeps running. Usage: standalone_smoke.sh <path to the standalone app>
set -euo pipefail
source "$(dirname "$0")/../../scripts/x_session.sh"

start_display
start_app "$1"

sleep 5
kill -0 "$app_pid" 2>/dev/null || fail "the app exited after showing its window"
echo "Standalone OK: window $window, still running after 5 s"
