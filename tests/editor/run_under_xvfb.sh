#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (xvfb-run picks a free one), with a window
# manager, and with ZAZURO_EDITOR_WINDOW_TEST set so that the window tests run:
#   run_under_xvfb.sh <command> [args...]
set -uo pipefail
source "$(dirname "$0")/../../scripts/need.sh"
need xvfb-run xvfb
need xauth xauth
need openbox openbox
need xdotool xdotool

exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" bash -c '
    openbox > /dev/null 2>&1 &
    wm=$!
    sleep 1
    ZAZURO_EDITOR_WINDOW_TEST=1 "$@"
    status=$?
    kill "$wm"
    exit "$status"' run_under_xvfb "$@"
