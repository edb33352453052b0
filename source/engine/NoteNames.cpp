/*
 * Builds the names of notes 36 to 83 once, on first use, and answers a note's name from that
 * table, or its decimal number outside it.
 */
#include "engine/NoteNames.h"

namespace zazuro
{

const std::array<juce::String, numNamedNotes>& noteNameTable()
{
    // A function-local static: built on the first call only, and C++ makes that initialisation
    // thread-safe.
    static const std::array<juce::String, numNamedNotes> names = []
    {
        static constexpr const char* pitchClasses[] { "C", "C#", "D", "D#", "E", "F",
                                                      "F#", "G", "G#", "A", "A#", "B" };
        std::array<juce::String, numNamedNotes> table;

        // The octave number counts from A: index 9 (note 45, "A") starts octave 2.
        for (int k = 0; k < numNamedNotes; ++k)
            table[(size_t) k] = juce::String (pitchClasses[k % 12]) + juce::String (1 + (k + 3) / 12);

        return table;
    }();

    return names;
}

juce::String noteName (int note)
{
    // Widened before subtracting so that a note near the lowest int cannot overflow.
    const auto index = (long long) note - firstNamedNote;

    if (index >= 0 && index < numNamedNotes)
        return noteNameTable()[(size_t) index];

    return juce::String (note);
}

} // namespace zazuro
