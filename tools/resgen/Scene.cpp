// The stage behind the kit and the hardware panels in front of it.

#include "Generator.h"
#include "Geometry.h"
#include "Painting.h"
#include "Picture.h"

namespace resgen
{
namespace
{
    using namespace paint;

    // The curtain fills from the top down to here, and the floor fills from here to the bottom.
    constexpr float floorLine = 250.0f;           // where the curtain meets the stage
    // Lies above the top edge of the picture, so floor seams converge upwards towards it.
    const Point vanishingPoint { 425.0f, -380.0f };

    // The rug under the kit, in perspective: narrower at the back.
    juce::Path rugOutline (float inset)
    {
        // The rug's left edge runs from x = 150 at the back (y = 262) to x = 90 at the front (y =
        // 628); the right edge from 700 to 760.
        const auto leftAt = [] (float y)  { return 150.0f + (90.0f - 150.0f) * (y - 262.0f) / (628.0f - 262.0f); };
        const auto rightAt = [] (float y) { return 700.0f + (760.0f - 700.0f) * (y - 262.0f) / (628.0f - 262.0f); };
        // The back edge moves in by only 0.6 of the inset, for foreshortening. Inset 14 gives top
        // 270.4 and bottom 614, with the left edge at 148.6 + 14 = 162.6 along the top.
        const auto top = 262.0f + inset * 0.6f, bottom = 628.0f - inset;

        juce::Path rug;
        rug.addQuadrilateral (leftAt (top) + inset, top, rightAt (top) - inset, top,
                              rightAt (bottom) - inset, bottom, leftAt (bottom) + inset, bottom);
        return rug.createPathWithRoundedCorners (6.0f);
    }

    void drawCurtain (juce::Graphics& g)
    {
        // A fixed seed gives the same fold widths on every run, and so an identical curtain.
        juce::Random random (2024);
        // Starting left of zero and adding one pixel to each fill avoids a bare edge and hairline
        // gaps between anti-aliased folds.
        auto x = -10.0f;

        while (x < (float) pictureWidth)
        {
            // Folds are 26 to 44 px wide, dark at both sides and brightest just past the middle
            // (0.6).
            const auto width = 26.0f + 18.0f * random.nextFloat();
            auto fold = juce::ColourGradient::horizontal (Colour (0xff2a0608), x, Colour (0xff2a0608), x + width);
            fold.addColour (0.45, Colour (0xff7c1a22));
            fold.addColour (0.6, Colour (0xff9a2a30));
            g.setGradientFill (fold);
            g.fillRect (juce::Rectangle<float> (x, 0.0f, width + 1.0f, floorLine));
            x += width;
        }

        // Light falls on the lower curtain; the top stays in the dark.
        g.setGradientFill (juce::ColourGradient::vertical (Colours::black.withAlpha (0.65f), 0.0f,
                                                           Colours::black.withAlpha (0.0f), floorLine));
        g.fillRect (0.0f, 0.0f, (float) pictureWidth, floorLine);

        // Two stage lights from above pick out patches of the lower curtain.
        for (auto centre : { Point (110.0f, 205.0f), Point (600.0f, 215.0f) })
        {
            g.setGradientFill (juce::ColourGradient (Colour (0xffffd9a0).withAlpha (0.16f), centre,
                                                     Colour (0xffffd9a0).withAlpha (0.0f), centre + Point (150.0f, 0.0f), true));
            // The square is the gradient's full diameter, so the light fades to nothing before the
            // fill's edges.
            g.fillRect (juce::Rectangle<float> (300.0f, 300.0f).withCentre (centre));
        }

        // A valance with a gold fringe across the top.
        juce::Path valance;
        valance.startNewSubPath (0.0f, 0.0f);
        valance.lineTo ((float) pictureWidth, 0.0f);

        // Scallops run from right to left, each 42.5 px wide, dipping to y = 44 between points at
        // y = 30. closeSubPath then returns to the top-left corner.
        for (float px = (float) pictureWidth; px >= 0.0f; px -= 42.5f)
            valance.quadraticTo (px - 21.25f, 44.0f, px - 42.5f, 30.0f);

        valance.closeSubPath();
        g.setGradientFill (juce::ColourGradient::vertical (Colour (0xff3a080c), 0.0f, Colour (0xff6a141a), 40.0f));
        g.fillPath (valance);
        g.setColour (Colour (0xffb08a3a));
        g.strokePath (valance, juce::PathStrokeType (2.0f));
    }

