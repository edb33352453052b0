// The captions of the panel, the master knob and the kit area, the selected track's number,
// and the engine's labels: the host's track name, the kit name and a sample name over each pad.
#include "editor/PluginEditor.h"

namespace
{
using Editor = NewProject2AudioProcessorEditor;

// One row of the table below: the editor label it styles, its text, font height, colour and
// justification, so that one loop in addLabels can style every caption.
struct LabelStyle
{
    // A pointer to the editor member, reached through this->* in addLabels.
    juce::Label Editor::* label;
    const char* text;           // nullptr: the selected track's number
    float fontHeight;
    juce::Colour colour;
    juce::Justification justification;
};

constexpr auto centred = juce::Justification::centred;

// In the order they are added, the first lying lowest.
const LabelStyle labelStyles[] {
    { &Editor::instrumentLabel,       "Instrument",  14.0f, juce::Colours::red,       juce::Justification::centredLeft },
    { &Editor::trackNumberLabel,      nullptr,       16.0f, juce::Colours::white,     centred },
    { &Editor::trackNameCaptionLabel, "Track Name:", 14.0f, juce::Colours::white,     centred },
    { &Editor::drumKitCaptionLabel,   "Drum Kit:",   19.0f, juce::Colours::black,     centred },
    { &Editor::hpfLabel,              "Hpf",         10.0f, juce::Colours::white,     centred },
    { &Editor::lpfLabel,              "Lpf",         10.0f, juce::Colours::white,     centred },
    { &Editor::revLabel,              "Rev",         10.0f, juce::Colours::white,     centred },
    { &Editor::pitchLabel,            "Pitch",       10.0f, juce::Colours::white,     centred },
    { &Editor::keyLabel,              "Key",          9.0f, juce::Colours::red,       centred },
    { &Editor::nameCaptionLabel,      "Name",         9.0f, juce::Colours::red,       centred },
    { &Editor::panLabel,              "Pan",         10.0f, juce::Colours::white,     centred },
    { &Editor::volLabel,              "Vol",         10.0f, juce::Colours::white,     centred },
    { &Editor::muteLabel,             "Mute",        12.0f, juce::Colours::lightgrey, centred },
    { &Editor::masterLabel,           "Master",      13.0f, juce::Colours::white,     centred },
    { &Editor::drumKitsLabel,         "Drum Kits",   12.0f, juce::Colours::lightgrey, centred },
    { &Editor::fxLabel,               "Fx",          12.0f, juce::Colours::lightgrey, centred },
};

// The engine's own labels get a transparent background and centred text, so their text sits
// straight on the background picture.
void styleEngineLabel (juce::Label& label, juce::Colour textColour, float fontHeight)
{
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::textColourId, textColour);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::Font (fontHeight));
}
} // namespace

// Each addAndMakeVisible puts the label above those added before it, so the table's order is also
// their order from bottom to top.
void NewProject2AudioProcessorEditor::addLabels()
{
    for (const auto& style : labelStyles)
    {
        auto& label = this->*style.label;
        addAndMakeVisible (label);
        label.setFont (juce::Font (style.fontHeight));
        // The track-number row has no fixed text and gets the number of the track selected when
        // the editor is built; padClicked updates it later.
        label.setText (style.text != nullptr ? juce::String (style.text) : juce::String (selectedTrack()),
                       juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, style.colour);
        label.setJustificationType (style.justification);
    }

    // The track-name and kit labels belong to the engine, so their text carries over from one
    // editor to the next; only their look is set here.
    auto& engine = audioProcessor;

    styleEngineLabel (engine.trackNameLabel, juce::Colours::wheat, 14.0f);
    addAndMakeVisible (engine.trackNameLabel);

    styleEngineLabel (engine.kitLabel, juce::Colours::white, 20.0f);
    engine.kitLabel.setAlpha (0.8f);
    addAndMakeVisible (engine.kitLabel);

    // One label per engine name label, with the same index i into sampleNames. This assumes
    // sampleNames has at least as many entries as nameLabels.
    for (size_t i = 0; i < engine.nameLabels.size(); ++i)
    {
        auto& label = engine.nameLabels[i];
        addAndMakeVisible (label);
        label.setColour (juce::Label::textColourId, juce::Colours::black);
        label.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
        // Copies the engine's current sample name for the track, so an editor opened after a
        // sample change shows the new name.
        label.setText (engine.sampleNames[i], juce::dontSendNotification);
    }
}
