// How the editor styles its own and the engine's components: labels, sliders, switches and
// push buttons.
#include "editor/EditorTestSupport.h"

using namespace zazuro::test;

namespace
{
constexpr auto centred = juce::Justification::centred;

// The expected text colour, font height and justification of one label; justification holds raw
// flag bits so that it can be compared with getFlags().
struct Look
{
    juce::Colour text;
    float fontHeight;
    int justification;
};

// Beyond the look, every checked label must be visible and not editable.
void expectLook (juce::Label& label, const Look& look)
{
    EXPECT_EQ (label.findColour (juce::Label::textColourId), look.text);
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), look.fontHeight);
    EXPECT_EQ (label.getJustificationType().getFlags(), look.justification);
    EXPECT_TRUE (label.isVisible());
    EXPECT_FALSE (label.isEditable());
}
} // namespace

// Track 12 is selected, so the track number label reads "12". Tracks 4 and 5 get an empty sample
// name and an unknown one, to show that name labels display any name as it stands.
TEST (EditorLook, LabelsShowTheirCaptionsInTheirFontsAndColours)
{
    MultiOutSynth engine;
    engine.selectedTrack = 12;
    engine.sampleNames[3] = "";
    engine.sampleNames[4] = "NoSuchSample";
    Editor e (engine);

    struct Row
    {
        juce::Label& label;
        const char* text;
        Look look;
    };

    namespace C = juce::Colours;
    const Row rows[] {
        { e.instrumentLabel, "Instrument", { C::red, 14, juce::Justification::centredLeft } },
        { e.trackNumberLabel, "12", { C::white, 16, centred } },
        { e.trackNameCaptionLabel, "Track Name:", { C::white, 14, centred } },
        { e.drumKitCaptionLabel, "Drum Kit:", { C::black, 19, centred } },
        { e.hpfLabel, "Hpf", { C::white, 10, centred } },
        { e.lpfLabel, "Lpf", { C::white, 10, centred } },
        { e.revLabel, "Rev", { C::white, 10, centred } },
        { e.pitchLabel, "Pitch", { C::white, 10, centred } },
        { e.keyLabel, "Key", { C::red, 9, centred } },
        { e.nameCaptionLabel, "Name", { C::red, 9, centred } },
        { e.panLabel, "Pan", { C::white, 10, centred } },
        { e.volLabel, "Vol", { C::white, 10, centred } },
        { e.muteLabel, "Mute", { C::lightgrey, 12, centred } },
        { e.masterLabel, "Master", { C::white, 13, centred } },
        { e.drumKitsLabel, "Drum Kits", { C::lightgrey, 12, centred } },
        { e.fxLabel, "Fx", { C::lightgrey, 12, centred } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        EXPECT_EQ (row.label.getText(), row.text);
        expectLook (row.label, row.look);
    }

    // The engine's labels keep their texts and take the editor's look.
    EXPECT_EQ (engine.kitLabel.getText(), "Samba Lento");
    expectLook (engine.kitLabel, { C::white, 20, centred });
    EXPECT_FLOAT_EQ (engine.kitLabel.getAlpha(), 0.8f);
    EXPECT_EQ (engine.kitLabel.findColour (juce::Label::backgroundColourId), C::transparentBlack);
    expectLook (engine.trackNameLabel, { C::wheat, 14, centred });
    EXPECT_EQ (engine.trackNameLabel.findColour (juce::Label::backgroundColourId), C::transparentBlack);

    for (size_t i = 0; i < 20; ++i)
    {
        EXPECT_EQ (engine.nameLabels[i].getText(), engine.sampleNames[i]) << i;
        EXPECT_EQ (engine.nameLabels[i].findColour (juce::Label::textColourId), C::black);
    }

    // An empty name stays empty and an unknown name shows as given; neither is replaced with other
    // text.
    EXPECT_EQ (engine.nameLabels[3].getText(), "");
    EXPECT_EQ (engine.nameLabels[4].getText(), "NoSuchSample");
}

// Each family has 20 knobs bound to 20 consecutive parameters starting at firstParameter, for
// example pitch to parameters 1 to 20 and volume to 181 to 200. Each knob must copy its
// parameter's start, end and interval, unless the family sets a step of its own.
TEST (EditorLook, SlidersTakeTheirParametersRangesAndTheirFamiliesLooks)
{
    MultiOutSynth engine;
    Editor e (engine);

    struct Family
    {
        const char* name;
        juce::Slider& (*of) (Editor&, size_t);
        int firstParameter;
        juce::Slider::SliderStyle style;
        juce::Colour thumb;
        double skew;
        // For example, the volume knobs read " Volume" on track 1, " Volume2" on track 2 and "
        // Volume20" on track 20.
        const char* suffix;          // the track number follows, except on track 1
        double step = 0.0;           // the knob's own step; 0: its parameter's
    };

    using S = juce::Slider;
    namespace C = juce::Colours;
    const Family families[] {
        { "pitch", [] (Editor& ed, size_t i) -> S& { return ed.pitSliders[i]; }, 1, S::RotaryVerticalDrag, C::green, 1.0, "" },
        { "pan", [] (Editor& ed, size_t i) -> S& { return ed.pannSliders[i]; }, 21, S::RotaryVerticalDrag, C::grey, 1.0, "" },
        { "high-pass", [] (Editor& ed, size_t i) -> S& { return ed.highSliders[i]; }, 41, S::RotaryVerticalDrag, C::yellowgreen, 0.2207, "" },
        { "low-pass", [] (Editor& ed, size_t i) -> S& { return ed.notchSliders[i]; }, 61, S::RotaryVerticalDrag, C::yellowgreen, 0.2999, "" },
        { "reverb", [] (Editor& ed, size_t i) -> S& { return ed.revSliders[i]; }, 81, S::RotaryVerticalDrag, C::lightblue, 1.0, "" },
        { "volume", [] (Editor& ed, size_t i) -> S& { return ed.volSliders[i]; }, 181, S::LinearVertical, C::blueviolet, 1.0, " Volume" },
    };

    const auto expectSlider = [&] (juce::Slider& slider, int parameter, const Family& family, const juce::String& suffix)
    {
        const auto& range = parameterAt (engine, parameter).getNormalisableRange();
        EXPECT_EQ (slider.getMinimum(), (double) range.start);
        EXPECT_EQ (slider.getMaximum(), (double) range.end);
        // A family step above zero overrides the parameter's interval; at zero, the knob must use
        // the interval from the parameter's range.
        EXPECT_EQ (slider.getInterval(), family.step > 0.0 ? family.step : (double) range.interval);
        EXPECT_NEAR (slider.getSkewFactor(), family.skew, 1.0e-4);
        EXPECT_EQ (slider.getSliderStyle(), family.style);
        EXPECT_EQ (slider.findColour (juce::Slider::thumbColourId), family.thumb);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (slider.getTextValueSuffix(), suffix);
    };

    for (const auto& family : families)
    {
        for (size_t i = 0; i < 20; ++i)
        {
            SCOPED_TRACE (juce::String (family.name) + " " + juce::String (i + 1));
            // *family.suffix != 0 tests for an empty suffix, so the families with "" get no track
            // number; only volume knobs from track 2 onward gain one.
            const auto suffix = juce::String (family.suffix) + (*family.suffix != 0 && i > 0 ? juce::String (i + 1) : "");
            expectSlider (family.of (e, i), family.firstParameter + (int) i, family, suffix);
        }
    }

    // The master level is parameter 0. Its suffix carries a trailing space, and its step of 0.01
    // replaces the parameter's own interval.
    const Family level { "level", nullptr, 0, S::RotaryVerticalDrag, C::blueviolet, 1.0, "", 0.01 };
    expectSlider (e.levelSlider, 0, level, " Volume ");
    EXPECT_TRUE (e.levelSlider.isVisible());

    // The master level is continuous, but its knob moves in hundredths, and its drag popup
    // shows the value it moved to.
    e.levelSlider.setValue (0.792);
    // The knob's step snaps the value 0.792 to 0.79, and that snapped value is what the text
    // shows.
    EXPECT_DOUBLE_EQ (e.levelSlider.getValue(), 0.79);
    EXPECT_EQ (e.levelSlider.getTextFromValue (e.levelSlider.getValue()), "0.79 Volume ");

    // The skew puts 1000 Hz at the middle of the cutoff knobs' travel.
    EXPECT_NEAR (e.highSliders[0].proportionOfLengthToValue (0.5), 1000.0, 1.0);
    // The two cutoff families use different skews, 0.2207 and 0.2999, yet both must map half their
    // travel to 1000 Hz within 1 Hz.
    EXPECT_NEAR (e.notchSliders[19].proportionOfLengthToValue (0.5), 1000.0, 1.0);
}

// Every switch toggles on click and shows no text. Only the mute and effects families set both a
// button colour and an outline colour; the filter and reverb switches set neither and keep the
// defaults.
TEST (EditorLook, SwitchesToggleAndShowTheirFamiliesColours)
{
    MultiOutSynth engine;
    Editor e (engine);

    struct Family
    {
        const char* name;
        std::array<juce::TextButton, 20>& buttons;
        juce::Colour on;
        bool framed;       // transparent off colour inside a white frame
    };

    const Family families[] {
        { "mute", e.ismuButtons, juce::Colours::red, true },
        { "effects", e.effButtons, juce::Colours::limegreen, true },
        { "high-pass", e.isHiButtons, juce::Colours::red, false },
        { "low-pass", e.isNoButtons, juce::Colours::red, false },
        { "reverb", e.isRevButtons, juce::Colours::red, false },
    };

    for (const auto& family : families)
    {
        for (auto& button : family.buttons)
        {
            SCOPED_TRACE (family.name);
            EXPECT_TRUE (button.getClickingTogglesState());
            EXPECT_EQ (button.getButtonText(), "");
            EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), family.on);
            EXPECT_EQ (button.isColourSpecified (juce::TextButton::buttonColourId), family.framed);
            // The default look and feel draws a button's outline with ComboBox::outlineColourId,
            // which is why a TextButton is checked for that colour.
            EXPECT_EQ (button.isColourSpecified (juce::ComboBox::outlineColourId), family.framed);

            if (family.framed)
            {
                EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), juce::Colours::transparentWhite);
                EXPECT_EQ (button.findColour (juce::ComboBox::outlineColourId), juce::Colours::white);
            }
        }
    }
}

