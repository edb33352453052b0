#pragma once

#include "common/RelaxedAtomic.h"
#include "engine/Kits.h"
#include "engine/NoteNames.h"
#include "engine/Track.h"
#include "parameters/PluginParameters.h"

#include <juce_audio_utils/juce_audio_utils.h>

/** The audio processor of the 20-track sample player, and the owner of everything the engine
    and the editor share: the parameter tree and parameter set, the 20 tracks with their
    synthesisers and effects, the sample and note tables, the ten pop-up menus, the user
    settings file, and the on-screen components the editor shows (pads, name labels, note and
    sample buttons, kit-name field, labels, keyboard), which outlive any editor.

    Threads: constructed, destroyed and given its components, menus and kits on the message
    thread; processBlock runs on the audio thread; updateTrackProperties may come from any
    host thread. A track's sound is rebuilt on either thread (see updateReader).
*/
class MultiOutSynth : public juce::AudioProcessor,
                      public juce::Component,
                      public juce::MidiKeyboardState::Listener
{
public:
    MultiOutSynth();
    ~MultiOutSynth() override;

    template <typename T>
    using PerTrack = std::array<T, zazuro::numTracks>;
    using NoteField = zazuro::RelaxedAtomic<int>;
    static constexpr int numUserKits = 10;

    //==============================================================================
    // Rendering (MultiOutSynthRender.cpp)

    /** Sets the synthesisers' and effects' rate and sizes the scratch and MIDI buffers. */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** Renders one block of the 20 tracks into the first two output channels (both into a
        mono output) and leaves the MIDI buffer empty. Audio thread; in the steady state it
        allocates nothing. */
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    //==============================================================================
    // Processor interface (MultiOutSynthInterface.cpp)
    const juce::String getName() const override;
    void releaseResources() override;
    bool canAddBus (bool isInput) const override;
    bool canRemoveBus (bool isInput) const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Shows the host's name for the track the plug-in sits on. Any thread: the label's text
        is set on the message thread. */
    void updateTrackProperties (const TrackProperties&) override;

    /** Keyboard-state callbacks: notes reach the tracks only through processBlock's merge of
        the keyboard state, so these do nothing. */
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;

    //==============================================================================
    // Track sounds (MultiOutSynthTracks.cpp)

    /** Looks every track's sample name up in the sample table (a name that is no key keeps the
        track's recording), then loadKitArray(). Message thread. */
    void trackPlay();

    /** Shows the sample names on the name labels and sample buttons, then rebuilds the 20
        sounds in track order. Message thread. */
    void loadKitArray();

    /** Rebuilds one track's sound (index 0 to 19): its note becomes its kit note, and a new
        sound is built from its recording at its current pitch; when the recording cannot be
        decoded the track keeps its previous sound. Takes the engine's rebuild lock (before any
        synthesiser's lock) for the whole rebuild. Message thread, or the audio thread for the
        renderer's rebuild after a pitch change. Allocates and decodes. */
    void updateReader (int trackIndex);

    void updateReader1();  void updateReader2();  void updateReader3();  void updateReader4();
    void updateReader5();  void updateReader6();  void updateReader7();  void updateReader8();
    void updateReader9();  void updateReader10(); void updateReader11(); void updateReader12();
    void updateReader13(); void updateReader14(); void updateReader15(); void updateReader16();
    void updateReader17(); void updateReader18(); void updateReader19(); void updateReader20();

    //==============================================================================
    PerTrack<juce::ShapeButton> drumPads;
    int selectedTrack = 1;
    int factoryKitChoice = 0;
    PerTrack<NoteField> trackNote;
    int currentNote = zazuro::firstNamedNote;
    const PerTrack<int> defaultNotes = zazuro::defaultTrackNotes;
    const std::array<juce::String, zazuro::numNamedNotes> noteNames = zazuro::noteNameTable();
    PerTrack<NoteField> appliedPitch;
    juce::Label kitLabel;
    juce::Label trackNameLabel;
    const char* chosenSampleData = nullptr;
    int chosenSampleSize = 0;
    int fileMenuTrack = 1;
    int noteMenuTrack = 1;

    // Each track's recording; a pointer and its byte count are written together under the
    // rebuild lock. Null and 0 until the first kit is applied.
    PerTrack<const char*> sampleData {};
    PerTrack<int> sampleSize {};

    PerTrack<juce::String> sampleNames;
    PerTrack<NoteField> kitNotes;
    std::array<PerTrack<juce::String>, numUserKits> userKitSampleNames;
    std::array<PerTrack<int>, numUserKits> userKitNotes {};
    juce::String chosenSampleName;
    PerTrack<juce::Label> nameLabels;
    PerTrack<juce::TextButton> noteButtons;
    PerTrack<juce::TextButton> sampleButtons;
    std::array<juce::String, numUserKits> userKitNames;
    juce::TextEditor kitNameEditor;
    juce::PopupMenu sampleMenu, bassDrumsMenu, snaresMenu, hatsMenu, woodMenu, shellsMenu, extensionsMenu,
                    noteMenu, factoryKitMenu, userKitMenu;
    int userKitChoice = 0;
    juce::MidiKeyboardState keyboardState;
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState valueTreeState;
    PluginParameters pluginParameters;
    juce::AudioBuffer<float> scratchBuffer;
    juce::MidiKeyboardComponent keyboardComponent { keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard };
    juce::AudioFormatManager formatManager;
    juce::Reverb::Parameters reverbParameters;
    juce::ApplicationProperties appProperties;
    juce::SynthesiserSound::Ptr lastSound;

    zazuro::Tracks tracks;
    const zazuro::TrackMembers<juce::IIRFilter> highPassLeft { tracks, &zazuro::Track::highPassLeft };
    const zazuro::TrackMembers<juce::IIRFilter> highPassRight { tracks, &zazuro::Track::highPassRight };
    const zazuro::TrackMembers<juce::IIRFilter> lowPassLeft { tracks, &zazuro::Track::lowPassLeft };
    const zazuro::TrackMembers<juce::IIRFilter> lowPassRight { tracks, &zazuro::Track::lowPassRight };
    const zazuro::TrackMembers<juce::Reverb> reverbs { tracks, &zazuro::Track::reverb };
    const zazuro::TrackMembers<juce::Synthesiser> synths { tracks, &zazuro::Track::synth };

private:
    /** How one track hears the notes of the current block. */
    struct NoteRoute
    {
        int heardNote = -1;     // the note-ons it rewrites (its note when the block began)
        int playedNote = -1;    // the note they become (its note after a rebuild)
        bool muted = false;
        float volume = 0.8f;
        bool hit = false;       // the block holds a note-on > 0 for heardNote
    };

    void buildTrackSound (int trackIndex, int pitch);
    void applyDefaultKit();
    void setUpSettingsFile();

    bool isPrepared() const noexcept;
    void routeNotes (const juce::MidiBuffer& midi);
    void renderSpan (juce::AudioBuffer<float>& output, int offset, int numSamples, const juce::MidiBuffer& events);
    const juce::MidiBuffer& trackEvents (int trackIndex, const juce::MidiBuffer& events);
    void mixTrack (int trackIndex, juce::AudioBuffer<float>& output, int offset, int numSamples);

    /** Serialises sound rebuilds, and the writes of a track's recording pointer and size. */
    juce::CriticalSection rebuildLock;

    // Render state, sized in prepareToPlay.
    double sampleRate = 0.0;
    double effectsSampleRate = 44100.0;   // what the reverbs are set up for (their default)
    PerTrack<NoteRoute> noteRoutes;
    juce::MidiBuffer trackMidi, spanMidi;

    const juce::Component::SafePointer<juce::Label> trackNameLabelPointer { &trackNameLabel };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiOutSynth)
};
