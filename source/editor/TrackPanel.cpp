// The track panel: each track's six sliders and five switches (and the engine's sample and
// note buttons), stacked on one place per kind so that one track's panel shows at a time; the
// master knob; and the callbacks that copy every control change into its value field.
#include "editor/PluginEditor.h"

namespace
{
using zazuro::Family;

struct SliderLook
{
    Family family;
    juce::Slider::SliderStyle style;
    juce::Colour thumb;
    double skewMidPoint;        // the value at the middle of the travel; 0: linear
    const char* popupSuffix;    // appended to the value in the drag popup; nullptr: no popup
    double step = 0.0;          // the knob's own step; 0: its parameter's
};

const SliderLook sliderLooks[] {
    // The master level is continuous, but its knob moves in hundredths, so that dragging it
    // reads "0.79 Volume " rather than "0.792 Volume ".
    { Family::level, juce::Slider::RotaryVerticalDrag, juce::Colours::blueviolet,  0.0,    " Volume ", 0.01 },
    { Family::vol,   juce::Slider::LinearVertical,     juce::Colours::blueviolet,  0.0,    " Volume" },
    { Family::pit,   juce::Slider::RotaryVerticalDrag, juce::Colours::green,       0.0,    nullptr },
    { Family::pann,  juce::Slider::RotaryVerticalDrag, juce::Colours::grey,        0.0,    nullptr },
    { Family::high,  juce::Slider::RotaryVerticalDrag, juce::Colours::yellowgreen, 1000.0, nullptr },
    { Family::notch, juce::Slider::RotaryVerticalDrag, juce::Colours::yellowgreen, 1000.0, nullptr },
    { Family::rev,   juce::Slider::RotaryVerticalDrag, juce::Colours::lightblue,   0.0,    nullptr },
};

struct SwitchLook
{
    Family family;
    juce::Colour onColour;
    bool framed;                // off: transparent inside a white frame; otherwise the look's default
};

const SwitchLook switchLooks[] {
    { Family::ismu,  juce::Colours::red,       true },
    { Family::eff,   juce::Colours::limegreen, true },
    { Family::isHi,  juce::Colours::red,       false },
    { Family::isNo,  juce::Colours::red,       false },
    { Family::isRev, juce::Colours::red,       false },
};

template <typename Look, size_t N>
const Look& lookOf (const Look (&looks)[N], Family family)
{
    for (const auto& look : looks)
        if (look.family == family)
            return look;

    jassertfalse;
    return looks[0];
}

/** The popup suffix of a slider: track 1's volume carries no number, the others theirs. */
juce::String popupSuffixOf (const SliderLook& look, int track)
{
    juce::String suffix (look.popupSuffix);
    return look.family == Family::vol && track > 1 ? suffix + juce::String (track) : suffix;
}
} // namespace

//==============================================================================
std::array<juce::Component*, NewProject2AudioProcessorEditor::panelSize> NewProject2AudioProcessorEditor::panelOf (int track)
{
    jassert (track >= 1 && track <= zazuro::numTracks);
    const auto i = (size_t) track - 1;
    auto& engine = audioProcessor;

    return { &volSliders[i], &pitSliders[i], &pannSliders[i], &engine.noteButtons[i], &engine.sampleButtons[i],
             &revSliders[i], &isRevButtons[i], &effButtons[i], &highSliders[i], &notchSliders[i],
             &isNoButtons[i], &isHiButtons[i], &ismuButtons[i] };
}

void NewProject2AudioProcessorEditor::setInvi()
{
    for (int track = 1; track <= zazuro::numTracks; ++track)
        for (auto* component : panelOf (track))
            component->setVisible (false);
}

void NewProject2AudioProcessorEditor::showTrackPanel (int track)
{
    const auto i = (size_t) track - 1;
    audioProcessor.sampleButtons[i].setButtonText (audioProcessor.sampleNames[i]);

    for (auto* component : panelOf (track))
        component->setVisible (true);
}

//==============================================================================
void NewProject2AudioProcessorEditor::addSliders()
{
    forEachControl ([this] (int index, auto& control)
    {
        if constexpr (std::is_same_v<std::decay_t<decltype (control)>, juce::Slider>)
        {
            const auto [family, track] = zazuro::parameterAt (index);
            const auto& range = zazuro::familyInfo (family);
            const auto& look = lookOf (sliderLooks, family);
            auto& slider = control;

            parameterIndexOfControl[&slider] = index;
            addAndMakeVisible (slider);
            slider.setSliderStyle (look.style);

            // The parameter's own range: the slider can take no value that the parameter, the
            // host and the saved state could not hold.
            slider.setRange (range.start, range.end, look.step > 0.0 ? look.step : (double) range.interval);

            if (look.skewMidPoint > 0.0)
                slider.setSkewFactorFromMidPoint (look.skewMidPoint);

            slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 90, 30);

            if (look.popupSuffix != nullptr)
            {
                slider.setPopupDisplayEnabled (true, false, this);
                slider.setTextValueSuffix (popupSuffixOf (look, track));
            }

            // Equal to what the attachment set unless the field and the parameter disagree;
            // then the field wins, and the parameter hears of it once construction is over.
            slider.setValue (params->fieldValue (index), juce::sendNotificationAsync);
            slider.setColour (juce::Slider::thumbColourId, look.thumb);
            slider.addListener (this);
        }
    });
}

void NewProject2AudioProcessorEditor::addSwitches()
{
    forEachControl ([this] (int index, auto& control)
    {
        if constexpr (std::is_same_v<std::decay_t<decltype (control)>, juce::TextButton>)
        {
            const auto family = zazuro::parameterAt (index).family;
            const auto& look = lookOf (switchLooks, family);
            auto& button = control;

            parameterIndexOfControl[&button] = index;
            button.setColour (juce::TextButton::buttonOnColourId, look.onColour);

            if (look.framed)
            {
                button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentWhite);
                button.setColour (juce::ComboBox::outlineColourId, juce::Colours::white);
            }

            button.setClickingTogglesState (true);

            // From the value field. Before this editor listens, so only the attachment hears:
            // it passes a differing state on to the parameter, except for the mute switch,
            // whose first state is set silently.
            button.setToggleState (params->fieldValue (index) >= 0.5f,
                                   family == Family::ismu ? juce::dontSendNotification : juce::sendNotification);
            addAndMakeVisible (button);
            button.addListener (this);
        }
    });
}

//==============================================================================
void NewProject2AudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    const auto found = parameterIndexOfControl.find (slider);

    if (found != parameterIndexOfControl.end())
        params->writeField (found->second, (float) slider->getValue());
}

void NewProject2AudioProcessorEditor::buttonClicked (juce::Button* button)
{
    // The pads, sample, note and kit buttons act through their click handlers alone.
    const auto found = parameterIndexOfControl.find (button);

    if (found != parameterIndexOfControl.end())
        params->writeField (found->second, button->getToggleState() ? 1.0f : 0.0f);
}
