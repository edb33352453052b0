/*
 * Holds the drawing helpers for the kit picture: geometry of rotated ellipses (a point at an
 * angle, its outward normal, outline, open arc, and the half that faces a direction), named
 * materials given as gradient stops, and painting routines built on them. `across` turns a
 * material into a linear gradient between two points, and `fillExtrusion` uses it with
 * `extremesAcross` so a shell's shading runs across its width. Rods, screws, shadows and speckles
 * complete the set. The random speckle is seeded, so the same seed always paints the same pattern.
 */
#include "Painting.h"

namespace resgen::paint
{

// Takes the axis-aligned point (rx cos phi, ry sin phi), rotates it by the ellipse's angle and
// then moves it to the centre; phi = 0 lies at the end of the rx axis.
juce::Point<float> Ellipse::at (float phi) const
{
    return centre + juce::Point<float> (rx * std::cos (phi), ry * std::sin (phi)).rotatedAboutOrigin (angle);
}

// Gives the gradient of x²/rx² + y²/ry², unnormalised, so only its direction and sign count; for
// example rx = 20, ry = 10, phi = π/2 gives (0, 0.1). Callers use it only in dot products.
juce::Point<float> Ellipse::outwardNormal (float phi) const
{
    return juce::Point<float> (std::cos (phi) / rx, std::sin (phi) / ry).rotatedAboutOrigin (angle);
}

juce::Path Ellipse::path() const
{
    juce::Path p;
    p.addEllipse (-rx, -ry, 2.0f * rx, 2.0f * ry);
    // The ellipse is built around the origin and rotated before it is translated; the other order
    // would swing it around the picture's origin.
    p.applyTransform (juce::AffineTransform::rotation (angle).translated (centre));
    return p;
}

float Ellipse::facingHalfStart (juce::Point<float> direction) const
{
    // The outward normal at phi points along `direction` where A cos phi + B sin phi > 0.
    const auto local = direction.rotatedAboutOrigin (-angle);
    // For a local direction (dx, dy) the dot product is largest at atan2(dy/ry, dx/rx), and the
    // facing half spans a quarter turn either side. For example direction (0, 80) with angle 0
    // gives a middle of π/2 and a start of 0, so phi from 0 to π is the lower, screen-facing half.
    const auto middle = std::atan2 (local.y / ry, local.x / rx);
    return middle - juce::MathConstants<float>::halfPi;
}

juce::Path Ellipse::arc (float from, float to) const
{
    juce::Path p;
    // The arc is 48 straight segments through 49 points; from greater than to simply runs
    // backwards.
    constexpr int steps = 48;

    for (int i = 0; i <= steps; ++i)
    {
        const auto point = at (from + (to - from) * (float) i / (float) steps);

        if (i == 0)
            p.startNewSubPath (point);
        else
            p.lineTo (point);
    }

    return p;
}

namespace materials
{
    // Stops are (position, ARGB) pairs with positions rising from 0 to 1, and they are read only
    // through `across`.
    const Material chrome     { { { 0.0f, 0xff2e3135 }, { 0.16f, 0xffb9bdc3 }, { 0.27f, 0xfff7f9fb }, { 0.42f, 0xff8a8f96 },
                                  { 0.68f, 0xff53575d }, { 0.86f, 0xffa9adb3 }, { 1.0f, 0xff2a2c30 } } };
    const Material nickel     { { { 0.0f, 0xff6a6e74 }, { 0.2f, 0xffd8dbe0 }, { 0.35f, 0xffffffff }, { 0.6f, 0xffc0c4ca },
                                  { 0.85f, 0xff8e9298 }, { 1.0f, 0xff4a4d52 } } };
    const Material aluminium  { { { 0.0f, 0xff45484c }, { 0.2f, 0xffaeb2b6 }, { 0.3f, 0xffe2e5e8 }, { 0.5f, 0xff9a9ea3 },
                                  { 0.8f, 0xff6e7277 }, { 1.0f, 0xff3b3e42 } } };
    const Material steel      { { { 0.0f, 0xff33363a }, { 0.22f, 0xff8d9296 }, { 0.31f, 0xffc4c8cc }, { 0.52f, 0xff767b80 },
                                  { 0.82f, 0xff55595e }, { 1.0f, 0xff2b2d30 } } };
    const Material brass      { { { 0.0f, 0xff5a4316 }, { 0.22f, 0xffc39a45 }, { 0.32f, 0xfff0d488 }, { 0.5f, 0xffb08636 },
                                  { 0.8f, 0xff83622a }, { 1.0f, 0xff4a3612 } } };
    const Material redLacquer { { { 0.0f, 0xff2a0505 }, { 0.2f, 0xff9c1c1c }, { 0.29f, 0xffe86a5c }, { 0.36f, 0xffb42626 },
                                  { 0.7f, 0xff7a1212 }, { 1.0f, 0xff240404 } } };
    const Material blueLacquer{ { { 0.0f, 0xff06122a }, { 0.2f, 0xff1c3e8c }, { 0.29f, 0xff6c95dc }, { 0.36f, 0xff284ea4 },
                                  { 0.7f, 0xff14306a }, { 1.0f, 0xff050e22 } } };
    const Material wood       { { { 0.0f, 0xff3e2410 }, { 0.25f, 0xffa8743c }, { 0.35f, 0xffd6a264 }, { 0.55f, 0xff96622e },
                                  { 0.85f, 0xff6a4320 }, { 1.0f, 0xff321c0c } } };
    const Material darkWood   { { { 0.0f, 0xff1e1208 }, { 0.3f, 0xff5e3a1c }, { 0.4f, 0xff7c5028 }, { 0.7f, 0xff4a2c14 },
                                  { 1.0f, 0xff1a0f06 } } };
    const Material gunmetal   { { { 0.0f, 0xff141518 }, { 0.25f, 0xff4a4e55 }, { 0.35f, 0xff80858d }, { 0.55f, 0xff3c4046 },
                                  { 1.0f, 0xff121316 } } };
}

juce::ColourGradient across (const Material& material, juce::Point<float> from, juce::Point<float> to)
{
    // A default gradient has no colours, so the result holds exactly the material's stops.
    juce::ColourGradient gradient;
    gradient.point1 = from;
    gradient.point2 = to;
    gradient.isRadial = false;

    for (const auto& [position, argb] : material.stops)
        gradient.addColour (position, juce::Colour (argb));

    return gradient;
}

std::pair<juce::Point<float>, juce::Point<float>> extremesAcross (const juce::Path& path, juce::Point<float> direction)
{
    // Each vertex of the flattened path is scored by its projection on the perpendicular of
    // `direction`. For a depth of (0, 82) that perpendicular is (-82, 0), so the leftmost point
    // comes first and the rightmost second. An empty path returns two default points.
    const juce::Point<float> side (-direction.y, direction.x);
    juce::Point<float> low, high;
    auto lowest = std::numeric_limits<float>::max();
    auto highest = std::numeric_limits<float>::lowest();

    for (juce::PathFlatteningIterator it (path); it.next();)
    {
        const juce::Point<float> point (it.x2, it.y2);
        const auto along = point.getDotProduct (side);

        if (along < lowest)  { lowest = along;  low = point; }
        if (along > highest) { highest = along; high = point; }
    }

    return { high, low };
}

void fillExtrusion (juce::Graphics& g, const juce::Path& face, juce::Point<float> depth, const Material& material)
{
    const auto [from, to] = extremesAcross (face, depth);
    // The gradient spans the face's full width across the depth, so a downward shell shades from
    // its left edge to its right edge.
    g.setGradientFill (across (material, from, to));

    // Stacked copies one pixel apart read as a solid body; the last one is the far end.
    const auto steps = juce::jmax (1, (int) std::ceil (depth.getDistanceFromOrigin()));

    // The copies are drawn from the far end toward the face, so nearer copies cover farther ones;
    // offset zero is never drawn unless the depth is zero, and callers paint the head on top.
    for (int i = steps; i >= 1; --i)
    {
        const auto offset = depth * ((float) i / (float) steps);
        g.fillPath (face, juce::AffineTransform::translation (offset));
    }
}

void castShadow (juce::Graphics& g, const juce::Path& shape, juce::Point<float> offset, int blurRadius, float opacity)
{
    juce::Path moved (shape);
    moved.applyTransform (juce::AffineTransform::translation (offset));
    // The path is already moved by the offset, so the shadow itself is given a zero offset.
    juce::DropShadow (juce::Colours::black.withAlpha (opacity), blurRadius, {}).drawForPath (g, moved);
}

void drawRod (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, float thickness, juce::Colour base)
{
    const juce::Line<float> line (a, b);
    // This is the unit perpendicular of the rod; the jmax keeps a zero-length rod from dividing by
    // zero.
    const auto normal = juce::Point<float> (-(b - a).y, (b - a).x) / juce::jmax (0.001f, line.getLength());

    g.setColour (base.darker (0.6f));
    g.drawLine (line, thickness);
    g.setColour (base);
    g.drawLine (line, thickness * 0.6f);
    g.setColour (base.brighter (0.8f).withAlpha (0.8f));
    // The thin highlight is shifted 18% of the thickness against the normal and is never thinner
    // than 0.6 px.
    g.drawLine ({ a - normal * (thickness * 0.18f), b - normal * (thickness * 0.18f) }, juce::jmax (0.6f, thickness * 0.22f));
}

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle)
{
    const juce::Rectangle<float> head (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd0d3d8), centre - juce::Point<float> (radius, radius) * 0.7f,
                                             juce::Colour (0xff3a3d42), centre + juce::Point<float> (radius, radius), true));
    g.fillEllipse (head);
    g.setColour (juce::Colour (0xff1a1b1e));
    g.drawEllipse (head, 0.7f);
    // The slot spans 1.5 radii through the centre along slotAngle.
    const auto slot = juce::Point<float> (std::cos (slotAngle), std::sin (slotAngle)) * (radius * 0.75f);
    g.drawLine ({ centre - slot, centre + slot }, juce::jmax (0.8f, radius * 0.3f));
}

void speckle (juce::Graphics& g, juce::Rectangle<float> area, int count, float maxRadius, juce::Colour colour, juce::int64 seed)
{
    juce::Random random (seed);

    // Each speckle draws four random numbers in a fixed order, so reordering them changes every
    // seeded picture. Speckles may extend past `area` by their radius, so callers clip.
    for (int i = 0; i < count; ++i)
    {
        const auto r = maxRadius * (0.3f + 0.7f * random.nextFloat());
        const auto x = area.getX() + area.getWidth() * random.nextFloat();
        const auto y = area.getY() + area.getHeight() * random.nextFloat();
        g.setColour (colour.withMultipliedAlpha (0.4f + 0.6f * random.nextFloat()));
        g.fillEllipse (x - r, y - r * 0.7f, 2.0f * r, 1.4f * r);
    }
}

} // namespace resgen::paint
