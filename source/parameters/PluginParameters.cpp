/*
 * Defines the static texts, the listener table and the tree wiring for the 221 parameters, all
 * addressed by creation-order index. textsInCreationOrder and listenersInCreationOrder both list
 * the level first and then the eleven track families in Family order, so entry k of each belongs
 * to parameter k. createAllParameters builds each parameter from its family row, takes its default
 * from the field's current value and registers the field's listener. attachAll then binds editor
 * controls by the same index. The text definitions run in a different order, but the table stores
 * only their addresses.
 */
#include "parameters/PluginParameters.h"

#include "parameters/ValueTextConverters.h"

using zazuro::Family;

//==============================================================================
// The static texts, set during static initialisation in this order: mute, volume, the
// high-pass and low-pass switches interleaved by track, reverb switch, level, then the
// pitch, pan, cut-off, reverb-amount and effects families.
#define ZAZURO_DEFINE_TEXTS(n, stem) \
    const juce::String PluginParameters::stem##n##_Id { zazuro::makeParameterId (Family::stem, n) }; \
    const juce::String PluginParameters::stem##n##_Name { juce::translate (zazuro::makeParameterName (Family::stem, n)) }; \
    const juce::String PluginParameters::stem##n##_Label {};
// Defines a track's isHi and isNo texts together; the unused argument only fills
// ZAZURO_FOR_TRACKS's variadic slot.
#define ZAZURO_DEFINE_HIGH_LOW_SWITCH_TEXTS(n, unused) ZAZURO_DEFINE_TEXTS (n, isHi) ZAZURO_DEFINE_TEXTS (n, isNo)

ZAZURO_FOR_TRACKS (ZAZURO_DEFINE_TEXTS, ismu)
ZAZURO_FOR_TRACKS (ZAZURO_DEFINE_TEXTS, vol)
ZAZURO_FOR_TRACKS (ZAZURO_DEFINE_HIGH_LOW_SWITCH_TEXTS, _)
ZAZURO_FOR_TRACKS (ZAZURO_DEFINE_TEXTS, isRev)
const juce::String PluginParameters::level_Id { zazuro::makeParameterId (Family::level, 0) };
// Built with track 0, which makeParameterName ignores for the level family.
const juce::String PluginParameters::level_Name { juce::translate (zazuro::makeParameterName (Family::level, 0)) };
const juce::String PluginParameters::level_Label {};
ZAZURO_FOR_TRACKS (ZAZURO_DEFINE_TEXTS, pit)
ZAZURO_FOR_TRACKS (ZAZURO_DEFINE_TEXTS, pann)
ZAZURO_FOR_TRACKS (ZAZURO_DEFINE_TEXTS, high)
ZAZURO_FOR_TRACKS (ZAZURO_DEFINE_TEXTS, notch)
ZAZURO_FOR_TRACKS (ZAZURO_DEFINE_TEXTS, rev)
ZAZURO_FOR_TRACKS (ZAZURO_DEFINE_TEXTS, eff)

namespace
{
struct ParameterTexts
{
    const juce::String* id;
    const juce::String* name;
    const juce::String* label;
};

#define ZAZURO_TEXT_ROW(n, stem) { &PluginParameters::stem##n##_Id, &PluginParameters::stem##n##_Name, &PluginParameters::stem##n##_Label },
// Drops the control type and array name that ZAZURO_FOR_TRACK_FAMILIES passes and keeps only the
// stem.
#define ZAZURO_FAMILY_TEXT_ROWS(stem, Type, array) ZAZURO_FOR_TRACKS (ZAZURO_TEXT_ROW, stem)

/** The texts in creation order, so that parameter k finds its own. */
const ParameterTexts textsInCreationOrder[] {
    { &PluginParameters::level_Id, &PluginParameters::level_Name, &PluginParameters::level_Label },
    ZAZURO_FOR_TRACK_FAMILIES (ZAZURO_FAMILY_TEXT_ROWS)
};
// One row per parameter, 1 + 11 × 20 = 221. A family added to the enum without the macro list, or
// the reverse, fails here.
static_assert (std::size (textsInCreationOrder) == zazuro::numParameters);

const ParameterTexts& textsAt (int index)
{
    jassert (juce::isPositiveAndBelow (index, zazuro::numParameters));
    // jassert checks only in debug builds, so callers must pass 0 to 220.
    return textsInCreationOrder[index];
}

// These overloads let fieldValue's one generic lambda handle all three field types; a switch reads
// as 0 or 1.
float asFloat (bool value) { return value ? 1.0f : 0.0f; }
float asFloat (int value) { return (float) value; }
float asFloat (float value) { return value; }
} // namespace

//==============================================================================
void PluginParameters::BoolListener::parameterChanged (const juce::String&, float newValue)
{
    *target = newValue >= 0.5f;
}

void PluginParameters::IntegerListener::parameterChanged (const juce::String&, float newValue)
{
    *target = zazuro::truncateToInt (newValue);
}

// With the default scale of 1 the field holds the plain parameter value: a pan of 0.35 stores
// 0.35.
void PluginParameters::FloatListener::parameterChanged (const juce::String&, float newValue)
{
    *target = newValue * scale;
}

//==============================================================================
PluginParameters::PluginParameters (juce::AudioProcessorValueTreeState& tree)
    : apvts (&tree), listeners (listenersInCreationOrder())
{
}

