#pragma once

#include "common/RelaxedAtomic.h"
#include "parameters/ParameterFamilies.h"
#include "parameters/ParameterMacros.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <variant>

/** The 221 automatable parameters of the 20 tracks and the master level.

    Each parameter's live value sits in a value field that the audio thread reads without a
    lock; one listener per parameter copies every change of the parameter into its field, on
    whichever thread made the change. The editor binds its 121 sliders and 100 switch buttons
    to the parameters through attachControls() and releases them through detachControls().

    Constructed by the engine as a member, after the engine's parameter tree; never copied or
    moved, since the listeners point into its own fields. createAllParameters() runs once, on
    the message thread, inside the engine's constructor.
*/
class PluginParameters
{
public:
    using BoolField = zazuro::RelaxedAtomic<bool>;
    using IntField = zazuro::RelaxedAtomic<int>;
    using FloatField = zazuro::RelaxedAtomic<float>;
    template <typename Field>
    using TrackFields = std::array<Field, zazuro::numTracks>;

    static constexpr int numParameters = zazuro::numParameters;

    //==============================================================================
    /** Stores true for values of at least 0.5. */
    class BoolListener : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit BoolListener (BoolField* field) noexcept : target (field) {}
        ~BoolListener() override {}
        void parameterChanged (const juce::String& parameterID, float newValue) override;

        BoolField* const target;
    };

    /** Stores the value truncated toward zero (non-finite values store 0). */
    class IntegerListener : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit IntegerListener (IntField* field) noexcept : target (field) {}
        ~IntegerListener() override {}
        void parameterChanged (const juce::String& parameterID, float newValue) override;

        IntField* const target;
    };

    /** Stores the value times its scale. */
    class FloatListener : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit FloatListener (FloatField* field) noexcept : target (field) {}
        ~FloatListener() override {}
        void parameterChanged (const juce::String& parameterID, float newValue) override;

        FloatField* const target;
        float scale = 1.0f;
    };

    //==============================================================================
    explicit PluginParameters (juce::AudioProcessorValueTreeState& tree);
    PluginParameters (const PluginParameters&) = delete;
    PluginParameters& operator= (const PluginParameters&) = delete;

    /** Creates the 221 parameters in the tree, in creation order, each taking its default
        from its value field, and registers each field's listener under its parameter's ID. */
    void createAllParameters();

    /** Parameter `index` (0 to 220) as createAllParameters() makes it, with the given default,
        owned by the caller. For code that needs the parameters' ranges and texts without a
        processor, such as the build step that writes the LV2 description's scale points. */
    static std::unique_ptr<juce::AudioProcessorValueTreeState::Parameter> makeParameter (int index, float defaultValue);

    /** Binds the editor's controls to the parameters in creation order: the level slider,
        then the 20 controls of each track family. Releases earlier attachments first. */
    void attachControls (juce::Slider& levelControl ZAZURO_TRACK_CONTROL_PARAMETERS);

    /** Releases every attachment; the controls keep their last state. */
    void detachControls();

    //==============================================================================
    // Access by parameter index (0 to 220, creation order).
    static const juce::String& parameterId (int index);
    static const juce::String& parameterName (int index);
    static const juce::String& parameterLabel (int index);

    /** The listener bound to the value field of parameter `index`. */
    juce::AudioProcessorValueTreeState::Listener& listenerAt (int index);

    /** The value field of parameter `index`, read as a float (switches give 0 or 1). */
    float fieldValue (int index) const;

    /** Stores a value into the field of parameter `index` by its listener's rule; the editor's
        control callbacks use this, so a control and a parameter change store alike. */
    void writeField (int index, float value);

    /** True when attachment slot `index` holds an attachment. */
    bool isAttached (int index) const;

    //==============================================================================
    TrackFields<BoolField> ismu;
    TrackFields<FloatField> vol = filled<FloatField> (0.8f);
    TrackFields<BoolField> isHi;
    TrackFields<BoolField> isNo;
    TrackFields<BoolField> isRev;
    FloatField level { 0.75f };
    TrackFields<IntField> pit;
    TrackFields<FloatField> pann = filled<FloatField> (0.5f);
    TrackFields<FloatField> high = filled<FloatField> (50.0f);
    TrackFields<FloatField> notch = filled<FloatField> (10.0f);
    TrackFields<FloatField> rev;
    TrackFields<BoolField> eff;

    juce::AudioProcessorValueTreeState* const apvts;

    /** One slot per parameter; a slider parameter's slot holds a slider attachment, a switch's
        a button attachment, or the slot is empty. */
    struct Attachment
    {
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> slider;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> button;
    };
    std::array<Attachment, numParameters> attachments;

    //==============================================================================
    FloatListener levelListener { &level };
    TrackFields<IntegerListener> pitListeners = bind<IntegerListener> (pit);
    TrackFields<FloatListener> pannListeners = bind<FloatListener> (pann);
    TrackFields<FloatListener> highListeners = bind<FloatListener> (high);
    TrackFields<FloatListener> notchListeners = bind<FloatListener> (notch);
    TrackFields<FloatListener> revListeners = bind<FloatListener> (rev);
    TrackFields<BoolListener> effListeners = bind<BoolListener> (eff);
    TrackFields<BoolListener> isHiListeners = bind<BoolListener> (isHi);
    TrackFields<BoolListener> isNoListeners = bind<BoolListener> (isNo);
    TrackFields<BoolListener> isRevListeners = bind<BoolListener> (isRev);
    TrackFields<FloatListener> volListeners = bind<FloatListener> (vol);
    TrackFields<BoolListener> ismuListeners = bind<BoolListener> (ismu);

    //==============================================================================
    static const juce::String level_Id, level_Name, level_Label;
    ZAZURO_FOR_TRACK_FAMILIES (ZAZURO_DECLARE_FAMILY_TEXTS)

private:
    using Control = std::variant<juce::Slider*, juce::TextButton*>;
    using AnyListener = std::variant<BoolListener*, IntegerListener*, FloatListener*>;

    template <typename Field, typename Value>
    static TrackFields<Field> filled (Value value)
    {
        return filled<Field> (value, std::make_index_sequence<zazuro::numTracks>());
    }

    template <typename Field, typename Value, size_t... I>
    static TrackFields<Field> filled (Value value, std::index_sequence<I...>)
    {
        return { { ((void) I, Field (value))... } };
    }

    template <typename Listener, typename Fields>
    static TrackFields<Listener> bind (Fields& fields)
    {
        return bind<Listener> (fields, std::make_index_sequence<zazuro::numTracks>());
    }

    template <typename Listener, typename Fields, size_t... I>
    static TrackFields<Listener> bind (Fields& fields, std::index_sequence<I...>)
    {
        return { { Listener (&fields[I])... } };
    }

    void attachAll (const std::array<Control, numParameters>& controls);

    /** The listeners in creation order. */
    const std::array<AnyListener, numParameters> listeners;
    std::array<AnyListener, numParameters> listenersInCreationOrder();
};
