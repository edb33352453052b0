#pragma once

namespace zazuro
{

/** Whether the XML text of a state block (as juce::AudioProcessor::getXmlFromBinary unwraps
    it) can go to the framework's XML parser: see parsesSafely. A block without text is safe,
    since nothing is parsed. Any thread but the audio thread. */
bool stateBlockIsSafe (const void* data, int sizeInBytes);

} // namespace zazuro