// The append order must match the Family enum and textsInCreationOrder, because index k here,
// there and in parameterAt names the same parameter. The final assertion catches a wrong count but
// not two swapped families.
std::array<PluginParameters::AnyListener, PluginParameters::numParameters> PluginParameters::listenersInCreationOrder()
{
    std::array<AnyListener, numParameters> result;
    size_t index = 0;

    // A generic lambda, so each typed listener array converts to its matching AnyListener
    // alternative.
    auto append = [&] (auto& family)
    {
        for (auto& listener : family)
            result[index++] = &listener;
    };

    result[index++] = &levelListener;
    append (pitListeners);
    append (pannListeners);
    append (highListeners);
    append (notchListeners);
    append (revListeners);
    append (effListeners);
    append (isHiListeners);
    append (isNoListeners);
    append (isRevListeners);
    append (volListeners);
    append (ismuListeners);

    jassert (index == (size_t) numParameters);
    return result;
}

const juce::String& PluginParameters::parameterId (int index)    { return *textsAt (index).id; }
const juce::String& PluginParameters::parameterName (int index)  { return *textsAt (index).name; }
const juce::String& PluginParameters::parameterLabel (int index) { return *textsAt (index).label; }

juce::AudioProcessorValueTreeState::Listener& PluginParameters::listenerAt (int index)
{
    // Every alternative derives from the tree's Listener, so the lambda upcasts whichever pointer
    // the variant holds.
    return *std::visit ([] (auto* listener) -> juce::AudioProcessorValueTreeState::Listener* { return listener; },
                        listeners[(size_t) index]);
}

float PluginParameters::fieldValue (int index) const
{
    // The loaded value is a bool, int or float depending on the listener type. asFloat maps it to
    // one float, which createAllParameters uses as the default.
    return std::visit ([] (auto* listener) { return asFloat (listener->target->load()); },
                       listeners[(size_t) index]);
}

void PluginParameters::writeField (int index, float value)
{
    // The listeners ignore the ID, so only the value matters. It goes through the same conversion
    // a tree change applies.
    listenerAt (index).parameterChanged (parameterId (index), value);
}

bool PluginParameters::isAttached (int index) const
{
    const auto& slot = attachments[(size_t) index];
    // A slot is empty before attachControls runs and after detachControls.
    return slot.slider != nullptr || slot.button != nullptr;
}

//==============================================================================
std::unique_ptr<juce::AudioProcessorValueTreeState::Parameter> PluginParameters::makeParameter (int index, float defaultValue)
{
    // JUCE's ParameterID version hint, the same 1 for every parameter.
    constexpr int versionHint = 1;

    const auto slot = zazuro::parameterAt (index);
    const auto& family = zazuro::familyInfo (slot.family);
    const auto& texts = textsAt (index);
    // Example: pitch's nonDiscreteTrack is 3, so pitch track 3 reports continuous while tracks 1,
    // 2 and 4 to 20 report discrete. Families whose row says discrete false stay continuous on
    // every track.
    const bool discrete = family.discrete && slot.track != family.nonDiscreteTrack;

    // The lambda drops the maximum-length argument, because the family converters take only the
    // value.
    const auto attributes = juce::AudioProcessorValueTreeStateParameterAttributes()
                                .withLabel (*texts.label)
                                .withStringFromValueFunction ([toText = family.valueToText] (float v, int) { return toText (v); })
                                .withValueFromStringFunction (family.textToValue)
                                .withMeta (false)
                                .withAutomatable (true)
                                .withDiscrete (discrete)
                                .withCategory (juce::AudioProcessorParameter::genericParameter)
                                .withBoolean (false);

    // With an interval of 0 the range is continuous; pan instead snaps to steps of 0.05 between 0
    // and 1.
    return std::make_unique<juce::AudioProcessorValueTreeState::Parameter> (juce::ParameterID { *texts.id, versionHint },
                                                                            *texts.name,
                                                                            juce::NormalisableRange<float> (family.start, family.end, family.interval),
                                                                            defaultValue,
                                                                            attributes);
}

void PluginParameters::createAllParameters()
{
    // The tree's parameter order follows this loop, so creation index k is also the host's index
    // k.
    for (int index = 0; index < numParameters; ++index)
    {
        // The default is the field's current value, so the header's initialisers (0.8 volume, 0.5
        // pan, 50 high-pass) become the parameter defaults.
        apvts->createAndAddParameter (makeParameter (index, fieldValue (index)));
        // This runs after creation, because the tree can only attach a listener to an ID it
        // already holds. From here on, every change of the parameter updates the field.
        apvts->addParameterListener (parameterId (index), &listenerAt (index));
    }
}

//==============================================================================
void PluginParameters::attachControls (juce::Slider& levelControl ZAZURO_TRACK_CONTROL_PARAMETERS)
{
    // The macro appends the addresses of the 220 track controls after the level slider, in
    // creation order.
    attachAll ({ &levelControl ZAZURO_TRACK_CONTROL_ADDRESSES });
}

void PluginParameters::attachAll (const std::array<Control, numParameters>& controls)
{
    // Old attachments are released first, so no control ends up bound twice.
    detachControls();

    try
    {
        for (size_t index = 0; index < controls.size(); ++index)
        {
            auto& slot = attachments[index];
            const auto& id = parameterId ((int) index);

            // The variant holds one of two pointer types, so any entry that is not a slider is
            // taken as a TextButton.
            if (auto* const* slider = std::get_if<juce::Slider*> (&controls[index]))
                slot.slider = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (*apvts, id, **slider);
            else
                slot.button = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (*apvts, id, *std::get<juce::TextButton*> (controls[index]));
        }
    }
    catch (...)
    {
        // Never leave a half-bound editor behind: the caller's controls may die next.
        detachControls();
        // Rethrows after cleanup, so the caller still sees the failure.
        throw;
    }
}

void PluginParameters::detachControls()
{
    for (auto& slot : attachments)
    {
        // Either pointer may already be empty; resetting an empty pointer does nothing.
        slot.slider.reset();
        slot.button.reset();
    }
}
