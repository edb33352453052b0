#pragma once

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>

/* Drawing helpers shared by the scene and the instruments of the kit picture. */
namespace resgen::paint
{

using Point = juce::Point<float>;
using juce::Colour;
namespace Colours = juce::Colours;

/** An ellipse turned clockwise by `angle`; `at(phi)` walks its rim. */
struct Ellipse
{
    juce::Point<float> centre;
    float rx, ry, angle = 0.0f;

    juce::Point<float> at (float phi) const;
    juce::Point<float> outwardNormal (float phi) const;   // not normalised
    juce::Path path() const;
    Ellipse movedBy (juce::Point<float> offset) const     { return { centre + offset, rx, ry, angle }; }
    Ellipse scaled (float factor) const                   { return { centre, rx * factor, ry * factor, angle }; }

    /** The angle where the half of the rim that faces along `direction` starts; that half runs
        from here through +pi. */
    float facingHalfStart (juce::Point<float> direction) const;

    /** The rim from `from` to `to` (radians) as an open polyline. */
    juce::Path arc (float from, float to) const;
};

/** A material as colour stops across a lit cylinder, dark edge to dark edge. */
struct Material
{
    std::initializer_list<std::pair<float, juce::uint32>> stops;
};

namespace materials
{
    extern const Material chrome, nickel, aluminium, steel, brass, redLacquer, blueLacquer, wood, darkWood, gunmetal;
}

/** A gradient of `material` laid from `from` to `to`. */
juce::ColourGradient across (const Material& material, juce::Point<float> from, juce::Point<float> to);

/** Fills the solid swept by moving `face` along `depth`, shaded across the sweep: the shell of
    a drum, the frame of a tambourine, the body of a bell. */
void fillExtrusion (juce::Graphics&, const juce::Path& face, juce::Point<float> depth, const Material&);

/** The two extreme points of `path` across `direction` (left and right of it). */
std::pair<juce::Point<float>, juce::Point<float>> extremesAcross (const juce::Path& path, juce::Point<float> direction);

/** A soft shadow of `shape` on the floor. */
void castShadow (juce::Graphics&, const juce::Path& shape, juce::Point<float> offset, int blurRadius, float opacity);

/** A rod or tube from a to b with a highlight along it. */
void drawRod (juce::Graphics&, juce::Point<float> a, juce::Point<float> b, float thickness, juce::Colour base);

/** A screw head with a slot. */
void drawScrew (juce::Graphics&, juce::Point<float> centre, float radius, float slotAngle);

/** Scatters `count` faint blotches of `colour` inside `area` (clipped by the caller): texture for
    skins, wood and fabric. */
void speckle (juce::Graphics&, juce::Rectangle<float> area, int count, float maxRadius, juce::Colour colour, juce::int64 seed);

} // namespace resgen::paint