    void drawFloor (juce::Graphics& g)
    {
        const juce::Rectangle<float> stage (0.0f, floorLine, (float) pictureWidth, (float) pictureHeight - floorLine);
        g.setGradientFill (juce::ColourGradient::vertical (Colour (0xff4a3018), floorLine, Colour (0xff8a5e34), (float) pictureHeight));
        g.fillRect (stage);

        // Boards running towards the back, each a shade of its own, with the seams between them.
        juce::Random random (77);
        const auto boardWidth = 46.0f;

        // Boards are laid out by their front edge, far beyond both sides of the picture. Near the
        // floor line they are squeezed towards the vanishing x, so the extra range keeps the back
        // of the floor covered.
        for (float x = -700.0f; x < 1550.0f; x += boardWidth)
        {
            const auto towards = [&] (float bottomX, float y)
            {
                // t is 0 at the vanishing point and 1 at the bottom edge, so a board edge at
                // bottomX slides linearly towards x = 425 as y rises.
                const auto t = (y - vanishingPoint.y) / ((float) pictureHeight - vanishingPoint.y);
                return vanishingPoint.x + (bottomX - vanishingPoint.x) * t;
            };

            juce::Path board;
            board.addQuadrilateral (towards (x, floorLine), floorLine, towards (x + boardWidth, floorLine), floorLine,
                                    x + boardWidth, (float) pictureHeight, x, (float) pictureHeight);
            // Seed 77 gives each board the same faint darkening or warm tint, at alpha 0.03 to
            // 0.10, on every run.
            g.setColour ((random.nextBool() ? Colours::black : Colour (0xffffe0b0)).withAlpha (0.03f + 0.07f * random.nextFloat()));
            g.fillPath (board);
            g.setColour (Colour (0xff22140a).withAlpha (0.7f));
            g.drawLine (towards (x, floorLine), floorLine, x, (float) pictureHeight, 1.2f);
        }

        // A dark band where the floor meets the curtain.
        g.setColour (Colours::black.withAlpha (0.5f));
        g.fillRect (0.0f, floorLine, (float) pictureWidth, 3.0f);
    }

    void drawRug (juce::Graphics& g)
    {
        // The shadow is drawn first, so the rug covers all of it but the 3 px below.
        castShadow (g, rugOutline (0.0f), { 0.0f, 3.0f }, 5, 0.5f);

        g.setColour (Colour (0xff8a3422));
        g.fillPath (rugOutline (0.0f));

        const auto field = rugOutline (14.0f);
        g.setColour (Colour (0xffd2bf98));
        g.fillPath (field);

        {
            // speckle relies on its caller's clip. The saved state limits the texture to the light
            // field, and the scope restores the clip before the borders are stroked.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (field);
            speckle (g, field.getBounds(), 2600, 2.2f, Colour (0xff8a7450).withAlpha (0.10f), 5);
            speckle (g, field.getBounds(), 1200, 1.6f, Colour (0xfffff4dc).withAlpha (0.12f), 6);
        }

        g.setColour (Colour (0xffc9a048));
        g.strokePath (rugOutline (5.0f), juce::PathStrokeType (1.4f));
        g.setColour (Colour (0xff5a2014));
        g.strokePath (field, juce::PathStrokeType (1.6f));

        // The fringe along the front edge.
        g.setColour (Colour (0xffe6dcc4));

        // The fringe spans x = 94 to 757, roughly the rug's front edge (90 to 760), hanging from y
        // = 628.
        for (float x = 94.0f; x < 757.0f; x += 4.0f)
            g.drawLine (x, 628.0f, x + 0.8f, 634.0f, 1.2f);
    }

    void drawSpotlight (juce::Graphics& g)
    {
        const Point centre { 440.0f, 430.0f };
        // Radial light of radius 430. Filling the whole picture lets it fall on the curtain, floor
        // and rug alike.
        g.setGradientFill (juce::ColourGradient (Colour (0xfffff2d8).withAlpha (0.22f), centre,
                                                 Colour (0xfffff2d8).withAlpha (0.0f), centre + Point (430.0f, 0.0f), true));
        g.fillRect (0, 0, pictureWidth, pictureHeight);
    }

