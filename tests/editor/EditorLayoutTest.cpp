// Where everything sits, and which component takes a press where components overlap.
#include "editor/EditorTestSupport.h"

using namespace zazuro::test;
using Box = juce::Rectangle<int>;

namespace
{
// Each pad at its layout position, sized to its outline plus the shadow's margin.
const std::array<Box, 20> fittedPads {
    Box { 351, 331, 124, 94 }, Box { 508, 437, 123, 63 }, Box { 140, 350, 59, 46 }, Box { 148, 424, 89, 60 },
    Box { 210, 457, 49, 49 },  Box { 604, 300, 44, 46 },  Box { 607, 360, 60, 70 }, Box { 644, 417, 39, 39 },
    Box { 430, 398, 89, 29 },  Box { 233, 383, 79, 59 },  Box { 220, 341, 59, 29 }, Box { 300, 268, 123, 50 },
    Box { 453, 275, 148, 41 }, Box { 496, 319, 86, 29 },  Box { 546, 366, 72, 25 }, Box { 312, 397, 86, 29 },
    Box { 253, 530, 49, 69 },  Box { 220, 298, 59, 29 },  Box { 633, 527, 69, 39 }, Box { 633, 452, 69, 39 },
};

// The top-left corner of each track's name label; every label is expected to be 60 by 30 from
// there.
const std::array<juce::Point<int>, 20> nameLabelPlaces {
    juce::Point<int> { 382, 353 }, { 544, 450 }, { 145, 356 }, { 152, 427 }, { 222, 465 },
    { 610, 304 }, { 611, 373 }, { 646, 418 }, { 452, 395 }, { 244, 398 },
    { 220, 340 }, { 331, 280 }, { 495, 280 }, { 512, 317 }, { 556, 362 },
    { 331, 395 }, { 253, 545 }, { 220, 297 }, { 641, 530 }, { 641, 455 },
};

// Expected bounds of the components that appear once. Save Kit, Delete? and Save share one box,
// and Delete and Cancel share another, since only one of each stack is meant to be visible at a
// time.
std::vector<std::pair<juce::Component*, Box>> singleComponents (Editor& e)
{
    auto& engine = e.audioProcessor;
    return {
        { &e.levelSlider, { 206, 11, 65, 65 } },          { &e.masterLabel, { 206, 42, 65, 65 } },
        { &engine.keyboardComponent, { 220, 638, 560, 70 } },
        { &e.drumKitCaptionLabel, { 363, 100, 150, 40 } }, { &engine.kitLabel, { 361, 128, 150, 40 } },
        { &e.trackNameCaptionLabel, { 722, 50, 100, 20 } }, { &engine.trackNameLabel, { 722, 70, 100, 20 } },
        { &e.factoryKitButton, { 735, 120, 70, 20 } },     { &e.userKitButton, { 735, 160, 70, 20 } },
        { &e.drumKitsLabel, { 735, 195, 70, 20 } },        { &e.saveKitButton, { 735, 230, 70, 20 } },
        { &e.confirmDeleteButton, { 735, 230, 70, 20 } },  { &e.saveButton, { 735, 230, 70, 20 } },
        { &e.deleteButton, { 735, 270, 70, 20 } },         { &e.cancelButton, { 735, 270, 70, 20 } },
        { &engine.kitNameEditor, { 578, 195, 100, 20 } },  { &e.hpfLabel, { 598, 35, 70, 20 } },
        { &e.lpfLabel, { 548, 35, 70, 20 } },              { &e.revLabel, { 498, 35, 70, 20 } },
        { &e.keyLabel, { 523, 9, 50, 20 } },               { &e.nameCaptionLabel, { 422, 9, 50, 20 } },
        { &e.muteLabel, { 388, 12, 50, 20 } },             { &e.volLabel, { 313, 21, 70, 20 } },
        { &e.panLabel, { 444, 35, 70, 20 } },              { &e.pitchLabel, { 395, 35, 70, 20 } },
        { &e.trackNumberLabel, { 279, 30, 40, 40 } },      { &e.instrumentLabel, { 264, 5, 80, 40 } },
        { &e.fxLabel, { 603, 12, 60, 20 } },
    };
}

// Checks each track's pad, name label and panel controls, then each single component. Each single
// component must be a direct child of the editor, including ones the engine owns such as the
// keyboard and kit name editor.
void expectEveryBound (Editor& editor)
{
    auto& engine = editor.audioProcessor;

    for (size_t i = 0; i < 20; ++i)
    {
        SCOPED_TRACE ("track " + std::to_string (i + 1));
        EXPECT_EQ (engine.drumPads[i].getBounds(), fittedPads[i]);
        EXPECT_EQ (engine.nameLabels[i].getBounds(), Box (60, 30).withPosition (nameLabelPlaces[i]));

        for (const auto& kind : panelKinds)
            EXPECT_EQ (kind.of (editor, i).getBounds(), kind.bounds) << kind.name;
    }

    for (const auto& [component, bounds] : singleComponents (editor))
    {
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();
        EXPECT_EQ (component->getParentComponent(), &editor);
    }
}
} // namespace

