# A session on a virtual X display, shared by the window tests and scripts/screenshot.sh;
# source it. Gives:
#   $home                   a temporary folder, the HOME of everything started here; it also
#                           holds the logs (app.log, xvfb.log, openbox.log)
#   start_display [WxH]     a virtual display of its own (default 1280x1024) with a window
#                           manager; exports DISPLAY
#   start_app <app> [seconds]
#                           the standalone app on that display, its window shown and given the
#                           focus, each within the given time (default 30 s): sets $app_pid and
#                           $window
#   wait_until <seconds> <command> [args...]
#                           runs the command every 0.1 s until it succeeds, waking the app's
#                           event loop in between once it has a window; fails after the given
#                           time
#   window_is_laid_out      whether $window holds the whole editor (850 by 638)
#   window_drawn [file]     whether the app has drawn $window: grabs it into the file (default
#                           $home/window.png) and looks for more than a blank's few colours
#   fail <message>          stops with the message and the app's output, if an app ran
# Everything started here is stopped on exit.
source "$(dirname "${BASH_SOURCE[0]}")/need.sh"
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
# A signal (a test's timeout, Ctrl-C) ends the script through the EXIT trap too.
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
    echo "FAIL: $*"
    if [ -f "$home/app.log" ]; then echo "--- app output:"; cat "$home/app.log"; fi
    exit 1
}

# The framework reads X events only when the app's display connection has data for it: an
# event that Xlib took in while it waited for the answer to some other request (a click that
# came in during a repaint) stays queued until the next one arrives, and on a virtual display,
# with no hand on the mouse, none may ever come. So once the app has a window, each wait also
# rewrites a property of it that nothing reads: the notice of that change is the next event.
wake_app() {
    [ -n "${window:-}" ] || return 0
    xdotool set_window --role waiting "$window" >/dev/null 2>&1 || true
}

wait_until() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        wake_app
        sleep 0.1
    done
}

# Whether the Xvfb with this process id has written its display number, or has stopped.
xvfb_settled() { grep -qs '^[0-9]\+$' "$home/display" || ! kill -0 "$1" 2>/dev/null; }

# Xvfb's error: its log from "Fatal server error" on (a bad argument has it print its whole
# usage first), or the whole log when it has no such line.
xvfb_error() { grep -q 'Fatal server error' "$home/xvfb.log" && sed -n '/Fatal server error/,$p' "$home/xvfb.log" || cat "$home/xvfb.log"; }

start_display() {
    # Display numbers from 99 up: a JUCE program with no DISPLAY set looks for a server at :0,
    # so the other tests, run alongside, would take a server there for theirs and fail when it
    # goes. Xvfb writes its number to the file descriptor given once it accepts connections,
    # and stops at once when another server has the display (its socket or its lock file):
    # only then is the next number tried; any other reason it stopped would stop it on every
    # number, so its error ends the session. Keys do not repeat (-r): on a loaded machine
    # xdotool can hold one down for longer than the repeat delay between pressing and
    # releasing it.
    local number xvfb
    for number in $(seq 99 398); do
        [ -e "/tmp/.X$number-lock" ] && continue
        : >"$home/display"
        Xvfb ":$number" -displayfd 3 -r -screen 0 "${1:-1280x1024}x24" -nolisten tcp \
            3>"$home/display" 2>"$home/xvfb.log" &
        xvfb=$!
        pids+=("$xvfb")
        wait_until 30 xvfb_settled "$xvfb" || fail "Xvfb did not start on :$number: $(xvfb_error)"
        [ -s "$home/display" ] && break
        wait "$xvfb" || true
        grep -qE 'server already running|Server is already active for display' "$home/xvfb.log" ||
            fail "Xvfb stopped at once on :$number: $(xvfb_error)"
    done
    [ -s "$home/display" ] || fail "no free display from :99 to :398"
    export DISPLAY=":$(cat "$home/display")"
    wait_until 30 xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb does not answer on $DISPLAY"

    # A JUCE window on a bare X server needs a window manager. Openbox runs the --startup
    # command once it has taken over the screen and is ready for new windows; a window shown
    # earlier would be managed as one that was there before it, and not given the focus.
    HOME=$home openbox --startup "touch '$home/openbox.ready'" >"$home/openbox.log" 2>&1 &
    pids+=("$!")
    wait_until 30 test -e "$home/openbox.ready" || fail "the window manager did not start: $(cat "$home/openbox.log")"
}

# Succeeds once the app has shown a window named Zazuro72 (sets $window); fails the session if
# the app has exited.
app_window_shown() {
    kill -0 "$app_pid" 2>/dev/null || fail "the app exited during start-up"
    window=$(xdotool search --onlyvisible --name '^Zazuro72$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ]
}

window_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ]; }

start_app() {
    HOME=$home "$1" >"$home/app.log" 2>&1 &
    app_pid=$!
    pids+=("$app_pid")
    window=""
    wait_until "${2:-30}" app_window_shown || fail "no window named Zazuro72 appeared"
    # The window manager gives the new window the keyboard focus. The app hears of it before
    # any click or key that comes later; until then it takes itself for a background app and
    # closes each menu it opens at once.
    wait_until "${2:-30}" window_focused || fail "the window manager did not give the app's window the focus"
}

window_is_laid_out() {
    local WIDTH=0 HEIGHT=0
    eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null | grep -E '^(WIDTH|HEIGHT)=[0-9]+$')"
    [ "$WIDTH" -ge 850 ] && [ "$HEIGHT" -ge 638 ]
}

window_drawn() {
    need import imagemagick
    need identify imagemagick
    local grab=${1:-$home/window.png}
    import -window "$window" "$grab" 2>/dev/null && [ "$(identify -format %k "$grab")" -gt 16 ]
}
