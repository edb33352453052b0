// The answers a host gets: name, buses, tail, MIDI, editor, programs, track properties.
#include "engine/MultiOutSynth.h"

#include "editor/PluginEditor.h"

namespace
{
constexpr int maxOutputBuses = 16;
} // namespace

const juce::String MultiOutSynth::getName() const { return "Zuduv Ure Dodoz UduvId"; }

// The scratch buffer, filters and reverbs keep their state; prepareToPlay sets what it needs.
void MultiOutSynth::releaseResources() {}

// Outputs may be added up to 16 buses and removed down to the main one; no inputs.
bool MultiOutSynth::canAddBus (bool isInput) const { return ! isInput && getBusCount (false) < maxOutputBuses; }
bool MultiOutSynth::canRemoveBus (bool isInput) const { return ! isInput && getBusCount (false) >= 2; }

double MultiOutSynth::getTailLengthSeconds() const { return 0.0; }
bool MultiOutSynth::acceptsMidi() const { return true; }
bool MultiOutSynth::producesMidi() const { return false; }

juce::AudioProcessorEditor* MultiOutSynth::createEditor() { return new NewProject2AudioProcessorEditor (*this); }
bool MultiOutSynth::hasEditor() const { return true; }

int MultiOutSynth::getNumPrograms() { return 1; }
int MultiOutSynth::getCurrentProgram() { return 0; }
void MultiOutSynth::setCurrentProgram (int) {}
const juce::String MultiOutSynth::getProgramName (int) { return {}; }
void MultiOutSynth::changeProgramName (int, const juce::String&) {}

void MultiOutSynth::updateTrackProperties (const TrackProperties& trackProperties)
{
    // Hosts call this on a thread of their choosing; a label is touched on the message thread
    // only, and not at all once the engine is gone.
    auto showName = [label = trackNameLabelPointer, name = trackProperties.name]
    {
        if (auto* target = label.getComponent())
            target->setText (name, juce::sendNotification);
    };

    if (juce::MessageManager::existsAndIsCurrentThread())
        showName();
    else
        juce::MessageManager::callAsync (std::move (showName));
}

void MultiOutSynth::handleNoteOn (juce::MidiKeyboardState*, int, int, float) {}
void MultiOutSynth::handleNoteOff (juce::MidiKeyboardState*, int, int, float) {}
