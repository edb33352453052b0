#pragma once

#include <juce_graphics/juce_graphics.h>

/* The parts of the kit picture, painted in this order by drawPicture (Generator.h). */
namespace resgen
{

/** The stage: curtain, wooden floor, rug and the spotlight on it. */
void drawStage (juce::Graphics&);

/** The twenty instruments of the default kit, each under its pad, with their shadows. */
void drawKit (juce::Graphics&);

/** Darkens the edges of the stage towards the corners. */
void drawVignette (juce::Graphics&);

/** The hardware that carries the editor's controls: the control strip with its knob wells,
    the kit-name plaque and the right-hand column. */
void drawPanels (juce::Graphics&);

} // namespace resgen