    void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, float corner, Colour top, Colour bottom, juce::int64 seed)
    {
        juce::Path outline;
        outline.addRoundedRectangle (area, corner);
        // Shadow first, so the panel body covers its inner part.
        castShadow (g, outline, { 0.0f, 4.0f }, 10, 0.7f);

        g.setGradientFill (juce::ColourGradient::vertical (top, area.getY(), bottom, area.getBottom()));
        g.fillPath (outline);

        // Brushed metal: fine horizontal streaks.
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (outline);
            juce::Random random (seed);

            // One streak per pixel row, randomly lighter or darker. The seed makes each panel's
            // streaks repeat on every run.
            for (auto y = area.getY(); y < area.getBottom(); y += 1.0f)
            {
                g.setColour ((random.nextBool() ? Colours::white : Colours::black).withAlpha (0.025f * random.nextFloat()));
                g.fillRect (area.getX(), y, area.getWidth(), 1.0f);
            }
        }

        g.setColour (Colours::white.withAlpha (0.18f));
        // A faint light line one pixel lower, under the black outline, reads as a lit lower edge.
        g.strokePath (outline, juce::PathStrokeType (1.0f), juce::AffineTransform::translation (0.0f, 1.0f));
        g.setColour (Colours::black.withAlpha (0.85f));
        g.strokePath (outline, juce::PathStrokeType (1.0f));
    }

    /** A recess in a panel: darker at the top where the edge shades it, lit along the bottom rim. */
    void drawWell (juce::Graphics& g, const juce::Path& shape, Colour floor)
    {
        const auto area = shape.getBounds();
        g.setGradientFill (juce::ColourGradient::vertical (floor.darker (0.5f), area.getY(), floor.brighter (0.15f), area.getBottom()));
        g.fillPath (shape);
        g.setColour (Colours::black.withAlpha (0.6f));
        g.strokePath (shape, juce::PathStrokeType (1.2f));
        g.setColour (Colours::white.withAlpha (0.16f));
        // The white copy shifted 1.2 px down shows only along the bottom rim, as the lit lip of
        // the recess.
        g.strokePath (shape, juce::PathStrokeType (1.0f), juce::AffineTransform::translation (0.0f, 1.2f));
    }

    juce::Path roundWell (juce::Rectangle<int> area, float grow)
    {
        juce::Path p;
        // A negative grow shrinks the well inside its zone, as the track knobs use with -1.
        p.addEllipse (area.toFloat().expanded (grow));
        return p;
    }

    juce::Path slotWell (juce::Rectangle<float> area, float corner)
    {
        juce::Path p;
        p.addRoundedRectangle (area, corner);
        return p;
    }

    void drawControlStrip (juce::Graphics& g)
    {
        // Extending the top to -8 pushes the panel's upper rounded corners and outline off the
        // picture, so the strip seems to continue above it.
        const auto strip = zones::controlStrip.toFloat().withTop (-8.0f);
        drawPanel (g, strip, 8.0f, Colour (0xff2c2f35), Colour (0xff15171a), 11);

        const Colour wellFloor (0xff3c4048);
        drawWell (g, roundWell (zones::levelKnob, 1.0f), wellFloor);

        for (int k = 0; k < 5; ++k)
            drawWell (g, roundWell (zones::trackKnob (k), -1.0f), wellFloor);

        drawWell (g, slotWell (zones::volumeFader.toFloat().expanded (1.0f, 2.0f), 4.0f), wellFloor);
        g.setColour (Colours::black.withAlpha (0.8f));
        // A 2 × 52 px groove centred on the fader zone.
        g.fillRect (juce::Rectangle<float> (2.0f, 52.0f).withCentre (zones::volumeFader.toFloat().getCentre()));

        for (int k = 0; k < 5; ++k)
            drawWell (g, slotWell (zones::trackSwitch (k).toFloat().expanded (1.5f), 2.0f), Colour (0xff30343a));

        for (auto p : { Point (207.0f, 101.0f), Point (673.0f, 101.0f), Point (673.0f, 7.0f) })
            drawScrew (g, p, 3.2f, 0.6f);
    }

    void drawPlaque (juce::Graphics& g)
    {
        const auto area = zones::kitPlaque.toFloat().reduced (0.5f);
        juce::Path outline;
        outline.addRoundedRectangle (area, 6.0f);
        castShadow (g, outline, { 2.0f, 5.0f }, 8, 0.7f);

        // A diagonal gradient from the top-left to the bottom-right corner, for a brass look.
        g.setGradientFill (juce::ColourGradient (Colour (0xffb8944e), area.getTopLeft(), Colour (0xff7a5a28), area.getBottomRight(), false));
        g.fillPath (outline);
        g.setColour (Colour (0xff3a2a10));
        g.strokePath (outline, juce::PathStrokeType (1.4f));
        g.setColour (Colour (0xfff0d898).withAlpha (0.5f));
        g.strokePath (outline, juce::PathStrokeType (1.0f), juce::AffineTransform::translation (0.5f, 1.2f));

        // The inset that carries the kit's name in white.
        drawWell (g, slotWell ({ 367.0f, 135.0f, 142.0f, 29.0f }, 4.0f), Colour (0xff4a3820));

        for (auto p : { Point (362.0f, 102.0f), Point (513.0f, 102.0f), Point (362.0f, 163.0f), Point (513.0f, 163.0f) })
            drawScrew (g, p, 2.6f, 2.2f);
    }

    void drawRightColumn (juce::Graphics& g)
    {
        const auto area = zones::rightColumn.toFloat();
        // The shadow comes from a thin bar along the column's bottom, 4 px wider each side, not
        // from the whole column, so it shows only below the panel.
        castShadow (g, slotWell ({ area.getX() - 4.0f, area.getBottom() - 6.0f, area.getWidth() + 8.0f, 12.0f }, 6.0f),
                    { 0.0f, 4.0f }, 10, 0.8f);
        drawPanel (g, area, 6.0f, Colour (0xff272a30), Colour (0xff141619), 23);

        drawWell (g, slotWell (zones::trackNameField.toFloat().expanded (1.0f), 3.0f), Colour (0xff0c0d0f));

        for (int k = 0; k < 4; ++k)
            drawWell (g, slotWell (zones::kitButton (k).toFloat().expanded (2.0f), 4.0f), Colour (0xff22252a));

        // Each divider is a dark line with a faint light line one pixel below, read as an engraved
        // groove.
        for (auto y : { 104.0f, 220.0f })
        {
            g.setColour (Colours::black.withAlpha (0.7f));
            g.drawHorizontalLine ((int) y, area.getX() + 10.0f, area.getRight() - 10.0f);
            g.setColour (Colours::white.withAlpha (0.1f));
            g.drawHorizontalLine ((int) y + 1, area.getX() + 10.0f, area.getRight() - 10.0f);
        }

        for (auto p : { Point (726.0f, 51.0f), Point (824.0f, 51.0f), Point (726.0f, 294.0f), Point (824.0f, 294.0f) })
            drawScrew (g, p, 2.8f, 1.0f);
    }
}

