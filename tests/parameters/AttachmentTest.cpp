// Binding controls to parameters: order, re-binding, release, and changes from other threads.
#include "editor/PluginEditor.h"
#include "support/TestProcessor.h"

#include <thread>

namespace
{
/** 221 controls laid out like the editor's, for binding without an editor. */
struct ControlSet
{
    // Together with the arrays below this gives the 221 bindings: one level slider, six slider
    // families and five button families of 20 tracks each.
    juce::Slider levelSlider;
    std::array<juce::Slider, 20> pitSliders, pannSliders, highSliders, notchSliders, revSliders, volSliders;
    std::array<juce::TextButton, 20> effButtons, isHiButtons, isNoButtons, isRevButtons, ismuButtons;

    // Null until attachTo runs; the destructor uses it to know whether there are attachments to
    // release.
    PluginParameters* boundTo = nullptr;

    // Like the editor: release the attachments before the controls go.
    ~ControlSet()
    {
        // A set that was never attached has nothing to release, so the destructor skips
        // detachControls.
        if (boundTo != nullptr)
            boundTo->detachControls();
    }

    // Attaching again, to the same or another PluginParameters, overwrites boundTo, so only the
    // last set bound is released on destruction.
    void attachTo (PluginParameters& params)
    {
        // The arguments after levelSlider come from ZAZURO_EDITOR_TRACK_CONTROLS, expanded in this
        // scope, so this struct's member names must be the ones that macro names.
        params.attachControls (levelSlider ZAZURO_EDITOR_TRACK_CONTROLS);
        boundTo = &params;
    }

    /** A control and the identifier of the parameter that it should drive. */
    struct Binding
    {
        // Not owned: it points into this ControlSet, so a Binding is only valid while its set
        // lives.
        juce::Component* control;
        juce::String parameterId;
    };

    /** Every control with its parameter, in the parameters' order: named here by hand, apart
        from the product's family table, so that a mistake in that table shows. */
    std::vector<Binding> bindings()
    {
        // Level comes first to match its place in the parameters' order, which the Attachments
        // tests rely on when indexing by k.
        std::vector<Binding> all { { &levelSlider, "level" } };

        const auto add = [&] (auto& controls, const char* idPrefix)
        {
            // Identifiers are 1-based: pitSliders[0] binds to "pitch1" and ismuButtons[19] to
            // "ismu20".
            for (size_t t = 0; t < controls.size(); ++t)
                all.push_back ({ &controls[t], idPrefix + juce::String (t + 1) });
        };

        add (pitSliders, "pitch");
        add (pannSliders, "pan");
        add (highSliders, "high");
        add (notchSliders, "notch");
        add (revSliders, "rev");
        add (effButtons, "ef");
        add (isHiButtons, "hpf");
        add (isNoButtons, "lpf");
        add (isRevButtons, "revon");
        add (volSliders, "vol");
        add (ismuButtons, "ismu");
        return all;
    }

    /** The control that should drive parameter k. */
    juce::Component& control (int k) { return *bindings()[(size_t) k].control; }
};

/** The index of the parameter with this identifier, or -1. */
int indexOfParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    // A linear search; it is cheap enough for 221 parameters and a handful of calls per test.
    const auto& parameters = processor.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]); withId != nullptr && withId->paramID == id)
            return i;

    return -1;
}

/** Moves a control the way a user would: a slider to another legal value, a button toggled. */
void moveControl (juce::Component& control)
{
    // Going to the maximum, or to the minimum when already there, always changes the value as long
    // as the range is not a single point. The synchronous notification makes the attachment write
    // the parameter before the caller reads it back.
    if (auto* slider = dynamic_cast<juce::Slider*> (&control))
        slider->setValue (slider->getValue() == slider->getMaximum() ? slider->getMinimum() : slider->getMaximum(), juce::sendNotificationSync);
    else if (auto* button = dynamic_cast<juce::Button*> (&control))
        button->setToggleState (! button->getToggleState(), juce::sendNotification);
}

double controlValue (juce::Component& control)
{
    // Only sliders and buttons are expected here; for anything else the cast to a reference throws
    // std::bad_cast.
    if (auto* slider = dynamic_cast<juce::Slider*> (&control))
        return slider->getValue();
    return dynamic_cast<juce::Button&> (control).getToggleState() ? 1.0 : 0.0;
}

// Counts every parameterChanged call, so a control bound twice would show up as two changes for
// one click.
struct ChangeCounter : juce::AudioProcessorValueTreeState::Listener
{
    int changes = 0;
    void parameterChanged (const juce::String&, float) override { ++changes; }
};
} // namespace

