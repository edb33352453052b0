#include "engine/MultiOutSynth.h"

#include "engine/Menus.h"

#include <cstdio>

namespace
{
template <size_t... I>
std::array<juce::ShapeButton, sizeof... (I)> makeDrumPads (std::index_sequence<I...>)
{
    return { { juce::ShapeButton ("drum" + juce::String (I + 1), juce::Colours::transparentBlack,
                                  juce::Colours::blue, juce::Colours::grey)... } };
}

constexpr int voicesPerTrack = 3;
constexpr int lowestKeyboardNote = 24, highestKeyboardNote = 83;
constexpr int keyboardWidth = 850, keyboardHeight = 70;

// The computer-key mapping then starts at note 36: "a" plays 36, "w" 37, "s" 38 ...
constexpr int keyboardKeyPressBaseOctave = 3;
} // namespace

MultiOutSynth::MultiOutSynth()
    : AudioProcessor (BusesProperties().withOutput ("Output #1", juce::AudioChannelSet::stereo(), true)),
      drumPads (makeDrumPads (std::make_index_sequence<zazuro::numTracks>())),
      valueTreeState (*this, &undoManager),
      pluginParameters (valueTreeState)
{
    formatManager.registerBasicFormats();

    // The keyboard needs a parent until an editor takes it into its window.
    addAndMakeVisible (keyboardComponent);
    keyboardComponent.setAvailableRange (lowestKeyboardNote, highestKeyboardNote);
    keyboardComponent.setKeyPressBaseOctave (keyboardKeyPressBaseOctave);
    keyboardComponent.setSize (keyboardWidth, keyboardHeight);

    // The parameters are created before the tree is typed, so that they find their places in it.
    pluginParameters.createAllParameters();
    valueTreeState.state = juce::ValueTree (juce::Identifier (stateType));

    keyboardState.addListener (this);

    reverbParameters.dryLevel = 0.7f;
    reverbParameters.roomSize = 0.8f;
    reverbParameters.damping = 1.0f;

    zazuro::fillMenus ({ sampleMenu,
                         { &bassDrumsMenu, &snaresMenu, &hatsMenu, &woodMenu, &shellsMenu, &extensionsMenu },
                         noteMenu,
                         factoryKitMenu });

    setUpSettingsFile();
    applyDefaultKit();
    trackPlay();

    for (auto& synth : synths)
        for (int v = 0; v < voicesPerTrack; ++v)
            synth.addVoice (new zazuro::TrackVoice());

    // Built whole: the message thread may now run what the components posted.
    MessageThreadGuard::unlock();
}

// The members go in reverse order: the tracks first, then the settings file, and the keyboard
// component before the keyboard state it listens to. Off the message thread, the message
// manager stays locked until the last of them is gone.
MultiOutSynth::~MultiOutSynth()
{
    MessageThreadGuard::lockUnlessOnMessageThread();

    // A change still pending is written here, where a file that did not load is kept aside
    // first. Tried once, it is not left to the settings holder, which would write it
    // unchecked as it goes.
    writeUserSettingsNow();
    userSettings().setNeedsToBeSaved (false);
}

void MultiOutSynth::applyDefaultKit()
{
    std::fputs ("Zazuro72: applying the default kit (Samba).", stdout);
    std::fflush (stdout);

    for (size_t i = 0; i < sampleNames.size(); ++i)
        sampleNames[i] = zazuro::defaultKit[i];

    kitLabel.setText (zazuro::defaultKitName, juce::sendNotification);

    for (size_t i = 0; i < kitNotes.size(); ++i)
        kitNotes[i] = defaultNotes[i];

    for (auto& row : userKitNotes)
        row = defaultNotes;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MultiOutSynth();
}
