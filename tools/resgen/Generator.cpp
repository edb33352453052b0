/*
 * Builds every generated file in order: each recording is rendered and encoded as WAV, then the
 * kit picture is drawn, encoded as PNG and appended last.
 */
#include "Generator.h"
#include "Recordings.h"

namespace resgen
{

std::vector<GeneratedFile> generateAll()
{
    std::vector<GeneratedFile> files;

    for (const auto& recording : recordings())
        files.push_back ({ recording.fileName, encodeWav (recording, renderChannels (recording)) });

    files.push_back ({ "batback6.png", encodePng (drawPicture()) });
    return files;
}

juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

} // namespace resgen