// The editor has a fixed size of 850 by 638, and a second resized() must move nothing.
TEST (EditorLayout, EveryComponentSitsAtItsPlaceAndKeepsItWhenLaidOutAgain)
{
    MultiOutSynth engine;
    Editor editor (engine);
    EXPECT_EQ (editor.getBounds(), Box (0, 0, 850, 638));
    EXPECT_FALSE (editor.isResizable());

    expectEveryBound (editor);

    editor.resized();
    expectEveryBound (editor);
}

// getComponentAt returns the frontmost visible child under a point, so each case states which of
// the overlapping components takes a press there.
TEST (EditorLayout, APressGoesToTheFrontComponentWhereComponentsOverlap)
{
    MultiOutSynth engine;
    Editor editor (engine);
    editor.setVisible (true);   // a window shows it; hidden components take no presses

    struct Case
    {
        const char* where;
        juce::Point<int> point;
        juce::Component* expected;
    };

    // Pads are compared by their fitted rectangles, so a point inside two rectangles goes to the
    // later pad even where only the earlier pad's ellipse is drawn.
    const Case cases[] {
        // Where fitted pads overlap, the later (higher-numbered) pad is in front.
        { "pads 1 and 9", { 450, 410 }, &engine.drumPads[8] },
        { "pads 1 and 16", { 370, 410 }, &engine.drumPads[15] },
        { "pads 4 and 5", { 225, 470 }, &engine.drumPads[4] },
        { "pads 4 and 10", { 235, 430 }, &engine.drumPads[9] },
        { "pads 7 and 8", { 655, 423 }, &engine.drumPads[7] },
        { "pads 7 and 15", { 612, 380 }, &engine.drumPads[14] },
        { "pads 8 and 20", { 660, 454 }, &engine.drumPads[19] },
        // The whole fitted rectangle takes presses, outside the drawn ellipse too.
        { "pad 1's corner", { 352, 332 }, &engine.drumPads[0] },
        { "a sample name over pad 1", { 400, 365 }, &engine.drumPads[0] },
        // The controls lie over their captions and the buttons over the knobs' top edges.
        { "mute switch in its caption", { 393, 17 }, &editor.ismuButtons[0] },
        { "effects switch in its caption", { 619, 17 }, &editor.effButtons[0] },
        { "reverb switch over the reverb knob", { 491, 67 }, &editor.isRevButtons[0] },
        { "pitch knob under its caption", { 410, 45 }, &editor.pitSliders[0] },
        { "level knob under its caption", { 238, 70 }, &editor.levelSlider },
        { "sample button over the pan knob", { 460, 38 }, &engine.sampleButtons[0] },
        { "note button over the low-pass knob", { 560, 38 }, &engine.noteButtons[0] },
        { "keyboard below the window", { 400, 637 }, &editor },
    };

    // The last case presses at y = 637, inside the 638-pixel-high editor but above the keyboard,
    // which starts at y = 638, so the press goes to the editor itself.
    for (const auto& c : cases)
        EXPECT_EQ (editor.getComponentAt (c.point), c.expected) << c.where;
}