void drawStage (juce::Graphics& g)
{
    // Order matters: the floor covers nothing of the curtain since it starts at floorLine, the rug
    // lies on the floor, and the spotlight comes last so its light also falls on the rug.
    drawCurtain (g);
    drawFloor (g);
    drawRug (g);
    drawSpotlight (g);
}

void drawVignette (juce::Graphics& g)
{
    const Point centre { 440.0f, 400.0f };
    // The gradient's radius is the distance to (-40, -40), about 651 px. It stays clear out to
    // 0.55 of that (about 358 px), then darkens to 0.6 black at the corners.
    juce::ColourGradient shade (Colours::black.withAlpha (0.0f), centre, Colours::black.withAlpha (0.6f), { -40.0f, -40.0f }, true);
    shade.addColour (0.55, Colours::black.withAlpha (0.0f));
    g.setGradientFill (shade);
    g.fillRect (0, 0, pictureWidth, pictureHeight);
}

void drawPanels (juce::Graphics& g)
{
    drawControlStrip (g);
    drawPlaque (g);
    drawRightColumn (g);
}

juce::Image drawPicture (bool withInstruments)
{
    // A software image keeps its pixels in memory.
    juce::Image image (juce::Image::RGB, pictureWidth, pictureHeight, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    drawStage (g);

    // With withInstruments false the result is the empty stage with its panels.
    if (withInstruments)
        drawKit (g);

    // The vignette comes before the panels, so the panels are not darkened by it.
    drawVignette (g);
    drawPanels (g);
    return image;
}

} // namespace resgen
