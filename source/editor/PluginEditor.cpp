// The editor's lifecycle: construction in stacking order, teardown, and the background.
#include "editor/PluginEditor.h"

#include "BinaryData.h"

NewProject2AudioProcessorEditor::NewProject2AudioProcessorEditor (MultiOutSynth& p)
    : AudioProcessorEditor (&p),
      audioProcessor (p),
      params (&p.pluginParameters),
      // Decoded once; a later editor gets the cached picture.
      background (juce::ImageCache::getFromMemory (Images::batback6_png, Images::batback6_pngSize))
{
    // Runs resized() once: every component has its place before it is bound or shown.
    setSize (editorWidth, editorHeight);

    // When a control that holds the keyboard focus hides (a kit button after its click), the
    // framework offers the focus to this editor, which keeps it: otherwise it would pass it on
    // to its first control that takes the focus, the track's sample button, and Return or
    // Space would open a menu the user never picked. A click on the picture leaves the focus
    // where it was, as it always has.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);

    params->attachControls (levelSlider ZAZURO_EDITOR_TRACK_CONTROLS);

    // Each step adds its components in front of the earlier ones: the captions lie under the
    // controls they overlap, the name labels under the pads.
    addAndMakeVisible (audioProcessor.keyboardComponent);
    addLabels();
    addDrumPads();
    addSliders();
    addSampleButtons();
    addSwitches();
    addNoteButtons();
    addKitButtons();

    // The engine's buttons may still show the panel an earlier editor left; the new panel is
    // the selected track's, the one the track-number label names.
    setInvi();
    showTrackPanel (selectedTrack());
}

NewProject2AudioProcessorEditor::~NewProject2AudioProcessorEditor()
{
    // First of all, while every bound control still exists.
    params->detachControls();

    forEachControl ([this] (int, auto& control) { control.removeListener (this); });

    // The engine's buttons outlive this editor: neither their listener lists nor their click
    // handlers may keep pointing at it.
    const auto release = [this] (juce::Button& button)
    {
        button.removeListener (this);
        button.onClick = nullptr;
    };

    for (auto& pad : audioProcessor.drumPads)
        release (pad);

    for (auto* buttons : { &audioProcessor.sampleButtons, &audioProcessor.noteButtons })
        for (auto& button : *buttons)
            release (button);
}

int NewProject2AudioProcessorEditor::selectedTrack() const
{
    return juce::jlimit (1, zazuro::numTracks, audioProcessor.selectedTrack);
}

void NewProject2AudioProcessorEditor::paint (juce::Graphics& g)
{
    // Unscaled; a picture that failed to decode draws nothing.
    g.drawImage (background, 0, 0, editorWidth, editorHeight, 0, 0, editorWidth, editorHeight);
}
