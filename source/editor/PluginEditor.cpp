#include "editor/PluginEditor.h"

NewProject2AudioProcessorEditor::NewProject2AudioProcessorEditor (MultiOutSynth& p)
    : AudioProcessorEditor (&p), audioProcessor (p), params (&p.pluginParameters)
{
    setSize (850, 638);

    params->attachControls (levelSlider ZAZURO_EDITOR_TRACK_CONTROLS);

    // After attaching, so that the controls take the parameters' values without these
    // callbacks hearing of it.
    forEachControl ([this] (int index, auto& control) { setUpControl (index, control); });
}

NewProject2AudioProcessorEditor::~NewProject2AudioProcessorEditor()
{
    params->detachControls();

    forEachControl ([this] (int, auto& control) { control.removeListener (this); });
}

void NewProject2AudioProcessorEditor::setUpControl (int index, juce::Slider& slider)
{
    const auto& family = zazuro::familyInfo (zazuro::parameterAt (index).family);
    parameterIndexOfControl[&slider] = index;

    // The parameter's own range, so the slider can never hold a value the parameter cannot.
    slider.setRange (family.start, family.end, family.interval);
    slider.setValue (params->fieldValue (index), juce::sendNotificationAsync);
    slider.addListener (this);
}

void NewProject2AudioProcessorEditor::setUpControl (int index, juce::TextButton& button)
{
    parameterIndexOfControl[&button] = index;

    // The mute switch's first state is set silently; the effect switches announce theirs.
    const auto family = zazuro::parameterAt (index).family;
    const auto notification = family == zazuro::Family::ismu ? juce::dontSendNotification
                                                               : juce::sendNotification;
    button.setClickingTogglesState (true);
    button.setToggleState (params->fieldValue (index) >= 0.5f, notification);
    button.addListener (this);
}

void NewProject2AudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    const auto found = parameterIndexOfControl.find (slider);

    if (found != parameterIndexOfControl.end())
        params->writeField (found->second, (float) slider->getValue());
}

void NewProject2AudioProcessorEditor::buttonClicked (juce::Button* button)
{
    const auto found = parameterIndexOfControl.find (button);

    if (found != parameterIndexOfControl.end())
        params->writeField (found->second, button->getToggleState() ? 1.0f : 0.0f);
}

void NewProject2AudioProcessorEditor::buttonStateChanged (juce::Button*) {}

void NewProject2AudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void NewProject2AudioProcessorEditor::resized() {}
