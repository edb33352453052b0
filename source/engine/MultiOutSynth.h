#pragma once

#include "common/RelaxedAtomic.h"
#include "engine/CurrentKit.h"
#include "engine/Kits.h"
#include "engine/MessageThreadGuard.h"
#include "engine/NoteNames.h"
#include "engine/Track.h"
#include "engine/UserKitStore.h"
#include "parameters/PluginParameters.h"
#include "parameters/UndoTransactionLimit.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>

/** The audio processor of the 20-track sample player, and the owner of everything the engine
    and the editor share: the parameter tree and parameter set, the 20 tracks with their
    synthesisers and effects, the sample and note tables, the ten pop-up menus, the user
    settings file, and the on-screen components the editor shows (pads, name labels, note and
    sample buttons, kit-name field, labels, keyboard), which outlive any editor.

    Threads: given its components, menus and kits on the message thread; constructed and
    destroyed there, or on a host's thread while it holds the message manager's lock (the
    guard base); processBlock runs on the audio thread; updateTrackProperties may come from
    any host thread. A track's sound is rebuilt on either thread (see updateReader).
*/
class MultiOutSynth : private zazuro::MessageThreadGuard,
                      public juce::AudioProcessor,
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

    /** The type of the parameter tree, and the root tag of the state block. */
    static constexpr const char* stateType = "Zazuro72";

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

    /** The state block (StateBlock.cpp): every parameter, the sample name and note of each
        track and the kit name, in the framework's binary XML wrapper. Any thread: a host
        thread reads the kit as the message thread last published it. */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /** Restores a block written by getStateInformation. Any thread: the parameters, the kit
        the next getStateInformation reports and the tracks' sounds are restored before it
        returns; the on-screen components follow on the message thread. A block it cannot use
        changes nothing, but the sounds are rebuilt when track 1 has a sample name. */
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

    /** Makes a factory kit current: its sample names and its name replace the current kit's
        (every track keeps its note), then trackPlay(), and the host is told that the state
        changed. A kit a host restored meanwhile is shown first, so the pick goes over it
        rather than under it. Message thread. */
    void loadFactoryKit (const std::array<const char*, zazuro::numTracks>& kitSampleNames, const juce::String& kitName);

    /** Shows the sample names on the name labels and sample buttons, then rebuilds the 20
        sounds in track order. Message thread. */
    void loadKitArray();

    /** Rebuilds one track's sound (index 0 to 19): its note becomes its kit note, and a new
        sound is built from its recording at its current pitch, which appliedPitch records;
        when the recording cannot be decoded the track keeps its previous sound, and the pitch
        is recorded all the same. Takes the engine's rebuild lock (before any synthesiser's
        lock) for the whole rebuild and the record. Message thread, or the audio thread for
        the renderer's rebuild after a pitch change. Allocates and decodes. */
    void updateReader (int trackIndex);

    /** Rebuilds one track's sound (index 0 to 19) when its pitch differs from the pitch its
        sound was last built with (appliedPitch), by whichever rebuild ran last. The check and
        the rebuild happen under the rebuild lock, so a pad click on the message thread and a
        note-on on the audio thread never both rebuild for one change. Returns whether it
        rebuilt. When nothing is due it takes no lock. */
    bool applyPitchChange (int trackIndex);

    //==============================================================================
    // Sample menu and note change (SampleAndNoteChoice.cpp). Message thread. Each change, like
    // a kit loaded, tells the host that the state changed (see KitChangeReport).

    /** Shows the sample menu for track fileMenuTrack (1 to 20); nine of its items give the
        track their recording, rebuild its sound and show the sample key. */
    void openFileMenu();

    /** Gives track noteMenuTrack (1 to 20) the note currentNote, rebuilds its sound and shows
        the note's name on its note button. */
    void changenote();

    //==============================================================================
    // User-kit store in the settings file (UserKitStore.cpp). Message thread.
    //
    // Two instances may share the file (two plug-ins in one host, or the standalone app next
    // to a plug-in). Every handler's first read is retrievePop, which writes out this
    // instance's pending changes and reloads the file; saving and deleting write the file at
    // once, so neither instance loses a kit the other stored.

    /** Reloads the file as above (a file the XML parser cannot read without harm is moved
        aside to "Zazuro72T.settings.damaged", and this instance goes on with what it knows;
        one that does not load is left in place until this instance writes the file, which
        keeps a copy of it aside first),
        then reads "popnum" and the names of the stored kits (at most 10; a negative or
        non-numeric count is 0) into userKitNames, and rebuilds userKitMenu with item k + 1
        for slot k. The file is read whether or not the turn at it can be taken (see
        SettingsFileTurn); without it nothing is written or moved, and pending changes keep
        this instance on what it knows. */
    void retrievePop();

    /** Reads the sample names and notes of all ten slots, as the file was last loaded. */
    void retrieveKit();

    /** Stores the current kit as a new user kit named by kitNameEditor's text, in slot
        "popnum", and writes the file at once. Returns false, having written nothing, when
        "popnum" is outside 0 to 9 (ten kits are stored, or the file is damaged), and when the
        name would not read back from the file as typed (see fitsInSettingsFile: longer than 100
        characters, say), each of which it tells the user in a message box; a sample name the file
        cannot keep is stored as an empty one. When the file cannot be written it returns false
        too, with the stored kits as they were, and tells the user why in a message box. */
    bool saveUserKit();

    /** Removes the kit of userKitMenu item menuId (1 to 10) as retrievePop and retrieveKit
        last showed it: the later kits move down one slot, slot 9 is emptied, "popnum" drops
        by one, and the file is written at once. Returns false, having written nothing, when
        the menu lists no such item, or when the kit in that slot changed since the menu was
        built (another instance saved or deleted meanwhile; a message box then shows the list
        as it now is). When the file cannot be written it returns false too, with the kit
        still stored, and tells the user why in a message box. */
    bool deleteUserKit (int menuId);

    /** The change a write carries, for the advice a failure gives: a Save's, a Delete's, or
        one no user asked for. */
    enum class StoreWrite
    {
        unasked,
        save,
        remove
    };

    /** When the file's kit count ("popnum") is below zero, with which it lists no kit, tells the
        user so in a message box, with advice for the action refused, and returns true; returns
        false for any other count, showing nothing. Call after retrievePop. */
    bool tellOfANegativeKitCount (const juce::String& failedWhat, StoreWrite change);

    /** Makes the kit of userKitMenu item menuId (1 to 10) the current kit: sample names and
        notes from its slot, all sounds rebuilt, its name on the kit label, its notes on the
        note buttons; the host is told that the state changed. Returns false, changing nothing,
        for an id outside 1 to 10. Call after retrievePop and retrieveKit, whose tables give the
        defaults for absent keys. */
    bool loadUserKit (int menuId);

    //==============================================================================
    // Menus (MenuShower.cpp). Message thread.

    /** Answers a menu in place of a person: returns the picked id, or 0 for dismissed. */
    using MenuAnswerer = std::function<int (juce::PopupMenu&)>;

    /** Shows a menu synchronously and returns the picked item's id, 0 when it is dismissed.
        Every menu of the engine and of the editor is shown through here: with no answerer
        installed, by juce::PopupMenu::show() with its default arguments. An answerer's reply
        that the menu does not hold counts as dismissed. */
    int showMenu (juce::PopupMenu& menu);

    /** Installs an answerer for every later menu (an empty one restores show()). */
    void setMenuAnswerer (MenuAnswerer answerer);

    /** Receives a message for the user in place of a message box. */
    using AlertShower = std::function<void (const juce::String& title, const juce::String& message)>;

    /** Tells the user something went wrong: a warning box that does not wait for its answer,
        or the installed shower. */
    void showAlert (const juce::String& title, const juce::String& message);

    /** Installs a shower for every later message (an empty one restores the message box). */
    void setAlertShower (AlertShower shower);

    //==============================================================================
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
    /** The pitch each track's sound was last built with, recorded by every rebuild under the
        rebuild lock (also one whose recording could not be decoded). */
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
    const zazuro::TrackMembers<zazuro::TrackSynth> synths { tracks, &zazuro::Track::synth };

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
    void setRecording (int trackIndex, zazuro::SampleRef recording);
    void showSampleNames();
    void showTrackNotes();
    void applyDefaultKit();
    void setUpSettingsFile();

    bool isPrepared() const noexcept;
    void routeNotes (const juce::MidiBuffer& midi);
    void renderSpan (juce::AudioBuffer<float>& output, int offset, int numSamples, const juce::MidiBuffer& events);
    const juce::MidiBuffer& trackEvents (int trackIndex, const juce::MidiBuffer& events);
    void mixTrack (int trackIndex, juce::AudioBuffer<float>& output, int offset, int numSamples);

    /** Bounds the undo history that host automation fills (see UndoTransactionLimit). */
    zazuro::UndoTransactionLimit undoTransactionLimit { valueTreeState.state, undoManager, PluginParameters::numParameters };

    /** Serialises sound rebuilds, and the writes of a track's recording pointer and size. */
    juce::CriticalSection rebuildLock;

    //==============================================================================
    // The current kit across threads (CurrentKit.cpp). sampleNames and kitLabel belong to the
    // message thread; a host thread reads the kit from publishedKit and restores into it.

    void publishKit();
    void showStagedKit();
    zazuro::KitState kitForState();
    void applyRestoredKit (const zazuro::KitState& kit, bool resetUserKitNotes);

    /** Tells the host, as it goes out of scope, that the user changed the kit (a sample or a
        note picked, a kit loaded): the state block carries the kit, and a host hears of changes
        other than the parameters' only so. Made before the kit lock is taken, so that the host
        hears of it once the lock is released. A restore makes none: the host knows the state
        it restored. Message thread. */
    class KitChangeReport
    {
    public:
        explicit KitChangeReport (MultiOutSynth& e) : engine (e) {}
        ~KitChangeReport();

    private:
        MultiOutSynth& engine;
        JUCE_DECLARE_NON_COPYABLE (KitChangeReport)
    };

    /** Serialises kit changes: message-thread operations and state restores from any thread.
        Taken before rebuildLock; never taken by the audio thread. */
    juce::CriticalSection kitLock;
    zazuro::KitState publishedKit;               // guarded by kitLock
    juce::uint32 publishedGeneration = 0;        // guarded by kitLock: counts publications
    juce::uint32 shownGeneration = 0;            // guarded by kitLock: what the fields show
    bool stagedRebuild = false;                  // guarded by kitLock: a staged restore
    bool stagedUserKitNotesReset = false;        // rebuilt the sounds / reset the kit rows

    //==============================================================================
    // User-kit store (UserKitStore.cpp).
    juce::PropertiesFile& userSettings();

    /** retrievePop() in a turn taken (or attempted) by the caller. */
    void retrievePop (const zazuro::SettingsFileTurn& turn);

    /** Takes the file's values, as retrievePop() describes, in a turn taken or attempted. */
    void reloadUserSettings (const zazuro::SettingsFileTurn& turn);

    /** Writes the file, having first kept a file on disk that did not load in full aside as
        "Zazuro72T.settings.damaged" (see keepCopyAside); writes nothing when that fails, nor
        when the store's own reader would not read the new file back in full as the values
        held (see readsBackAs), and then touches nothing on disk. The result tells the user,
        in words, what failed, why, and what to do. */
    juce::Result writeUserSettings (StoreWrite change = StoreWrite::unasked);

    /** writeUserSettings() when a change is pending. The store's own changes are written
        through here at once; any other change, 3 s later by delayedSettingsWrite. */
    juce::Result writeUserSettingsNow (StoreWrite change = StoreWrite::unasked);
    zazuro::DelayedSettingsWrite delayedSettingsWrite { [this] { writeUserSettingsNow(); } };

    /** The user kits as this instance holds them: the settings and the slot tables. */
    struct StoredKits
    {
        juce::StringPairArray values;
        std::array<juce::String, numUserKits> names;
        std::array<PerTrack<juce::String>, numUserKits> sampleNames;
        std::array<PerTrack<int>, numUserKits> notes;
    };

    StoredKits storedKitsInMemory();
    void restoreStoredKits (const StoredKits& kits);

    /** Writes a change of the stored kits at once, in the turn taken for it. When it cannot be
        written, the kits go back to `before`, the turn ends, the user is told why under the title
        failedWhat, and it returns false. */
    bool writeStoreChange (zazuro::SettingsFileTurn& turn, const StoredKits& before, const juce::String& failedWhat, StoreWrite change);

    /** Reads the stored kits afresh in the turn taken for a change of them. When the turn was
        not taken (another instance kept the settings file busy, or its lock could not be used),
        they are read all the same, and it tells the user under the title failedWhat that
        nothing was done, and returns false. */
    bool readStoredKitsInTurn (const zazuro::SettingsFileTurn& turn, const juce::String& failedWhat);

    /** Where the settings file is. The framework's properties object is told a place where no
        file can be, so that it never reads or writes the file itself (see setUpSettingsFile). */
    juce::File settingsPath;

    /** Taken for every reading, change and write of the settings file (see SettingsFileTurn). */
    std::unique_ptr<zazuro::SettingsFileLock> settingsLock;

    MenuAnswerer menuAnswerer;
    AlertShower alertShower;

    // Render state, sized in prepareToPlay.
    double sampleRate = 0.0;
    double effectsSampleRate = 44100.0;   // what the reverbs are set up for (their default)
    PerTrack<NoteRoute> noteRoutes;
    juce::MidiBuffer trackMidi, spanMidi;

    const juce::Component::SafePointer<juce::Label> trackNameLabelPointer { &trackNameLabel };
    const juce::Component::SafePointer<MultiOutSynth> selfPointer { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiOutSynth)
};
