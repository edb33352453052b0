// The LV2 bundle's description as a host's LV2 library (lilv) reads it: the menu of each
// discrete parameter (its scale points) offers the parameter's values, each labelled with the
// text the parameter shows for it.
#include "support/TestProcessor.h"

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace
{
using Node = std::unique_ptr<LilvNode, decltype (&lilv_node_free)>;

/** The plug-in's description, loaded from the built bundle into a world of its own. */
class Description
{
public:
    Description()
    {
        const auto bundlePath = juce::File (ZAZURO_LV2_BUNDLE).getFullPathName() + "/";
        const Node bundle { lilv_new_file_uri (world.get(), nullptr, bundlePath.toRawUTF8()), lilv_node_free };
        lilv_world_load_bundle (world.get(), bundle.get());
        // The manifest names dsp.ttl as further data on the plug-in; this reads it.
        EXPECT_GT (lilv_world_load_resource (world.get(), uri (ZAZURO_LV2_URI).get()), 0);
    }

    /** The number the description gives a parameter (by its ID) under the predicate. */
    float number (const juce::String& id, const char* predicate) const
    {
        const Node value { lilv_world_get (world.get(), parameter (id).get(), uri (predicate).get(), nullptr), lilv_node_free };
        return value != nullptr ? lilv_node_as_float (value.get()) : std::nanf ("");
    }

    /** The label and value of each of a parameter's scale points. */
    std::vector<std::pair<juce::String, float>> scalePoints (const juce::String& id) const
    {
        std::vector<std::pair<juce::String, float>> points;
        auto* nodes = lilv_world_find_nodes (world.get(), parameter (id).get(), uri (LV2_CORE__scalePoint).get(), nullptr);

        LILV_FOREACH (nodes, i, nodes)
        {
            const auto* point = lilv_nodes_get (nodes, i);
            const Node label { lilv_world_get (world.get(), point, uri (LILV_NS_RDFS "label").get(), nullptr), lilv_node_free };
            const Node value { lilv_world_get (world.get(), point, uri (LILV_NS_RDF "value").get(), nullptr), lilv_node_free };
            EXPECT_TRUE (label != nullptr && value != nullptr) << id << ": a scale point needs a label and a value";

            if (label != nullptr && value != nullptr)
                points.emplace_back (juce::String::fromUTF8 (lilv_node_as_string (label.get())), lilv_node_as_float (value.get()));
        }

        lilv_nodes_free (nodes);
        return points;
    }

private:
    std::unique_ptr<LilvWorld, decltype (&lilv_world_free)> world { lilv_world_new(), lilv_world_free };

    Node uri (const juce::String& text) const { return { lilv_new_uri (world.get(), text.toRawUTF8()), lilv_node_free }; }
    Node parameter (const juce::String& id) const { return uri (ZAZURO_LV2_URI ":" + id); }
};
} // namespace

TEST (Lv2Description, EveryScalePointIsAValueOfItsParameterLabelledWithTheTextItShows)
{
    MultiOutSynth processor;
    const Description description;

    for (auto* hostParameter : processor.getParameters())
    {
        auto& parameter = *dynamic_cast<juce::RangedAudioParameter*> (hostParameter);
        const auto id = parameter.getParameterID();
        const auto& range = parameter.getNormalisableRange();
        SCOPED_TRACE (id.toStdString());

        // The range a host sees is the parameter's own, so a point must lie within it.
        EXPECT_FLOAT_EQ (description.number (id, LV2_CORE__minimum), range.start);
        EXPECT_FLOAT_EQ (description.number (id, LV2_CORE__maximum), range.end);

        const auto points = description.scalePoints (id);
        std::set<float> values;

        for (const auto& [label, value] : points)
        {
            EXPECT_GE (value, range.start) << label;
            EXPECT_LE (value, range.end) << label;
            EXPECT_EQ (parameter.getText (parameter.convertTo0to1 (value), 1024), label) << "at the value " << value;
            values.insert (value);
        }

        EXPECT_EQ (values.size(), points.size()) << "two points with one value";

        // A discrete parameter's menu offers every step.
        if (parameter.isDiscrete())
            EXPECT_EQ ((int) points.size(), parameter.getNumSteps());
    }
}
