/*
 * Holds the editor's pad table and derives each pad's surface the way its button does. The shape
 * is turned, then sized from the turned bounds plus a shadow margin. It is then scaled into that
 * size less an inset and moved to the layout position. The same table gives the name-label boxes
 * and the default instruments, while small per-index tables place the fixed controls. Every pad or
 * index argument is used directly as an array index, so it must lie within its table: 0 to numPads
 * − 1, five knobs, four buttons, five switches.
 */
#include "Geometry.h"

namespace resgen
{
namespace
{
    // One pad: where the button sits, the shape it was given before fitting, its turn, and its
    // label position and instrument.
    struct PadRow
    {
        int x, y;                  // layout position of the button
        float sx, sy, w, h;        // the shape in the button's own coordinates
        float rotation;
        bool rounded;
        int labelX, labelY;
        Instrument instrument;
    };

    using I = Instrument;

    // The editor's pad and name-label tables, and the default kit's instrument per track.
    const PadRow padRows[numPads] {
        { 351, 331,  0, 0, 115, 85, 0.0f,  false, 382, 353, I::surdo },
        { 508, 437, 10, 5, 114, 54, 0.0f,  false, 544, 450, I::bassDrum },
        { 140, 350,  0, 0,  48, 33, 0.2f,  false, 145, 356, I::tamborim },
        { 148, 424,  0, 0,  77, 41, 0.28f, false, 152, 427, I::pandeiro },
        { 210, 457,  0, 0,  40, 40, 0.0f,  false, 222, 465, I::pandeiro },
        { 604, 300,  0, 0,  35, 37, 0.0f,  false, 610, 304, I::shaker },
        { 607, 360,  0, 0,  57, 43, 1.2f,  false, 611, 373, I::cuica },
        { 644, 417, 10, 5,  30, 30, 0.0f,  false, 646, 418, I::cuica },
        { 430, 398,  0, 0,  80, 20, 0.0f,  false, 452, 395, I::surdo },
        { 233, 383,  0, 0,  70, 50, 0.0f,  false, 244, 398, I::bassDrum },
        { 220, 341,  0, 0,  50, 20, 0.0f,  false, 220, 340, I::agogo },
        { 300, 268,  0, 0, 114, 41, 0.0f,  false, 331, 280, I::hiHat },
        { 453, 275,  0, 0, 139, 32, 0.0f,  false, 495, 280, I::crash },
        { 496, 319,  0, 0,  77, 20, 0.0f,  false, 512, 317, I::shaker },
        { 546, 366,  0, 0,  63, 16, 0.0f,  false, 556, 362, I::cuica },
        { 312, 397,  0, 0,  77, 20, 0.0f,  false, 331, 395, I::cuica },
        { 253, 530,  0, 0,  40, 60, 0.0f,  true,  253, 545, I::pandeiro },
        { 220, 298,  0, 0,  50, 20, 0.0f,  false, 220, 297, I::agogo },
        { 633, 527,  0, 0,  60, 30, 0.0f,  false, 641, 530, I::cuica },
        { 633, 452,  0, 0,  60, 30, 0.0f,  false, 641, 455, I::cuica },
    };

    constexpr float shadowMargin = 4.0f;   // the button grows by its drop shadow...
    constexpr float shadowInset = 2.0f;    // ...and draws its shape inset while it has one
}

PadSurface padSurface (int pad)
{
    const auto& row = padRows[pad];
    // The turn is about the origin of the button's own coordinates, not the shape's centre; the
    // translation by the bounds brings it back into view.
    const auto turn = juce::AffineTransform::rotation (row.rotation);

    juce::Path shape;

    // Rounded pads use corner radius 4; all others are ellipses filling w by h.
    if (row.rounded)
        shape.addRoundedRectangle (row.sx, row.sy, row.w, row.h, 4.0f, 4.0f);
    else
        shape.addEllipse (row.sx, row.sy, row.w, row.h);

    shape.applyTransform (turn);

    // The button's fit: it sizes itself to the shape's bounds plus the shadow margin and one
    // pixel, then scales the shape into its area less the shadow inset, keeping proportions.
    const auto bounds = shape.getBounds().expanded (shadowMargin);
    // Moving the bounds' corner to the origin leaves the 4-pixel shadow margin on every side.
    shape.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY()));
    // The size is truncated, then one is added; for example, bounds 123.4 wide give a width of
    // 124.
    const juce::Rectangle<float> area (0.0f, 0.0f,
                                       (float) (1 + (int) bounds.getWidth()),
                                       (float) (1 + (int) bounds.getHeight()));
    // Keeping proportions makes the scale equal on both axes, which is why both radii below use
    // mat00.
    const auto fit = shape.getTransformToScaleToFit (area.reduced (shadowInset), true);

    // This is the same chain as the outline's, but starting from the unturned table coordinates,
    // so it can carry the shape's own centre to editor pixels.
    const auto toEditor = turn.translated (-bounds.getX(), -bounds.getY())
                              .followedBy (fit)
                              .translated ((float) row.x, (float) row.y);

    PadSurface surface;
    surface.outline = shape;
    // The outline is already turned and moved to the origin, so only the fit and the placement
    // remain.
    surface.outline.applyTransform (fit.translated ((float) row.x, (float) row.y));
    surface.centre = juce::Point<float> (row.sx + row.w * 0.5f, row.sy + row.h * 0.5f).transformedBy (toEditor);
    // The radii are of the unturned shape scaled by the fit, so a drawer turns them by angle about
    // centre.
    surface.radiusX = row.w * 0.5f * fit.mat00;
    surface.radiusY = row.h * 0.5f * fit.mat00;
    surface.angle = row.rotation;
    surface.rounded = row.rounded;
    return surface;
}

juce::Rectangle<int> nameLabelBox (int pad)
{
    return { padRows[pad].labelX, padRows[pad].labelY, 60, 30 };
}

Instrument padInstrument (int pad)
{
    return padRows[pad].instrument;
}

namespace zones
{
    juce::Rectangle<int> trackKnob (int index)
    {
        // All knobs share the row at y 35 and a 50-pixel square; only x varies.
        static constexpr int xs[] { 380, 430, 490, 540, 590 };
        return { xs[index], 35, 50, 50 };
    }

    juce::Rectangle<int> kitButton (int index)
    {
        // All buttons share x 735 and a 70 by 20 size; the gap between the second and third is
        // wider.
        static constexpr int ys[] { 120, 160, 230, 270 };
        return { 735, ys[index], 70, 20 };
    }

    juce::Rectangle<int> trackSwitch (int index)
    {
        // Each row is the x, y and side of a square switch: two 10-pixel switches on the top line
        // and three 8-pixel ones at y 63.
        static constexpr int rows[][3] { { 388, 12, 10 }, { 614, 12, 10 }, { 484, 63, 8 }, { 534, 63, 8 }, { 584, 63, 8 } };
        return { rows[index][0], rows[index][1], rows[index][2], rows[index][2] };
    }
}

} // namespace resgen
