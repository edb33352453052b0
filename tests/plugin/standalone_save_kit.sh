#!/usr/bin/env bash
# A user's session in the standalone app, driven by xdotool on a virtual display: a click on
# pad 3 brings up track 3's panel; its sample button's menu gives the track the bass drum
# ("Bass Drums" > "BDrum", by keyboard); "Save Kit", a typed name and "Save" store the kit;
# closing the window quits the app. Then the kit must be in the engine's settings file and the
# track's new sample in the state the shell saved.
# Usage: standalone_save_kit.sh <path to the standalone app> <path to zazuro_saved_state>
set -euo pipefail
source "$(dirname "$0")/standalone_session.sh"

start_display
start_app "$1"
sleep 2

# The editor (850 by 638) sits at the bottom of the window, inside an equal border all round.
eval "$(xdotool getwindowgeometry --shell "$window")"
border=$(( (WIDTH - 850) / 2 ))
left=$(( X + border ))
top=$(( Y + HEIGHT - 638 - border ))

# Clicks at a point of the editor, then lets the app react.
click() {
    xdotool mousemove --sync $(( left + $1 )) $(( top + $2 )) click 1
    sleep 0.7
}

click 166 370               # pad 3 (the tamborim)
click 490 26                # the panel's sample button: the sample menu opens at the pointer
xdotool key Down Right Return   # its first sub-menu, "Bass Drums", and in it "BDrum"
sleep 0.7
click 770 240               # "Save Kit": the kit-name field opens
click 628 205               # into the field
xdotool type --delay 50 "Groove 1"
click 770 240               # "Save", in the place of "Save Kit"

# The title bar's close button, at the window's top right: the shell saves its state and quits.
xdotool mousemove --sync $(( X + WIDTH - 16 )) $(( Y + 14 )) click 1
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the app did not quit when its window was closed"
wait "$app_pid" || fail "the app quit with status $?"

kits=$home/.config/Zazuro72T/Zazuro72T.settings
shell=$home/.config/Zazuro72.settings
[ -f "$kits" ] || fail "no settings file of the engine at $kits"
[ -f "$shell" ] || fail "no settings file of the shell at $shell"

# The engine's file: one kit, named as typed, with track 3 on the bass drum and track 1 as it was.
expect_value() { grep -q "<VALUE name=\"$1\" val=\"$2\"/>" "$kits" || fail "$kits lacks $1 = \"$2\": $(cat "$kits")"; }
expect_value popnum 1
expect_value kitname0 "Groove 1"
expect_value 0tr2 Bdrum
expect_value 0note2 40
expect_value 0tr0 Surdo

# The shell's file: the state block it saved, whose XML gives track 3 (index 2) the bass drum.
xml=$("$2" "$shell") || fail "no readable saved state in $shell"
grep -q 'inst2="Bdrum"' <<<"$xml" || fail "the saved state does not give track 3 the bass drum"
grep -q 'inst0="Surdo"' <<<"$xml" || fail "the saved state changed track 1"
echo "Standalone session OK: kit \"Groove 1\" stored, track 3 saved with its new sample"
