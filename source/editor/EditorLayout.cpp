// The fixed layout: every component's rectangle in editor pixels. The places fit the drum set
// and the panel drawn in the background picture.
#include "editor/PluginEditor.h"

namespace
{
using Box = juce::Rectangle<int>;

/** One rectangle per panel component, shared by the 20 tracks; in panelOf's order. */
const std::array<Box, NewProject2AudioProcessorEditor::panelSize> panelBounds {
    Box { 355, 15, 15, 60 },    // volume
    Box { 380, 35, 50, 50 },    // pitch
    Box { 430, 35, 50, 50 },    // pan
    Box { 543, 11, 60, 31 },    // note button
    Box { 440, 11, 100, 30 },   // sample button
    Box { 490, 35, 50, 50 },    // reverb amount
    Box { 484, 63, 8, 8 },      // reverb switch
    Box { 614, 12, 10, 10 },    // effects switch
    Box { 590, 35, 50, 50 },    // high-pass
    Box { 540, 35, 50, 50 },    // low-pass
    Box { 534, 63, 8, 8 },      // low-pass switch
    Box { 584, 63, 8, 8 },      // high-pass switch
    Box { 388, 12, 10, 10 },    // mute switch
};

/** Where each track's pad has its top-left corner (its size comes from its shape), and where
    the 60 by 30 label with the track's sample name sits over it. */
struct PadPlace
{
    juce::Point<int> pad, nameLabel;
};

const std::array<PadPlace, zazuro::numTracks> padPlaces { {
    { { 351, 331 }, { 382, 353 } },   // 1
    { { 508, 437 }, { 544, 450 } },   // 2
    { { 140, 350 }, { 145, 356 } },   // 3
    { { 148, 424 }, { 152, 427 } },   // 4
    { { 210, 457 }, { 222, 465 } },   // 5
    { { 604, 300 }, { 610, 304 } },   // 6
    { { 607, 360 }, { 611, 373 } },   // 7
    { { 644, 417 }, { 646, 418 } },   // 8
    { { 430, 398 }, { 452, 395 } },   // 9
    { { 233, 383 }, { 244, 398 } },   // 10
    { { 220, 341 }, { 220, 340 } },   // 11
    { { 300, 268 }, { 331, 280 } },   // 12
    { { 453, 275 }, { 495, 280 } },   // 13
    { { 496, 319 }, { 512, 317 } },   // 14
    { { 546, 366 }, { 556, 362 } },   // 15
    { { 312, 397 }, { 331, 395 } },   // 16
    { { 253, 530 }, { 253, 545 } },   // 17
    { { 220, 298 }, { 220, 297 } },   // 18
    { { 633, 527 }, { 641, 530 } },   // 19
    { { 633, 452 }, { 641, 455 } },   // 20
} };

constexpr int nameLabelWidth = 60, nameLabelHeight = 30;
} // namespace

void NewProject2AudioProcessorEditor::resized()
{
    auto& engine = audioProcessor;

    for (size_t i = 0; i < padPlaces.size(); ++i)
    {
        engine.drumPads[i].setTopLeftPosition (padPlaces[i].pad);
        engine.nameLabels[i].setBounds (Box (nameLabelWidth, nameLabelHeight).withPosition (padPlaces[i].nameLabel));
    }

    for (int track = 1; track <= zazuro::numTracks; ++track)
    {
        const auto panel = panelOf (track);

        for (size_t k = 0; k < panel.size(); ++k)
            panel[k]->setBounds (panelBounds[k]);
    }

    const std::pair<juce::Component*, Box> singles[] {
        { &levelSlider,               { 206, 11, 65, 65 } },
        { &masterLabel,               { 206, 42, 65, 65 } },
        // Below the window's bottom edge: a child of the editor, but never seen or clicked.
        { &engine.keyboardComponent,  { 220, 638, 560, 70 } },
        { &drumKitCaptionLabel,       { 363, 100, 150, 40 } },
        { &engine.kitLabel,           { 361, 128, 150, 40 } },
        { &trackNameCaptionLabel,     { 722, 50, 100, 20 } },
        { &engine.trackNameLabel,     { 722, 70, 100, 20 } },
        { &factoryKitButton,          { 735, 120, 70, 20 } },
        { &userKitButton,             { 735, 160, 70, 20 } },
        { &drumKitsLabel,             { 735, 195, 70, 20 } },
        // Each kit-button set shows one button per place (KitButtons.cpp).
        { &saveKitButton,             { 735, 230, 70, 20 } },
        { &confirmDeleteButton,       { 735, 230, 70, 20 } },
        { &saveButton,                { 735, 230, 70, 20 } },
        { &deleteButton,              { 735, 270, 70, 20 } },
        { &cancelButton,              { 735, 270, 70, 20 } },
        { &engine.kitNameEditor,      { 578, 195, 100, 20 } },
        { &hpfLabel,                  { 598, 35, 70, 20 } },
        { &lpfLabel,                  { 548, 35, 70, 20 } },
        { &revLabel,                  { 498, 35, 70, 20 } },
        { &keyLabel,                  { 523, 9, 50, 20 } },
        { &nameCaptionLabel,          { 422, 9, 50, 20 } },
        { &muteLabel,                 { 388, 12, 50, 20 } },
        { &volLabel,                  { 313, 21, 70, 20 } },
        { &panLabel,                  { 444, 35, 70, 20 } },
        { &pitchLabel,                { 395, 35, 70, 20 } },
        { &trackNumberLabel,          { 279, 30, 40, 40 } },
        { &instrumentLabel,           { 264, 5, 80, 40 } },
        { &fxLabel,                   { 603, 12, 60, 20 } },
    };

    for (auto& [component, bounds] : singles)
        component->setBounds (bounds);
}
