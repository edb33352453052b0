// The instruments of the kit picture. Each pad's playing surface is the outline the editor's
// button draws (Geometry.h); the instrument is built around that outline, so the head of a
// drum, the bowl of a cymbal or the body of a bell lies exactly under its pad.

#include "Geometry.h"
#include "Painting.h"
#include "Picture.h"

namespace resgen
{
namespace
{
    using namespace paint;

    const Colour whiteHead  { 0xfff1ede2 };
    const Colour creamHead  { 0xffe9dcc0 };
    const Colour skinHead   { 0xffdcc49a };
    const Colour hoopColour { 0xffc4c8ce };

    Ellipse headOf (const PadSurface& s)   { return { s.centre, s.radiusX, s.radiusY, s.angle }; }

    /** Everything a drum-like instrument needs: shell, far hoop, rods, head, hoop. */
    struct DrumLook
    {
        Point depth;                // from the head to the far end of the shell
        const Material* shell;
        Colour head;
        int rods;                   // around the whole rim; the visible half is drawn
        bool longRods;              // rods the full length of the shell (surdo), else lugs
        float hoopWidth;
    };

    /** A lug casing on a shell: a small chrome block from a to b. */
    void drawLug (juce::Graphics& g, Point a, Point b, float width)
    {
        const auto along = b - a;
        const auto length = juce::jmax (1.0f, along.getDistanceFromOrigin());
        juce::Path block;
        block.addRoundedRectangle (-width * 0.5f, 0.0f, width, length, width * 0.45f);
        block.applyTransform (juce::AffineTransform::rotation (std::atan2 (along.y, along.x) - juce::MathConstants<float>::halfPi).translated (a));

        const Point side (-along.y / length * width * 0.5f, along.x / length * width * 0.5f);
        g.setGradientFill (across (materials::chrome, a + side, a - side));
        g.fillPath (block);
        g.setColour (Colour (0xff1e2024).withAlpha (0.8f));
        g.strokePath (block, juce::PathStrokeType (0.6f));
    }

