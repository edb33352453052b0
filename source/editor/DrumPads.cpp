// The 20 drum pads: translucent clickable shapes over the drawn instruments. The engine owns
// the pads and their colours; each editor gives them their shapes and its click handlers.
#include "editor/PluginEditor.h"

namespace
{
/** One pad's outline, in the shape's own coordinates, and its opacity. */
struct PadShape
{
    float alpha;
    juce::Rectangle<float> area;
    float rotation;          // radians, clockwise about the shape's origin; 0: none
    float cornerSize;        // 0: an ellipse; otherwise a rectangle with rounded corners
};

const std::array<PadShape, zazuro::numTracks> padShapes { {
    { 0.1f,  { 0.0f, 0.0f, 115.0f, 85.0f }, 0.0f,  0.0f },   // 1
    { 0.1f,  { 10.0f, 5.0f, 114.0f, 54.0f }, 0.0f, 0.0f },   // 2
    { 0.15f, { 0.0f, 0.0f, 48.0f, 33.0f },  0.2f,  0.0f },   // 3
    { 0.15f, { 0.0f, 0.0f, 77.0f, 41.0f },  0.28f, 0.0f },   // 4
    { 0.1f,  { 0.0f, 0.0f, 40.0f, 40.0f },  0.0f,  0.0f },   // 5
    { 0.15f, { 0.0f, 0.0f, 35.0f, 37.0f },  0.0f,  0.0f },   // 6
    { 0.15f, { 0.0f, 0.0f, 57.0f, 43.0f },  1.2f,  0.0f },   // 7
    { 0.2f,  { 10.0f, 5.0f, 30.0f, 30.0f }, 0.0f,  0.0f },   // 8
    { 0.1f,  { 0.0f, 0.0f, 80.0f, 20.0f },  0.0f,  0.0f },   // 9
    { 0.1f,  { 0.0f, 0.0f, 70.0f, 50.0f },  0.0f,  0.0f },   // 10
    { 0.2f,  { 0.0f, 0.0f, 50.0f, 20.0f },  0.0f,  0.0f },   // 11
    { 0.1f,  { 0.0f, 0.0f, 114.0f, 41.0f }, 0.0f,  0.0f },   // 12
    { 0.2f,  { 0.0f, 0.0f, 139.0f, 32.0f }, 0.0f,  0.0f },   // 13
    { 0.1f,  { 0.0f, 0.0f, 77.0f, 20.0f },  0.0f,  0.0f },   // 14
    { 0.1f,  { 0.0f, 0.0f, 63.0f, 16.0f },  0.0f,  0.0f },   // 15
    { 0.1f,  { 0.0f, 0.0f, 77.0f, 20.0f },  0.0f,  0.0f },   // 16
    { 0.1f,  { 0.0f, 0.0f, 40.0f, 60.0f },  0.0f,  4.0f },   // 17
    { 0.2f,  { 0.0f, 0.0f, 50.0f, 20.0f },  0.0f,  0.0f },   // 18
    { 0.2f,  { 0.0f, 0.0f, 60.0f, 30.0f },  0.0f,  0.0f },   // 19
    { 0.2f,  { 0.0f, 0.0f, 60.0f, 30.0f },  0.0f,  0.0f },   // 20
} };

juce::Path outlineOf (const PadShape& shape)
{
    juce::Path path;

    if (shape.cornerSize > 0.0f)
        path.addRoundedRectangle (shape.area, shape.cornerSize);
    else
        path.addEllipse (shape.area);

    if (shape.rotation != 0.0f)
        path.applyTransform (juce::AffineTransform::rotation (shape.rotation));

    return path;
}
} // namespace

void NewProject2AudioProcessorEditor::addDrumPads()
{
    auto& pads = audioProcessor.drumPads;

    for (int track = 1; track <= zazuro::numTracks; ++track)
    {
        auto& pad = pads[(size_t) track - 1];
        const auto& shape = padShapes[(size_t) track - 1];

        addAndMakeVisible (pad);
        pad.setAlpha (shape.alpha);

        // The pad takes the size of its outline plus the shadow's margin, keeping the top-left
        // corner the layout gave it; its whole rectangle takes presses, the corners included.
        pad.setShape (outlineOf (shape), true, true, true);

        pad.onClick = [this, track] { padClicked (track); };
        pad.addListener (this);
    }

    // A pad plays at the press, not at the release.
    for (auto& pad : pads)
        pad.setTriggeredOnMouseDown (true);
}
