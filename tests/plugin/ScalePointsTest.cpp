// The build step that gives the LV2 description's scale points plain values, on small
// descriptions in the form JUCE's LV2 helper writes.
#include "ScalePoints.h"
#include "support/TestProcessor.h"

namespace
{
/** A description with pitch1's menu cut to two points and ef1's to one, values as given. */
juce::String description (const char* minusSixValue, const char* threeLabel, const char* threeValue, const char* secondId = "ef1")
{
    // The arguments are spliced in as raw text, so a case can hand the rewrite a value that is no
    // number or a label that is no quoted text; starting from a juce::String makes each following
    // + a String concatenation.
    return juce::String ("@prefix plug:  <" ZAZURO_LV2_URI ":> .\n"
                         "\n"
                         "plug:pitch1\n"
                         "\ta lv2:Parameter ;\n"
                         "\trdfs:label \"Pitch1\" ;\n"
                         "\tlv2:minimum -6 ;\n"
                         "\tlv2:maximum 6\t ;\n"
                         "\tlv2:portProperty lv2:enumeration ;\n"
                         "\tlv2:scalePoint [\n"
                         "\t\trdfs:label \"-6\" ;\n"
                         "\t\trdf:value ") + minusSixValue + " ;\n"
           "\t], [\n"
           "\t\trdfs:label \"" + threeLabel + "\" ;\n"
           "\t\trdf:value " + threeValue + " ;\n"
           "\t] .\n"
           "\n"
           "plug:" + secondId + "\n"
           "\ta lv2:Parameter ;\n"
           "\tlv2:scalePoint [\n"
           "\t\trdfs:label \"on\" ;\n"
           "\t\trdf:value 1 ;\n"
           "\t] .\n";
}

// Each call builds its own engine and gives the rewrite a lookup from parameter ID to that
// engine's ranged parameter, null when no ID matches, which is how an id such as pitch21 gets
// refused.
zazuro::lv2::ScalePointRewrite rewrite (const juce::String& ttl)
{
    MultiOutSynth processor;
    return zazuro::lv2::withPlainScalePointValues (ttl, [&processor] (const juce::String& id)
    {
        const juce::RangedAudioParameter* found = nullptr;

        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged->getParameterID() == id)
                found = ranged;

        return found;
    });
}
} // namespace

TEST (Lv2ScalePoints, NormalisedValuesBecomeThePlainValuesTheLabelsNameAndStaySo)
{
    // pitch1 spans -6 to 6, so normalised 0 is plain -6 and normalised 0.75 is -6 + 0.75 × 12 = 3;
    // three points are counted, pitch1's two and ef1's one, and only pitch1's two change.
    const auto first = rewrite (description ("0", "3", "0.75"));
    ASSERT_EQ (first.error, juce::String());
    EXPECT_EQ (first.ttl, description ("-6", "3", "3"));
    EXPECT_EQ (first.points, 3);
    EXPECT_EQ (first.rewritten, 2);

    // Fed its own output, the rewrite finds every value already plain and changes nothing.
    const auto again = rewrite (first.ttl);
    ASSERT_EQ (again.error, juce::String());
    EXPECT_EQ (again.ttl, first.ttl);
    EXPECT_EQ (again.rewritten, 0);
}

TEST (Lv2ScalePoints, ADescriptionInAnotherFormIsRefused)
{
    struct Case
    {
        juce::String ttl;
        const char* because;
    };

    const Case cases[] {
        { description ("0", "3", "0.75", "pitch21"), "\"pitch21\" is not a parameter" },
        { description ("0", "3.5", "0.79"), "names no value" },
        { description ("0", "3", "0.5"), "neither the plain nor the normalised" },
        { description ("0", "3", "three"), "neither the plain nor the normalised" },
        { description ("0", "3", "0.75").replace ("\"3\"", "3"), "not a quoted text" },
    };

    // Each refusal is matched by a phrase of its error text; on failure the message shows that
    // phrase and the error actually given.
    for (const auto& c : cases)
    {
        const auto result = rewrite (c.ttl);
        EXPECT_TRUE (result.error.contains (c.because)) << c.because << ", not: " << result.error;
    }
}