    void fillHead (juce::Graphics& g, const juce::Path& outline, Colour head, juce::int64 seed)
    {
        const auto area = outline.getBounds();
        g.setGradientFill (juce::ColourGradient (head.brighter (0.12f), area.getTopLeft(),
                                                 head.darker (0.18f), area.getBottomRight(), false));
        g.fillPath (outline);

        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (outline);
        speckle (g, area, (int) (area.getWidth() * area.getHeight() / 90.0f), 2.5f, head.darker (0.25f).withAlpha (0.08f), seed);

        // A soft sheen from the light above the kit, up and to the left of the centre.
        const auto sheen = area.getCentre() + Point (-area.getWidth() * 0.18f, -area.getHeight() * 0.22f);
        g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (0.28f), sheen,
                                                 Colours::white.withAlpha (0.0f), sheen + Point (area.getWidth() * 0.45f, 0.0f), true));
        g.fillPath (outline);
    }

    void drawHoop (juce::Graphics& g, const juce::Path& outline, Point depth, float width)
    {
        const auto down = depth / juce::jmax (1.0f, depth.getDistanceFromOrigin()) * (width * 0.8f);
        g.setColour (Colour (0xff55595f));
        g.strokePath (outline, juce::PathStrokeType (width), juce::AffineTransform::translation (down));
        g.setColour (hoopColour);
        g.strokePath (outline, juce::PathStrokeType (width * 0.75f));
        g.setColour (Colours::white.withAlpha (0.55f));
        g.strokePath (outline, juce::PathStrokeType (width * 0.22f), juce::AffineTransform::translation (-down * 0.25f));
    }

    void drawDrum (juce::Graphics& g, const PadSurface& surface, const DrumLook& look, juce::int64 seed)
    {
        const auto head = headOf (surface);
        fillExtrusion (g, surface.outline, look.depth, *look.shell);

        // The far hoop: only the half that faces the viewer shows below the shell.
        const auto start = head.facingHalfStart (look.depth);
        const auto far = head.movedBy (look.depth);
        g.setColour (Colour (0xff7d8187));
        g.strokePath (far.arc (start, start + juce::MathConstants<float>::pi), juce::PathStrokeType (look.hoopWidth));

        for (int k = 0; k < look.rods; ++k)
        {
            const auto phi = start + juce::MathConstants<float>::twoPi * ((float) k + 0.5f) / (float) look.rods;
            const auto facing = head.outwardNormal (phi).getDotProduct (look.depth);

            if (facing <= 0.0f)
                continue;

            const auto top = head.at (phi);
            const auto bottom = top + look.depth;
            const auto rodWidth = juce::jlimit (1.0f, 2.0f, head.rx * 0.025f);
            const Colour rodColour (0xffa9adb3);

            if (look.longRods)
            {
                drawRod (g, top, bottom, rodWidth, rodColour);
                drawLug (g, top + look.depth * 0.02f, top + look.depth * 0.1f, rodWidth * 2.4f);
                drawLug (g, bottom - look.depth * 0.1f, bottom - look.depth * 0.02f, rodWidth * 2.4f);
            }
            else
            {
                const auto middle = (top + bottom) * 0.5f;
                drawRod (g, top, top + look.depth * 0.3f, rodWidth, rodColour);
                drawRod (g, bottom - look.depth * 0.3f, bottom, rodWidth, rodColour);
                drawLug (g, middle - look.depth * 0.2f, middle + look.depth * 0.2f, rodWidth * 3.2f);
            }
        }

        fillHead (g, surface.outline, look.head, seed);
        drawHoop (g, surface.outline, look.depth, look.hoopWidth);
    }

    /** A cuíca: a drum with a steel body, a skin head held by hooks, and the knot of the
        stick inside showing at the centre of the head. */
    void drawCuica (juce::Graphics& g, const PadSurface& surface, Point depth, juce::int64 seed)
    {
        const auto hoop = juce::jlimit (2.0f, 3.5f, juce::jmin (surface.radiusX, surface.radiusY) * 0.16f);
        drawDrum (g, surface, { depth, &materials::chrome, skinHead, 6, false, hoop }, seed);

        const auto head = headOf (surface);
        g.setColour (Colour (0xff6a4a2a).withAlpha (0.55f));
        g.fillEllipse (juce::Rectangle<float> (3.0f, 3.0f * juce::jmin (1.0f, head.ry / head.rx + 0.3f)).withCentre (head.centre));
    }

    /** A frame drum with pairs of jingles in slots of its wooden frame. */
    void drawPandeiro (juce::Graphics& g, const PadSurface& surface, Point depth, juce::int64 seed)
    {
        const auto head = headOf (surface);
        fillExtrusion (g, surface.outline, depth, materials::wood);

        const auto drawJingle = [&g] (Point at, Point along)
        {
            const auto unit = along / juce::jmax (0.001f, along.getDistanceFromOrigin());
            const auto angle = std::atan2 (unit.y, unit.x);
            juce::Path slot;
            slot.addRoundedRectangle (-5.0f, -2.2f, 10.0f, 4.4f, 1.5f);
            g.setColour (Colour (0xff1c120a));
            g.fillPath (slot, juce::AffineTransform::rotation (angle).translated (at));

            for (auto side : { -1.0f, 1.0f })
            {
                const auto disc = at + unit * (2.2f * side);
                g.setGradientFill (juce::ColourGradient (Colour (0xfff4f5f6), disc - Point (1.5f, 1.5f),
                                                         Colour (0xff7c8086), disc + Point (2.0f, 2.0f), false));
                g.fillEllipse (juce::Rectangle<float> (4.2f, 3.6f).withCentre (disc));
            }
        };

        const auto faceOn = depth.y < 0.0f;

        if (faceOn)
        {
            // Seen from the front the frame is a ring around the head with the jingles in it.
            fillHead (g, surface.outline, whiteHead, seed);
            g.setGradientFill (across (materials::wood, surface.outline.getBounds().getTopLeft(),
                                       surface.outline.getBounds().getBottomRight()));
            g.strokePath (surface.outline, juce::PathStrokeType (6.0f));
            g.setColour (Colour (0xff2a1a0c).withAlpha (0.6f));
            g.strokePath (surface.outline, juce::PathStrokeType (0.8f));

            const auto length = surface.outline.getLength();

            for (int k = 0; k < 6; ++k)
            {
                const auto distance = length * ((float) k + 0.25f) / 6.0f;
                const auto at = surface.outline.getPointAlongPath (distance);
                const auto next = surface.outline.getPointAlongPath (distance + 1.0f);
                drawJingle (at, next - at);
            }
        }
        else
        {
            const auto start = head.facingHalfStart (depth);

            for (int k = 0; k < 5; ++k)
            {
                const auto phi = start + juce::MathConstants<float>::pi * ((float) k + 0.5f) / 5.0f;
                drawJingle (head.at (phi) + depth * 0.55f, head.at (phi + 0.05f) - head.at (phi - 0.05f));
            }

            fillHead (g, surface.outline, creamHead, seed);
            g.setGradientFill (across (materials::wood, surface.outline.getBounds().getTopLeft(),
                                       surface.outline.getBounds().getBottomRight()));
            g.strokePath (surface.outline, juce::PathStrokeType (3.0f));
        }
    }

    /** A cymbal seen at an angle: lathed bronze with a bell, highlights across the grooves. */
    void drawCymbal (juce::Graphics& g, const PadSurface& surface, juce::int64 seed)
    {
        const auto c = surface.centre;
        const auto rx = surface.radiusX;
        const auto squash = surface.radiusY / surface.radiusX;

        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::scale (1.0f, squash, c.x, c.y));
        const juce::Rectangle<float> disc (c.x - rx, c.y - rx, 2.0f * rx, 2.0f * rx);

        g.setGradientFill (juce::ColourGradient (Colour (0xffe8c36a), c, Colour (0xff9a7228), c + Point (rx, 0.0f), true));
        g.fillEllipse (disc);

        juce::Random random (seed);

        for (float r = rx * 0.26f; r < rx; r += 1.6f)
        {
            g.setColour ((random.nextBool() ? Colour (0xff5a3e10) : Colour (0xfffff0c0)).withAlpha (0.05f + 0.07f * random.nextFloat()));
            g.drawEllipse (disc.withSizeKeepingCentre (2.0f * r, 2.0f * r), 0.8f);
        }

        // The light catches the grooves in two opposite wedges.
        for (auto [angle, alpha] : { std::pair { -2.4f, 0.38f }, std::pair { 0.75f, 0.24f } })
        {
            juce::Path wedge;
            wedge.addPieSegment (disc, angle - 0.22f, angle + 0.22f, 0.25f);
            g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (alpha), c,
                                                     Colours::white.withAlpha (0.0f), c + Point (rx, 0.0f), true));
            g.fillPath (wedge);
        }

        const auto bell = disc.withSizeKeepingCentre (rx * 0.5f, rx * 0.5f);
        g.setGradientFill (juce::ColourGradient (Colour (0xfff6dc96), bell.getCentre() - Point (rx * 0.08f, rx * 0.1f),
                                                 Colour (0xffa57a2c), bell.getBottomRight(), true));
        g.fillEllipse (bell);
        g.setColour (Colour (0xff5a3e10).withAlpha (0.5f));
        g.drawEllipse (bell, 1.0f);
        g.setColour (Colour (0xff4a3208));
        g.drawEllipse (disc, 1.4f / squash);
    }

    void drawStand (juce::Graphics& g, Point top, float length, float spread)
    {
        const auto foot = top + Point (0.0f, length);
        g.setColour (Colour (0xff2a2c30));

        for (auto dx : { -spread, spread * 0.4f, spread })
            drawRod (g, foot - Point (0.0f, spread * 0.9f), foot + Point (dx, dx == spread * 0.4f ? spread * 0.3f : 0.0f), 2.2f, Colour (0xff8d9197));

        drawRod (g, top, foot, 3.4f, Colour (0xffb4b8be));
    }

    /** The two-bell agogô lying on its side, mouths to the right, joined by a bent rod. */
    void drawAgogo (juce::Graphics& g, const PadSurface& low, const PadSurface& high)
    {
        const auto bellPath = [] (const PadSurface& s)
        {
            // A cone that narrows to the left, filling the pad's ellipse.
            const auto c = s.centre;
            const auto rx = s.radiusX, ry = s.radiusY;
            juce::Path p;
            p.startNewSubPath (c.x - rx, c.y - ry * 0.22f);
            p.cubicTo (c.x - rx * 0.2f, c.y - ry * 0.6f, c.x + rx * 0.5f, c.y - ry * 0.95f, c.x + rx * 0.92f, c.y - ry * 0.85f);
            p.quadraticTo (c.x + rx * 1.02f, c.y, c.x + rx * 0.92f, c.y + ry * 0.85f);
            p.cubicTo (c.x + rx * 0.5f, c.y + ry * 0.95f, c.x - rx * 0.2f, c.y + ry * 0.6f, c.x - rx, c.y + ry * 0.22f);
            p.quadraticTo (c.x - rx * 1.06f, c.y, c.x - rx, c.y - ry * 0.22f);
            p.closeSubPath();
            return p;
        };

        // The handle: from each bell's narrow end, bent round to the left.
        const auto a = Point (low.centre.x - low.radiusX + 2.0f, low.centre.y);
        const auto b = Point (high.centre.x - high.radiusX + 2.0f, high.centre.y);
        juce::Path handle;
        handle.startNewSubPath (a);
        handle.cubicTo (a + Point (-26.0f, 2.0f), b + Point (-26.0f, -2.0f), b);
        g.setColour (Colour (0xff3c3f44));
        g.strokePath (handle, juce::PathStrokeType (4.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (Colour (0xffb9bdc3));
        g.strokePath (handle, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        for (const auto* s : { &low, &high })
        {
            const auto body = bellPath (*s);
            const auto area = body.getBounds();
            g.setGradientFill (across (materials::nickel, { area.getCentreX(), area.getY() }, { area.getCentreX(), area.getBottom() }));
            g.fillPath (body);
            g.setColour (Colour (0xff2a2c30));
            g.strokePath (body, juce::PathStrokeType (0.9f));

            // The open mouth at the wide end, dark inside, its lip catching the light.
            const juce::Rectangle<float> mouth (s->centre.x + s->radiusX * 0.8f, s->centre.y - s->radiusY * 0.86f,
                                                s->radiusX * 0.22f, s->radiusY * 1.72f);
            g.setColour (Colour (0xff141518));
            g.fillEllipse (mouth);
            g.setColour (Colour (0xffe6e9ec));
            g.drawEllipse (mouth, 1.1f);
        }
    }

    /** A gourd maraca: a round shell on a wooden handle. */
    void drawMaraca (juce::Graphics& g, const PadSurface& s)
    {
        const auto c = s.centre;
        const auto grip = c + Point (s.radiusX * 0.62f, s.radiusY * 0.7f);
        drawRod (g, grip, grip + Point (22.0f, 30.0f), 8.0f, Colour (0xffc89a5c));

        const auto area = s.outline.getBounds();
        g.setGradientFill (juce::ColourGradient (Colour (0xfff0d7a4), area.getCentre() - Point (area.getWidth() * 0.18f, area.getHeight() * 0.2f),
                                                 Colour (0xffa4743a), area.getBottomRight(), true));
        g.fillPath (s.outline);

        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (s.outline);

        // Painted bands low on the shell, where they leave the name readable.
        for (auto [offset, colour] : { std::pair { 0.55f, Colour (0xffa8322a) }, std::pair { 0.78f, Colour (0xff2f6a3a) } })
        {
            juce::Path band;
            band.addCentredArc (c.x, c.y - s.radiusY * 1.2f, s.radiusX * 1.4f, s.radiusY * (1.2f + offset), 0.0f,
                                juce::MathConstants<float>::pi * 0.6f, juce::MathConstants<float>::pi * 1.4f, true);
            g.setColour (colour.withAlpha (0.75f));
            g.strokePath (band, juce::PathStrokeType (2.6f));
        }
    }

    /** A metal tube shaker with tapered ends, lying on the rug. */
    void drawGanza (juce::Graphics& g, const PadSurface& s)
    {
        const auto area = s.outline.getBounds();
        g.setGradientFill (across (materials::aluminium, { area.getCentreX(), area.getY() }, { area.getCentreX(), area.getBottom() }));
        g.fillPath (s.outline);

        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (s.outline);

        for (auto x : { 0.12f, 0.2f, 0.8f, 0.88f })
        {
            const auto px = area.getX() + area.getWidth() * x;
            g.setColour (Colour (0xff3a3d42).withAlpha (0.55f));
            g.drawLine (px, area.getY(), px, area.getBottom(), 1.2f);
            g.setColour (Colours::white.withAlpha (0.35f));
            g.drawLine (px + 1.2f, area.getY(), px + 1.2f, area.getBottom(), 0.6f);
        }

        g.setColour (Colour (0xff2a2c30));
        g.strokePath (s.outline, juce::PathStrokeType (1.0f));
    }

    /** A stick for the tamborim and a felt mallet for the surdo, lying on the floor. */
    void drawLooseSticks (juce::Graphics& g)
    {
        drawRod (g, { 96.0f, 420.0f }, { 138.0f, 398.0f }, 4.0f, Colour (0xff2b2b2e));
        drawRod (g, { 104.0f, 430.0f }, { 148.0f, 410.0f }, 4.0f, Colour (0xff2b2b2e));

        drawRod (g, { 372.0f, 585.0f }, { 452.0f, 556.0f }, 5.0f, Colour (0xffc89a5c));
        const juce::Rectangle<float> felt (446.0f, 543.0f, 24.0f, 22.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xffeeeae2), felt.getTopLeft(), Colour (0xff9c968c), felt.getBottomRight(), false));
        g.fillEllipse (felt);
    }

    /** How far each shell reaches from its head: down for a standing drum, sideways or back for
        one lying on its side or facing the front. */
    Point shellDepth (int track)
    {
        static const std::pair<int, Point> depths[] {
            { 1, { 0.0f, 82.0f } },  { 2, { 0.0f, 70.0f } },   { 3, { 0.0f, 6.0f } },    { 4, { 0.0f, 9.0f } },
            { 5, { 6.0f, -6.0f } },  { 7, { 44.0f, -17.0f } }, { 8, { 9.0f, -12.0f } },  { 9, { 0.0f, 80.0f } },
            { 10, { 0.0f, 48.0f } }, { 15, { 0.0f, 50.0f } },  { 16, { 0.0f, 58.0f } },  { 17, { 6.0f, -6.0f } },
            { 19, { 0.0f, 48.0f } }, { 20, { 0.0f, 40.0f } },
        };

        for (const auto& [t, depth] : depths)
            if (t == track)
                return depth;

        return {};
    }

    const PadSurface& pad (int track)
    {
        static const auto surfaces = []
        {
            std::array<PadSurface, numPads> all;

            for (int i = 0; i < numPads; ++i)
                all[(size_t) i] = padSurface (i);

            return all;
        }();

        return surfaces[(size_t) track - 1];
    }

    /** Floor shadows, cast down and to the right by the light above the kit. */
    void drawShadows (juce::Graphics& g)
    {
        // A standing drum shades the floor beyond its foot; anything lying down, just around it.
        for (int track = 1; track <= numPads; ++track)
        {
            const auto depth = shellDepth (track);
            const auto& s = pad (track);

            if (depth.y > 20.0f)
                castShadow (g, headOf (s).scaled (1.1f).path(), { 20.0f, depth.y + 10.0f }, 14, 0.7f);
            else if (padInstrument (track - 1) != Instrument::hiHat && padInstrument (track - 1) != Instrument::crash)
                castShadow (g, s.outline, { 6.0f, 8.0f }, 6, 0.6f);
        }

        castShadow (g, pad (12).outline, { 8.0f, 150.0f }, 16, 0.25f);
        castShadow (g, pad (13).outline, { 8.0f, 170.0f }, 16, 0.25f);
    }
}

