// What the editor does while open and across openings: the visible panel, the way values
// travel between controls, fields and parameters, and the engine's buttons after a close.
#include "editor/EditorTestSupport.h"
#include "state/StateTestSupport.h"

using namespace zazuro::test;

// Opens a fresh editor for each selected track in turn, including track 1 again after track 20, so
// a panel left visible by an earlier editor or an earlier track would show up as extra entries.
// The expected 13 entries must each carry the selected track's number.
TEST (EditorPanel, OpensOnTheSelectedTracksPanelAlone)
{
    MultiOutSynth engine;

    // Each editor opens after one that showed another track's panel.
    for (const int selected : { 1, 7, 20, 1 })
    {
        SCOPED_TRACE ("selected track " + std::to_string (selected));
        engine.selectedTrack = selected;
        Editor editor (engine);

        EXPECT_EQ (visiblePanelTracks (editor), std::vector<int> (13, selected));
        EXPECT_EQ (editor.trackNumberLabel.getText(), juce::String (selected));
        // Tracks count from 1 and the button arrays from 0, so track 7's sample button is
        // sampleButtons[6], and it must show that track's sample name.
        EXPECT_EQ (engine.sampleButtons[(size_t) selected - 1].getButtonText(), engine.sampleNames[(size_t) selected - 1]);

        // Laying out again shows no second panel.
        editor.resized();
        EXPECT_EQ (visiblePanelTracks (editor), std::vector<int> (13, selected));
    }
}

// setInvi hides every track panel but leaves the shared controls, such as the level knob and Save
// Kit button, visible; showTrackPanel then shows exactly one panel.
TEST (EditorPanel, SetInviHidesEveryPanelAndShowTrackPanelShowsOne)
{
    MultiOutSynth engine;
    Editor editor (engine);

    editor.setInvi();
    EXPECT_TRUE (visiblePanelTracks (editor).empty());
    EXPECT_TRUE (editor.levelSlider.isVisible());
    EXPECT_TRUE (editor.saveKitButton.isVisible());

    // The name changes before showTrackPanel (14) runs, so the check proves that showing a panel
    // reads the current name from sampleNames[13] into the button.
    engine.sampleNames[13] = "Agogo1";
    editor.showTrackPanel (14);
    EXPECT_EQ (visiblePanelTracks (editor), std::vector<int> (13, 14));
    EXPECT_EQ (engine.sampleButtons[13].getButtonText(), "Agogo1");
}

// Sets two parameters to values away from their defaults before the editor exists; attaching the
// controls and running pending messages must leave every normalised value as it was.
TEST (EditorValues, OpeningOnAgreeingFieldsAndParametersChangesNoParameter)
{
    MultiOutSynth engine;
    zazuro::test::setPlainValue (parameterAt (engine, 81), 0.25f);   // rev1, above the old 0.1 knob end
    zazuro::test::setPlainValue (parameterAt (engine, 75), 10000.0f); // notch15 at its end
    const auto before = normalisedValues (engine);

    Editor editor (engine);
    pumpMessages();

    EXPECT_EQ (normalisedValues (engine), before);
    EXPECT_FLOAT_EQ (engine.pluginParameters.rev[0], 0.25f);
    EXPECT_DOUBLE_EQ (editor.revSliders[0].getValue(), (double) 0.25f);
    EXPECT_DOUBLE_EQ (editor.notchSliders[14].getValue(), 10000.0);
}

// Engine fields are set directly so that they disagree with their parameters at opening. The
// effects switch and pan field push their values into the parameters, while the mute switch shows
// on but its parameter stays at 0.
TEST (EditorValues, AFieldThatDisagreesWithItsParameterWinsExceptOnTheMuteSwitch)
{
    MultiOutSynth engine;
    auto& params = engine.pluginParameters;
    params.eff[1] = true;
    params.ismu[1] = true;
    params.pann[1] = 0.25f;

    Editor editor (engine);
    pumpMessages();

    EXPECT_TRUE (editor.effButtons[1].getToggleState());
    EXPECT_FLOAT_EQ (parameterValue (engine, "ef2"), 1.0f);

    EXPECT_TRUE (editor.ismuButtons[1].getToggleState());
    EXPECT_FLOAT_EQ (parameterValue (engine, "ismu2"), 0.0f);

    EXPECT_NEAR (editor.pannSliders[1].getValue(), 0.25, 1.0e-6);
    EXPECT_FLOAT_EQ (parameterValue (engine, "pan2"), 0.25f);
    EXPECT_FLOAT_EQ (params.pann[1], 0.25f);
}