// Note buttons show note names, and a stored note outside the named range shows as a plain number,
// here 100 and -3 on tracks 5 and 6. The kit buttons start in their normal set.
TEST (EditorLook, TrackButtonsShowTheirTrackAndKitButtonsStartInTheNormalSet)
{
    MultiOutSynth engine;
    engine.trackNote[4] = 100;   // restored states and user kits can hold notes outside C1 to B5
    engine.trackNote[5] = -3;
    Editor e (engine);

    const char* notes[] { "C1", "D1", "E1", "F1", "100", "-3", "B2", "C2", "D2", "E2",
                          "F2", "G2", "A3", "B3", "C3", "D3", "E3", "F3", "G3", "A4" };

    for (size_t i = 0; i < 20; ++i)
    {
        SCOPED_TRACE ("track " + std::to_string (i + 1));
        auto& note = engine.noteButtons[i];
        auto& sample = engine.sampleButtons[i];
        EXPECT_EQ (note.getButtonText(), notes[i]);
        EXPECT_EQ (sample.getButtonText(), engine.sampleNames[i]);
        EXPECT_EQ (note.findColour (juce::TextButton::textColourOffId), juce::Colours::wheat);
        EXPECT_EQ (sample.findColour (juce::TextButton::textColourOffId), juce::Colours::wheat);
        // A zero alpha means the note and sample buttons draw no background or outline of their
        // own over the picture.
        EXPECT_EQ (note.findColour (juce::TextButton::buttonColourId).getAlpha(), 0);
        EXPECT_EQ (sample.findColour (juce::ComboBox::outlineColourId).getAlpha(), 0);
        EXPECT_TRUE (note.onClick != nullptr && sample.onClick != nullptr && engine.drumPads[i].onClick != nullptr);
        // Drum pads fire on mouse down, while sample buttons fire on release.
        EXPECT_TRUE (engine.drumPads[i].getTriggeredOnMouseDown());
        EXPECT_FALSE (sample.getTriggeredOnMouseDown());
    }

    struct Kit
    {
        juce::TextButton& button;
        const char* text;
        juce::Colour colour;
        bool shown;
    };

    // Cancel, Save and Delete? start hidden; they share their boxes with Delete and Save Kit in
    // the layout.
    const Kit kits[] {
        { e.saveKitButton, "Save Kit", juce::Colours::orange, true },
        { e.factoryKitButton, "Factory Kit", juce::Colours::lightgreen, true },
        { e.userKitButton, "User Kit", juce::Colours::lightgreen, true },
        { e.deleteButton, "Delete", juce::Colours::red, true },
        { e.cancelButton, "Cancel", juce::Colours::white, false },
        { e.saveButton, "Save", juce::Colours::orange, false },
        { e.confirmDeleteButton, "Delete?", juce::Colours::red, false },
    };

    for (const auto& kit : kits)
    {
        SCOPED_TRACE (kit.text);
        EXPECT_EQ (kit.button.getButtonText(), kit.text);
        EXPECT_EQ (kit.button.findColour (juce::TextButton::textColourOffId), kit.colour);
        EXPECT_EQ (kit.button.isVisible(), kit.shown);
        EXPECT_FALSE (kit.button.getClickingTogglesState());
        EXPECT_TRUE (kit.button.onClick != nullptr);
    }

    // The kit name editor is hidden at first but is already a child of the editor.
    EXPECT_FALSE (engine.kitNameEditor.isVisible());
    EXPECT_EQ (engine.kitNameEditor.getParentComponent(), &e);
    EXPECT_EQ (engine.kitNameEditor.findColour (juce::TextEditor::textColourId), juce::Colours::grey);
}
