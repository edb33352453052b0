#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, with a window manager, and with
# ZAZURO_EDITOR_WINDOW_TEST set so that the window tests run; exits with the command's status:
#   run_under_xvfb.sh <command> [args...]
set -uo pipefail
source "$(dirname "$0")/../../scripts/x_session.sh"

start_display
ZAZURO_EDITOR_WINDOW_TEST=1 "$@"
exit $?
