#include "engine/MultiOutSynth.h"

#include "editor/PluginEditor.h"

MultiOutSynth::MultiOutSynth()
    : AudioProcessor (BusesProperties().withOutput ("Output #1", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, &undoManager),
      pluginParameters (valueTreeState)
{
    pluginParameters.createAllParameters();
    valueTreeState.state = juce::ValueTree (juce::Identifier ("Zazuro72"));
}

MultiOutSynth::~MultiOutSynth() = default;

void MultiOutSynth::prepareToPlay (double, int) {}
void MultiOutSynth::releaseResources() {}

bool MultiOutSynth::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void MultiOutSynth::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    midi.clear();
}

juce::AudioProcessorEditor* MultiOutSynth::createEditor() { return new NewProject2AudioProcessorEditor (*this); }
bool MultiOutSynth::hasEditor() const { return true; }

const juce::String MultiOutSynth::getName() const { return "Zazuro72"; }
bool MultiOutSynth::acceptsMidi() const { return true; }
bool MultiOutSynth::producesMidi() const { return false; }
bool MultiOutSynth::isMidiEffect() const { return false; }
double MultiOutSynth::getTailLengthSeconds() const { return 0.0; }

int MultiOutSynth::getNumPrograms() { return 1; }
int MultiOutSynth::getCurrentProgram() { return 0; }
void MultiOutSynth::setCurrentProgram (int) {}
const juce::String MultiOutSynth::getProgramName (int) { return {}; }
void MultiOutSynth::changeProgramName (int, const juce::String&) {}

void MultiOutSynth::getStateInformation (juce::MemoryBlock&) {}
void MultiOutSynth::setStateInformation (const void*, int) {}

// The plug-in wrappers and the standalone shell create the processor through this.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MultiOutSynth();
}
