/*
 * Rewrites an LV2 description's scale-point values line by line, tracking the current "plug:"
 * block and whether the line is inside a "[ ... ]" node. A label line stores its text, and the
 * next value line is checked through the named parameter and replaced with the plain value. The
 * first line that fails any check stops the rewrite with an error naming that line.
 */
#include "ScalePoints.h"

#include <optional>

namespace zazuro::lv2
{
namespace
{
// The shapes of JUCE's description, one statement per line: a parameter's block starts at
// "plug:<ID>" in the first column, and each scale point is a "[ ... ]" node holding
// "rdfs:label "<text>" ;" and then "rdf:value <number> ;".
constexpr auto subjectPrefix = "plug:";
constexpr auto labelKey = "rdfs:label ";
constexpr auto valueKey = "rdf:value ";

/** The text between the quotes of `"<text>" ;`. */
std::optional<juce::String> quotedText (const juce::String& statement)
{
    // The last quote closes the text, so quotes inside a label are kept; a lone `"` gives close 0
    // and is refused.
    const auto close = statement.lastIndexOfChar ('"');

    if (! statement.startsWithChar ('"') || close < 1)
        return std::nullopt;

    return statement.substring (1, close);
}

/** The description writes numbers with six significant digits. */
bool nearlyEqual (double a, double b)
{
    // The tolerance is relative to the larger magnitude, with an absolute floor of 1e-5 near zero;
    // for example, 0.75 and 0.750001 differ by 1e-6 and so match.
    return std::abs (a - b) <= 1.0e-5 * juce::jmax (1.0, std::abs (a), std::abs (b));
}
} // namespace

ScalePointRewrite withPlainScalePointValues (const juce::String& ttl, const ParameterLookup& parameterFor)
{
    ScalePointRewrite result;
    auto lines = juce::StringArray::fromLines (ttl);
    juce::String subject;
    bool inPoint = false;
    std::optional<juce::String> label;

    // A refusal returns the counters reached so far and an empty ttl, with a 1-based line number.
    const auto refuse = [&result] (int lineIndex, const juce::String& why)
    {
        result.error = "line " + juce::String (lineIndex + 1) + ": " + why;
        return result;
    };

    for (int i = 0; i < lines.size(); ++i)
    {
        const auto& line = lines[i];
        const auto statement = line.trim();

        if (line.startsWith (subjectPrefix))
        {
            subject = statement.fromFirstOccurrenceOf (subjectPrefix, false, false);
            inPoint = false;
        }
        else if (statement.endsWithChar ('['))
        {
            // Opening a node forgets any earlier label, so a value cannot borrow the previous
            // point's label.
            inPoint = true;
            label.reset();
        }
        else if (statement.startsWithChar (']'))
        {
            inPoint = false;
        }
        else if (inPoint && statement.startsWith (labelKey))
        {
            label = quotedText (statement.fromFirstOccurrenceOf (labelKey, false, false));

            if (! label)
                return refuse (i, subject + ": a scale point's label is not a quoted text");
        }
        else if (inPoint && statement.startsWith (valueKey))
        {
            if (! label)
                return refuse (i, subject + ": a scale point has a value before any label");

            const auto* parameter = parameterFor (subject);

            if (parameter == nullptr)
                return refuse (i, "\"" + subject + "\" is not a parameter of the plug-in");

            // The label goes through the parameter's own text parser; for a 0-to-4 range, "3"
            // gives 0.75 normalised and 3 plain.
            const auto plain = parameter->convertFrom0to1 (parameter->getValueForText (*label));

            // A label that the parser maps onto another value prints as that value's text instead,
            // and is refused.
            if (parameter->getText (parameter->convertTo0to1 (plain), 1024) != *label)
                return refuse (i, subject + ": the label \"" + *label + "\" names no value of the parameter");

            const auto oldText = statement.fromFirstOccurrenceOf (valueKey, false, false)
                                          .upToFirstOccurrenceOf (";", false, false).trim();
            const auto old = oldText.getDoubleValue();

            // getDoubleValue reads junk as 0, so the text must look numeric; accepting either form
            // lets a second run pass.
            if (! oldText.containsOnly ("0123456789.-+eE") || oldText.isEmpty()
                || ! (nearlyEqual (old, plain) || nearlyEqual (old, parameter->convertTo0to1 (plain))))
                return refuse (i, subject + ": the value " + oldText + " of \"" + *label
                                      + "\" is neither the plain nor the normalised value of the label");

            const juce::String newText (plain);
            lines.set (i, line.upToFirstOccurrenceOf (valueKey, true, false) + newText + " ;");
            ++result.points;
            // Only changed text counts, so a second run reports zero and Main leaves the file
            // alone.
            result.rewritten += newText != oldText ? 1 : 0;
            label.reset();
        }
    }

    result.ttl = lines.joinIntoString ("\n");
    return result;
}

} // namespace zazuro::lv2
