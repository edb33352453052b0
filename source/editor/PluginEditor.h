#pragma once

#include "engine/MultiOutSynth.h"

#include <map>

/** The plug-in window, 850 by 638 pixels.

    Owns the 121 sliders and 100 switch buttons bound to the parameters, in the families of
    the parameter set. Every control is bound twice: to its parameter through an attachment,
    and to its value field through this editor's own listener callbacks. Lives on the message
    thread, and is always destroyed before its engine.
*/
class NewProject2AudioProcessorEditor : public juce::AudioProcessorEditor,
                                        private juce::Slider::Listener,
                                        private juce::Button::Listener
{
public:
    explicit NewProject2AudioProcessorEditor (MultiOutSynth&);
    ~NewProject2AudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    template <typename Control>
    using TrackControls = std::array<Control, zazuro::numTracks>;

    MultiOutSynth& audioProcessor;
    PluginParameters* params = nullptr;

    juce::Slider levelSlider;
    TrackControls<juce::Slider> pitSliders, pannSliders, highSliders, notchSliders, revSliders, volSliders;
    TrackControls<juce::TextButton> effButtons, isHiButtons, isNoButtons, isRevButtons, ismuButtons;

    /** Calls fn (parameterIndex, control) for the 221 bound controls in creation order. */
    template <typename Fn>
    void forEachControl (Fn&& fn)
    {
        int index = 0;
        fn (index++, levelSlider);
       #define ZAZURO_VISIT_FAMILY(stem, Type, array) for (auto& control : array) fn (index++, control);
        ZAZURO_FOR_TRACK_FAMILIES (ZAZURO_VISIT_FAMILY)
       #undef ZAZURO_VISIT_FAMILY
    }

private:
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override;

    void setUpControl (int index, juce::Slider&);
    void setUpControl (int index, juce::TextButton&);

    /** Which parameter each bound control belongs to. */
    std::map<const juce::Component*, int> parameterIndexOfControl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewProject2AudioProcessorEditor)
};