// For each control, moving it must change its own parameter and leave all 220 others exactly as
// they were.
TEST (Attachments, MovingControlKChangesParameterKAlone)
{
    MultiOutSynth processor;
    ControlSet controls;
    controls.attachTo (processor.pluginParameters);

    const auto bindings = controls.bindings();
    ASSERT_EQ (bindings.size(), 221u);

    for (const auto& [control, id] : bindings)
    {
        SCOPED_TRACE (("control of " + id).toStdString());
        const auto k = indexOfParameter (processor, id);
        ASSERT_GE (k, 0);

        // normalisedValues is taken before and after each move, so each control is judged against
        // the state the earlier moves left.
        const auto before = zazuro::test::normalisedValues (processor);
        moveControl (*control);
        auto after = zazuro::test::normalisedValues (processor);

        EXPECT_NE (after[(size_t) k], before[(size_t) k]);
        // Putting parameter k back to its old value lets a single vector comparison check that
        // every other parameter stayed put.
        after[(size_t) k] = before[(size_t) k];
        EXPECT_EQ (after, before);
        EXPECT_TRUE (processor.pluginParameters.isAttached (k));
    }
}

TEST (Attachments, ControlsStartAtTheParameterDefaultsWithTheParameterRanges)
{
    MultiOutSynth processor;
    ControlSet controls;
    controls.attachTo (processor.pluginParameters);

    // Level starts at 0.75, and the slider's maximum of 1.5 comes from the parameter's range, not
    // from the slider's own default.
    EXPECT_DOUBLE_EQ (controls.levelSlider.getValue(), 0.75);
    EXPECT_DOUBLE_EQ (controls.levelSlider.getMaximum(), 1.5);

    for (int t = 0; t < 20; ++t)
    {
        // A tolerance is used because 0.8 cannot be held exactly in a float parameter.
        EXPECT_NEAR (controls.volSliders[t].getValue(), 0.8, 1.0e-6);
        EXPECT_DOUBLE_EQ (controls.pannSliders[t].getValue(), 0.5);
        EXPECT_DOUBLE_EQ (controls.pitSliders[t].getValue(), 0.0);
        EXPECT_DOUBLE_EQ (controls.highSliders[t].getValue(), 50.0);
        EXPECT_DOUBLE_EQ (controls.notchSliders[t].getValue(), 10.0);
        EXPECT_DOUBLE_EQ (controls.revSliders[t].getValue(), 0.0);
        // An interval of 1 means pitch moves in whole steps.
        EXPECT_DOUBLE_EQ (controls.pitSliders[t].getInterval(), 1.0);
        EXPECT_FALSE (controls.effButtons[t].getToggleState() || controls.ismuButtons[t].getToggleState());
    }
}

TEST (Attachments, ReattachingTheSameControlsGivesOneChangePerClick)
{
    MultiOutSynth processor;
    ControlSet controls;
    controls.attachTo (processor.pluginParameters);
    // Binding the same controls a second time must replace the first attachments, not add to them.
    controls.attachTo (processor.pluginParameters);

    ChangeCounter counter;
    processor.valueTreeState.addParameterListener ("ef3", &counter);
    controls.effButtons[2].setToggleState (true, juce::sendNotification);
    // The listener is removed before counter goes out of scope, which happens before processor is
    // destroyed.
    processor.valueTreeState.removeParameterListener ("ef3", &counter);

    // Exactly one change: two live attachments on "ef3" would have counted two.
    EXPECT_EQ (counter.changes, 1);
    EXPECT_TRUE (processor.pluginParameters.eff[2]);
}

TEST (Attachments, OnlyTheLatestSetFollowsAndDrivesTheParameters)
{
    MultiOutSynth processor;
    ControlSet first, second;
    first.attachTo (processor.pluginParameters);
    second.attachTo (processor.pluginParameters);

    const auto before = zazuro::test::normalisedValues (processor);
    for (int k = 0; k < 221; ++k)
        moveControl (first.control (k));
    // None of the first set's moves reach the parameters once the second set is bound.
    EXPECT_EQ (zazuro::test::normalisedValues (processor), before);

    // The change is pushed the other way, from parameter to controls: only the second set follows
    // it.
    zazuro::test::setPlainValue (*processor.valueTreeState.getParameter ("vol2"), 0.3f);
    EXPECT_NEAR (second.volSliders[1].getValue(), 0.3, 1.0e-6);
    EXPECT_NE (first.volSliders[1].getValue(), 0.3);
}

