#!/usr/bin/env bash
# A user's session in the standalone app, driven by xdotool on a virtual display: a click on
# pad 2 and then one on pad 3 bring up track 2's and then track 3's panel; track 3's sample
# button's menu gives it the bass drum ("Bass Drums" > "BDrum", by keyboard); "Save Kit", a
# typed name and "Save" store the kit; closing the window quits the app. Then the kit must be
# in the engine's settings file and the track's new sample in the state the shell saved.
# Usage: standalone_save_kit.sh <path to the standalone app> <path to zazuro_saved_state>
set -euo pipefail
source "$(dirname "$0")/../../scripts/x_session.sh"
need import imagemagick

# A pop-up menu opens away from the middle of the screen: to the right of the pointer, and
# under it, in the screen's left half. A screen only a little wider than the window puts its
# middle left of the panel's sample button wherever the window manager places the window, so
# the sample menu opens to the pointer's left, clear of it.
start_display 900x1024
start_app "$1"
wait_until 30 window_is_laid_out || fail "the window never reached the editor's size"
wait_until 30 window_drawn || fail "the app did not draw its window"

# The editor (850 by 638) sits at the bottom of the window, inside an equal border all round.
eval "$(xdotool getwindowgeometry --shell "$window")"
border=$(( (WIDTH - 850) / 2 ))
left=$(( X + border ))
top=$(( Y + HEIGHT - 638 - border ))

# Clicks at a point of the editor. The app takes the clicks and keys in the order they were
# made, so most steps need no wait for the one before.
click() {
    xdotool mousemove --sync $(( left + $1 )) $(( top + $2 )) click 1
}

# Whether a menu window of the app is on the screen.
menu_shown() {
    xdotool search --onlyvisible --all --pid "$app_pid" --name '^menu$' > /dev/null 2>&1
}

# A fingerprint of what the panel's sample button shows: the pixels inside its edges.
sample_button_pixels() {
    import -window "$window" -crop "90x24+$(( border + 445 ))+$(( HEIGHT - 638 - border + 14 ))" +repage rgb:- \
        2>/dev/null | md5sum
}
sample_button_is() { [ "$(sample_button_pixels)" = "$1" ]; }
sample_button_not() { ! sample_button_is "$1"; }

# A menu runs a loop of its own, which goes on taking clicks and keys for a moment after the
# menu has closed, before the pick reaches the track. The pick is in once the panel's sample
# button reads it; pad 2, whose sample is the bass drum, shows first how that looks.
first_track=$(sample_button_pixels)
click 575 469               # pad 2 (the red bass drum)
wait_until 30 sample_button_not "$first_track" || fail "pad 2 did not bring up its panel"
bass_drum=$(sample_button_pixels)

click 166 370               # pad 3 (the tamborim)
click 490 26                # the panel's sample button: the sample menu opens at the pointer
wait_until 30 menu_shown || fail "the sample menu did not open"
# The pointer goes off the button and away from the menus, onto the curtain: a menu opened
# under it would pick the item it rests on, racing the keys.
xdotool mousemove --sync $(( left + 100 )) $(( top + 150 ))
xdotool key Down Right Return   # its first sub-menu, "Bass Drums", and in it "BDrum"
wait_until 30 sample_button_is "$bass_drum" || fail "track 3's sample button does not read the bass drum"
click 770 240               # "Save Kit": the kit-name field opens
click 628 205               # into the field
xdotool type --delay 50 "Groove 1"
click 770 240               # "Save", in the place of "Save Kit"

# The title bar's close button, at the window's top right: the shell saves its state and quits.
xdotool mousemove --sync $(( X + WIDTH - 16 )) $(( Y + 14 )) click 1
app_gone() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_until 30 app_gone || fail "the app did not quit when its window was closed"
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
