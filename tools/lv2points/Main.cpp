// zazuro_lv2_points: gives the scale points of the plug-in's LV2 description the plain values
// that their labels name, after JUCE's helper has written the description with normalised
// ones. Run by the build right after that helper; a description it cannot read fails the build.
//
//   zazuro_lv2_points <bundle>/dsp.ttl

#include "ScalePoints.h"

#include "parameters/PluginParameters.h"

#include <iostream>
#include <map>

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: zazuro_lv2_points <bundle>/dsp.ttl\n";
        return 2;
    }

    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
    const auto ttl = file.loadFileAsString();

    // The parameters as the plug-in makes them. Their defaults play no part in the texts, so
    // each starts at its range's start.
    std::map<juce::String, std::unique_ptr<juce::RangedAudioParameter>> parameters;

    for (int index = 0; index < PluginParameters::numParameters; ++index)
    {
        const auto start = zazuro::familyInfo (zazuro::parameterAt (index).family).start;
        auto parameter = PluginParameters::makeParameter (index, start);
        parameters[parameter->getParameterID()] = std::move (parameter);
    }

    const auto rewrite = zazuro::lv2::withPlainScalePointValues (ttl, [&parameters] (const juce::String& id)
    {
        const auto found = parameters.find (id);
        return found != parameters.end() ? found->second.get() : nullptr;
    });

    const auto failure = [&file] (const juce::String& why)
    {
        std::cerr << file.getFullPathName() << ": " << why << "\n";
        return 1;
    };

    if (rewrite.error.isNotEmpty())
        return failure (rewrite.error);

    // A discrete parameter always gets a menu, so a description without one was not read.
    if (rewrite.points == 0)
        return failure ("no scale points found");

    if (rewrite.rewritten > 0 && ! file.replaceWithText (rewrite.ttl, false, false, "\n"))
        return failure ("cannot be written");

    std::cout << file.getFileName() << ": " << rewrite.points << " scale points in plain values ("
              << rewrite.rewritten << " rewritten)\n";
    return 0;
}