TEST (Attachments, DetachedControlsAndParametersGoTheirOwnWays)
{
    MultiOutSynth processor;
    auto& params = processor.pluginParameters;
    // Detaching is harmless on a fresh set and when repeated.
    params.detachControls(); // on a fresh set: nothing to release

    ControlSet controls;
    controls.attachTo (params);
    params.detachControls();
    params.detachControls();

    for (int k = 0; k < 221; ++k)
        EXPECT_FALSE (params.isAttached (k));

    zazuro::test::setPlainValue (*processor.valueTreeState.getParameter ("pan1"), 0.0f);
    // 0.5 is pan's default: after detaching, the slider no longer follows the parameter.
    EXPECT_DOUBLE_EQ (controls.pannSliders[0].getValue(), 0.5);

    const auto before = zazuro::test::normalisedValues (processor);
    // Index 5 is pitSliders[4] ("pitch5"), since index 0 is level and indices 1 to 20 are pitch.
    moveControl (controls.control (5));
    EXPECT_EQ (zazuro::test::normalisedValues (processor), before);
}

TEST (Attachments, ChangeFromAnotherThreadReachesTheControlLaterOnTheMessageThread)
{
    MultiOutSynth processor;
    ControlSet controls;
    controls.attachTo (processor.pluginParameters);

    std::thread automation ([&] { zazuro::test::setPlainValue (*processor.valueTreeState.getParameter ("high5"), 1000.0f); });
    automation.join();

    // The field follows at once, on the changing thread; the control only on the message thread.
    EXPECT_FLOAT_EQ (processor.pluginParameters.high[4], 1000.0f);
    // Before messages are pumped, the slider still shows the default of 50.
    EXPECT_DOUBLE_EQ (controls.highSliders[4].getValue(), 50.0);
    EXPECT_TRUE (zazuro::test::pumpMessagesUntil ([&] { return controls.highSliders[4].getValue() != 50.0; }));
    EXPECT_NEAR (controls.highSliders[4].getValue(), 1000.0, 0.01);
}

TEST (Attachments, SliderSetPastTheParameterEndStopsTheParameterAtItsEnd)
{
    MultiOutSynth processor;
    ControlSet controls;
    controls.attachTo (processor.pluginParameters);

    // Widening the slider's range lets it hold 0.8, past the end of rev's range.
    controls.revSliders[0].setRange (0.0, 1.0);
    controls.revSliders[0].setValue (0.8, juce::sendNotificationSync);
    // The parameter stops at the end of its range, 0.3, rather than taking 0.8.
    EXPECT_FLOAT_EQ (processor.pluginParameters.rev[0], 0.3f);
}

TEST (Editor, BindsItsControlsAndTheirCallbacksWriteTheFields)
{
    MultiOutSynth processor;
    auto& params = processor.pluginParameters;
    {
        // The editor binds its own controls for as long as it lives; the inner braces end its life
        // before the final check.
        NewProject2AudioProcessorEditor editor (processor);
        EXPECT_EQ (editor.getWidth(), 850);
        EXPECT_EQ (editor.getHeight(), 638);

        for (int k = 0; k < 221; ++k)
            EXPECT_TRUE (params.isAttached (k));

        // The editor's own ranges are the parameters': no slider can hold a value its
        // parameter, the host or the saved state never would.
        editor.forEachControl ([&] (int k, auto& control)
        {
            // Only sliders are compared; buttons have no range to check.
            if constexpr (std::is_same_v<std::decay_t<decltype (control)>, juce::Slider>)
            {
                const auto& range = zazuro::test::parameterAt (processor, k).getNormalisableRange();
                EXPECT_EQ ((float) control.getMinimum(), range.start) << k;
                EXPECT_EQ ((float) control.getMaximum(), range.end) << k;
            }
        });

        editor.pitSliders[3].setValue (-4.0, juce::sendNotificationSync);
        // The pit field holds whole steps, so -4.0 arrives as -4.
        EXPECT_EQ (params.pit[3], -4);

        editor.ismuButtons[9].setToggleState (true, juce::sendNotification);
        EXPECT_TRUE (params.ismu[9]);
        // An "on" toggle is stored as a normalised value of 1.
        EXPECT_FLOAT_EQ (processor.valueTreeState.getParameter ("ismu10")->getValue(), 1.0f);
    }

    // The editor's destruction released every attachment.
    for (int k = 0; k < 221; ++k)
        EXPECT_FALSE (params.isAttached (k));
}
