#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace zazuro
{

/** The named notes: 36 ("C1") to 83 ("B5"). */
constexpr int firstNamedNote = 36;
constexpr int numNamedNotes = 48;

/** The names of notes 36 to 83, index note - 36. The octave digit steps up at A, not at C:
    "G#1" (44) is followed by "A2" (45), and "B2" (47) by "C2" (48). */
const std::array<juce::String, numNamedNotes>& noteNameTable();

/** The name of any MIDI note: the table's name for 36 to 83, the note number in decimal for
    every other value (negative or above 127 included). Any thread; allocates for the
    decimal case only. */
juce::String noteName (int note);

} // namespace zazuro
