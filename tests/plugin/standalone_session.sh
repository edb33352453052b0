# Shared by the standalone-app tests; source it. Gives a temporary HOME ($home), a virtual
# display with a window manager (start_display), the app started on it with its window found
# (start_app <app>: sets $app_pid and $window), and fail <message>, which shows the app's
# output. Everything started here is stopped on exit.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/need.sh"
need Xvfb xvfb
need openbox openbox
need xdotool xdotool

home=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; echo "--- app output:"; cat "$home/app.log" 2>/dev/null || true; exit 1; }

start_display() {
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
}

start_app() {
    HOME=$home "$1" >"$home/app.log" 2>&1 &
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
}
