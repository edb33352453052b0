#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/* The generator of the product's own recordings and kit picture. It is a pure function of
   this source: the files it returns are the ones committed in resources/, byte for byte. */
namespace resgen
{

struct GeneratedFile
{
    juce::String name;
    juce::MemoryBlock data;
};

/** The twelve WAV files and the picture, in the order of the sample-name table, picture last. */
std::vector<GeneratedFile> generateAll();

/** The kit picture, 850 by 638, opaque. Without instruments it shows the bare stage, floor
    and panels; that is what a pad would show if no instrument were drawn under it. */
juce::Image drawPicture (bool withInstruments = true);

/** The picture as PNG bytes. */
juce::MemoryBlock encodePng (const juce::Image&);

} // namespace resgen
