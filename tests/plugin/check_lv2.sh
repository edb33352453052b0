#!/usr/bin/env bash
# The LV2 bundle as a host's LV2 library (lilv) reads it: valid, one MIDI input, a stereo output.
set -euo pipefail
source "$(dirname "$0")/../../scripts/need.sh"
need lv2info lilv-utils

bundle_dir=$1   # the folder that holds Zazuro72.lv2
uri=$2

export LV2_PATH=$bundle_dir
info=$(lv2info "$uri")
turtle=$(mktemp)
trap 'rm -f "$turtle"' EXIT
lv2info -p "$turtle" "$uri" > /dev/null

fail() { echo "FAIL: $*"; echo "$info"; exit 1; }

grep -q "Name: *Zazuro72" <<< "$info" || fail "plug-in name"
[ "$(grep -c 'lv2core#AudioPort' <<< "$info")" -eq 2 ] || fail "exactly two audio ports"
grep -q "Symbol: *audio_out_1" <<< "$info" && grep -q "Symbol: *audio_out_2" <<< "$info" || fail "stereo output"
grep -q "audio_in" <<< "$info" && fail "no audio input expected"
grep -q "midi#MidiEvent" "$turtle" || fail "MIDI input"
echo "LV2 bundle OK"