// No messages are pumped between setting a parameter and reading back, so each control and engine
// field must follow its parameter at once, within 1e-5.
TEST (EditorValues, AutomationMovesTheControlAndTheField)
{
    MultiOutSynth engine;
    Editor e (engine);
    auto& params = engine.pluginParameters;

    struct Case
    {
        const char* id;
        float value;
        std::function<double()> control;
        std::function<float()> field;
    };

    // Maps a switch to 1 or 0 so that switches and knobs compare against the same float value.
    const auto toggle = [] (juce::Button& b) { return b.getToggleState() ? 1.0 : 0.0; };
    // notch12 appears twice, once low and once high, to move the same knob in both directions.
    const Case cases[] {
        { "level", 1.2f, [&] { return e.levelSlider.getValue(); }, [&] { return (float) params.level; } },
        { "vol4", 0.33f, [&] { return e.volSliders[3].getValue(); }, [&] { return (float) params.vol[3]; } },
        { "pitch5", -3.0f, [&] { return e.pitSliders[4].getValue(); }, [&] { return (float) params.pit[4]; } },
        { "rev1", 0.3f, [&] { return e.revSliders[0].getValue(); }, [&] { return (float) params.rev[0]; } },
        { "notch12", 10.0f, [&] { return e.notchSliders[11].getValue(); }, [&] { return (float) params.notch[11]; } },
        { "notch12", 9500.0f, [&] { return e.notchSliders[11].getValue(); }, [&] { return (float) params.notch[11]; } },
        { "revon3", 1.0f, [&] { return toggle (e.isRevButtons[2]); }, [&] { return params.isRev[2] ? 1.0f : 0.0f; } },
        { "ismu20", 1.0f, [&] { return toggle (e.ismuButtons[19]); }, [&] { return params.ismu[19] ? 1.0f : 0.0f; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
        zazuro::test::setPlainValue (*engine.valueTreeState.getParameter (c.id), c.value);
        EXPECT_NEAR (c.control(), c.value, 1.0e-5);
        EXPECT_NEAR (c.field(), c.value, 1.0e-5);
    }
}

// Switches start off, so the first pass of clicks must turn every case on and the second pass must
// turn every one off again, each time updating button, field and parameter together.
TEST (EditorValues, AClickOnASwitchWritesItsFieldAndItsParameter)
{
    MultiOutSynth engine;
    Editor e (engine);
    auto& params = engine.pluginParameters;

    struct Case
    {
        juce::TextButton& button;
        const char* id;
        const zazuro::RelaxedAtomic<bool>& field;
    };

    const Case cases[] {
        { e.ismuButtons[0], "ismu1", params.ismu[0] },
        { e.effButtons[0], "ef1", params.eff[0] },
        { e.isHiButtons[6], "hpf7", params.isHi[6] },
        { e.isNoButtons[10], "lpf11", params.isNo[10] },
        { e.isRevButtons[19], "revon20", params.isRev[19] },
    };

    for (const bool expected : { true, false })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.id) + (expected ? " on" : " off"));
            c.button.triggerClick();
            // Messages run before the checks, so the field and parameter may be written
            // asynchronously after the click.
            pumpMessages (20);
            EXPECT_EQ (c.button.getToggleState(), expected);
            EXPECT_EQ ((bool) c.field, expected);
            EXPECT_FLOAT_EQ (parameterValue (engine, c.id), expected ? 1.0f : 0.0f);
        }
    }
}

// The engine outlives four editors. In each round, every drum pad, sample button and note button
// is clicked while the editor is open and again after it closes, and closing must clear each
// onClick and detach each pad from the editor.
TEST (EditorLifecycle, EditorsComeAndGoWhileTheEnginesButtonsLiveOn)
{
    MultiOutSynth engine;
    MenuAnswers menus (engine);   // the sample and note buttons' menus, dismissed

    const auto clickEveryEngineButton = [&]
    {
        for (size_t i = 0; i < 20; ++i)
            for (juce::Button* button : { (juce::Button*) &engine.drumPads[i], (juce::Button*) &engine.sampleButtons[i],
                                          (juce::Button*) &engine.noteButtons[i] })
                button->triggerClick();

        pumpMessages (20);
    };

    // juce::Image equality compares the shared image object, not pixels, so equal backgrounds mean
    // each editor reuses the first one's image.
    juce::Image firstPicture;

    for (int round = 0; round < 4; ++round)
    {
        auto editor = std::make_unique<Editor> (engine);
        EXPECT_TRUE (editor->background.isValid());

        if (round == 0)
            firstPicture = editor->background;
        else
            EXPECT_EQ (editor->background, firstPicture);   // decoded once, then shared

        clickEveryEngineButton();
        editor.reset();

        // The closed editor left no handler and no listener behind on the engine's buttons
        // (a click reaching it would be a use after free, caught under AddressSanitizer).
        for (size_t i = 0; i < 20; ++i)
        {
            EXPECT_EQ (engine.drumPads[i].onClick, nullptr);
            EXPECT_EQ (engine.sampleButtons[i].onClick, nullptr);
            EXPECT_EQ (engine.noteButtons[i].onClick, nullptr);
            EXPECT_EQ (engine.drumPads[i].getParentComponent(), nullptr);
        }

        clickEveryEngineButton();
    }

    // Once the last editor is gone, no parameter may stay attached to a control.
    for (int k = 0; k < PluginParameters::numParameters; ++k)
        EXPECT_FALSE (engine.pluginParameters.isAttached (k));
}

// Hides the panels, then compares four sample points of the editor's painting with the same points
// of its background image. Equal pixels at equal coordinates mean the image is drawn at (0, 0)
// without scaling.
TEST (EditorLifecycle, PaintsThePictureUnscaledAtTheOrigin)
{
    MultiOutSynth engine;
    Editor editor (engine);
    editor.setInvi();   // nothing but the picture at the sampled places

    // With false as the second argument the snapshot leaves out child components, so only the
    // editor's own paint is captured.
    const auto snapshot = editor.createComponentSnapshot (editor.getLocalBounds(), false);
    const auto& picture = editor.background;

    for (const auto& point : { juce::Point<int> { 5, 300 }, { 100, 600 }, { 700, 40 }, { 845, 633 } })
        EXPECT_EQ (snapshot.getPixelAt (point.x, point.y), picture.getPixelAt (point.x, point.y)) << point.toString();
}
