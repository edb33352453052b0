#pragma once

#include <juce_graphics/juce_graphics.h>

namespace resgen
{

/** The instrument families of the default kit, one per pad of the picture. */
enum class Instrument
{
    surdo,
    bassDrum,
    tamborim,
    pandeiro,
    shaker,
    cuica,
    agogo,
    hiHat,
    crash
};

/** A pad's playing surface in editor pixels, exactly as the editor's shape button draws it:
    the table's ellipse (or rounded rectangle) turned, fitted into the button with its
    shadow margin, and placed at the layout position.
*/
struct PadSurface
{
    juce::Path outline;
    juce::Point<float> centre;
    float radiusX = 0.0f;   // half width of the shape before the turn
    float radiusY = 0.0f;   // half height of the shape before the turn
    float angle = 0.0f;     // clockwise turn in radians
    bool rounded = false;   // a rounded rectangle instead of an ellipse
};

constexpr int numPads = 20;

/** Pad i (track i + 1) of the editor. */
PadSurface padSurface (int pad);

/** The 60 by 30 box of the sample-name label over pad i. */
juce::Rectangle<int> nameLabelBox (int pad);

/** The default kit's instrument on pad i. */
Instrument padInstrument (int pad);

/** Fixed areas of the editor that carry its own controls over the picture. */
namespace zones
{
    const juce::Rectangle<int> controlStrip   { 200, 0, 480, 110 };
    const juce::Rectangle<int> levelKnob      { 206, 11, 65, 65 };
    const juce::Rectangle<int> volumeFader    { 355, 15, 15, 60 };
    const juce::Rectangle<int> kitPlaque      { 355, 95, 165, 75 };
    const juce::Rectangle<int> rightColumn    { 720, 45, 110, 255 };
    const juce::Rectangle<int> trackNameField { 722, 70, 100, 20 };

    /** The five track knobs: pitch, pan, reverb, low-pass, high-pass. */
    juce::Rectangle<int> trackKnob (int index);

    /** The four kit buttons of the right column, top to bottom. */
    juce::Rectangle<int> kitButton (int index);

    /** The small switches of the track panel: mute, effects, reverb, low-pass, high-pass. */
    juce::Rectangle<int> trackSwitch (int index);
}

constexpr int pictureWidth = 850;
constexpr int pictureHeight = 638;

} // namespace resgen