void drawKit (juce::Graphics& g)
{
    drawShadows (g);
    drawLooseSticks (g);

    // Back to front: the farther an instrument stands, the higher it is in the picture.
    drawStand (g, pad (12).centre, 170.0f, 26.0f);
    auto lowerHiHat = pad (12);
    lowerHiHat.centre += Point (0.0f, 5.0f);
    drawCymbal (g, lowerHiHat, 12);
    drawCymbal (g, pad (12), 121);
    drawRod (g, pad (12).centre, pad (12).centre - Point (0.0f, 24.0f), 2.4f, Colour (0xffb4b8be));

    drawStand (g, pad (13).centre, 150.0f, 30.0f);
    drawCymbal (g, pad (13), 131);
    g.setColour (Colour (0xff202124));
    g.fillEllipse (juce::Rectangle<float> (9.0f, 5.0f).withCentre (pad (13).centre - Point (0.0f, 3.0f)));

    drawAgogo (g, pad (18), pad (11));
    drawMaraca (g, pad (6));
    drawGanza (g, pad (14));

    drawDrum (g, pad (3), { shellDepth (3), &materials::gunmetal, whiteHead, 8, false, 2.4f }, 3);
    drawDrum (g, pad (1), { shellDepth (1), &materials::aluminium, whiteHead, 10, true, 4.5f }, 1);
    drawCuica (g, pad (15), shellDepth (15), 15);
    drawCuica (g, pad (7), shellDepth (7), 7);
    drawCuica (g, pad (16), shellDepth (16), 16);
    drawDrum (g, pad (9), { shellDepth (9), &materials::steel, whiteHead, 10, true, 2.6f }, 9);
    drawDrum (g, pad (10), { shellDepth (10), &materials::blueLacquer, whiteHead, 8, false, 3.5f }, 10);
    drawCuica (g, pad (8), shellDepth (8), 8);
    drawPandeiro (g, pad (4), shellDepth (4), 4);
    drawDrum (g, pad (2), { shellDepth (2), &materials::redLacquer, whiteHead, 10, false, 4.0f }, 2);
    drawCuica (g, pad (20), shellDepth (20), 20);
    drawPandeiro (g, pad (5), shellDepth (5), 5);
    drawCuica (g, pad (19), shellDepth (19), 19);
    drawPandeiro (g, pad (17), shellDepth (17), 17);
}

} // namespace resgen
