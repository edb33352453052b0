// The built VST3 and LV2 bundles, loaded through JUCE's own plug-in hosting classes, play
// track 1's note exactly as the engine does in-process, and alike when a host sets a
// parameter from its text. On a virtual display, their editors tell the host of each note and
// sample a user picks, and of nothing when the host restores a state.
#include "plugin/HostScenario.h"
#include "support/StateChangeReports.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

#include <unistd.h>

namespace
{
/** The in-process engine's rendering of the scenario, from the reference tool. */
juce::AudioBuffer<float> referenceRendering()
{
    const auto file = juce::File::createTempFile ("reference.raw");
    juce::ChildProcess tool;

    EXPECT_TRUE (tool.start (juce::StringArray { ZAZURO_RENDER_REFERENCE, file.getFullPathName() }, 0));
    EXPECT_TRUE (tool.waitForProcessToFinish (60000));
    EXPECT_EQ (tool.getExitCode(), 0u);

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    file.deleteFile();

    const int numSamples = zazuro::hosting::blockSize * zazuro::hosting::numBlocks;
    juce::AudioBuffer<float> audio (2, numSamples);
    audio.clear();

    if (bytes.getSize() == sizeof (float) * 2 * (size_t) numSamples)
        for (int channel = 0; channel < 2; ++channel)
            audio.copyFrom (channel, 0, static_cast<const float*> (bytes.getData()) + channel * numSamples, numSamples);
    else
        ADD_FAILURE() << "the reference tool wrote " << bytes.getSize() << " bytes";

    return audio;
}

/** The one plug-in that the format finds in fileOrIdentifier. */
std::unique_ptr<juce::PluginDescription> describe (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, fileOrIdentifier);

    if (found.size() != 1)
    {
        ADD_FAILURE() << found.size() << " plug-ins found in " << fileOrIdentifier;
        return {};
    }

    EXPECT_EQ (found[0]->name, "Zazuro72");
    EXPECT_TRUE (found[0]->isInstrument);
    return std::unique_ptr<juce::PluginDescription> (found.removeAndReturn (0));
}

std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format, const juce::PluginDescription& description)
{
    juce::String error;
    auto instance = format.createInstanceFromDescription (description, zazuro::hosting::sampleRate,
                                                          zazuro::hosting::blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier)
{
    const auto description = describe (format, fileOrIdentifier);
    return description != nullptr ? instantiate (format, *description) : nullptr;
}

/** The folder that holds the VST3 bundle's binary is two folders inside the bundle. */
juce::String vst3Bundle()
{
    return juce::File (ZAZURO_VST3_BINARY_FOLDER).getParentDirectory().getParentDirectory().getFullPathName();
}

/** Whether LV2's core vocabulary lies in one of the folders the format searches. Without it
    the LV2 library cannot tell that an instrument plug-in is a generator, and the host sees
    no instrument. */
bool hasLv2CoreVocabulary (const juce::FileSearchPath& folders)
{
    for (int i = 0; i < folders.getNumPaths(); ++i)
        if (folders[i].getChildFile ("core.lv2").getChildFile ("lv2core.ttl").existsAsFile())
            return true;

    return false;
}

/** Where two renders of one length first differ by more than a rounding error: channel and
    sample, or nothing. */
std::optional<std::pair<int, int>> firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::abs (a.getSample (channel, i) - b.getSample (channel, i)) > 1.0e-6f)
                return std::pair { channel, i };

    return std::nullopt;
}

void expectSameAudio (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    ASSERT_GT (expected.getMagnitude (0, 0, expected.getNumSamples()), 0.01f);
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());

    if (const auto at = firstDifference (actual, expected))
        ADD_FAILURE() << "channel " << at->first << ", sample " << at->second << ": "
                      << actual.getSample (at->first, at->second) << " instead of "
                      << expected.getSample (at->first, at->second);
}

void expectMatchesReference (juce::AudioPluginInstance& plugin)
{
    EXPECT_TRUE (plugin.acceptsMidi());
    EXPECT_EQ (plugin.getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin.getTotalNumOutputChannels(), 2);

    expectSameAudio (zazuro::hosting::renderScenario (plugin), referenceRendering());
}

/** JUCE's LV2 format, made once the LV2 bundle is linked into ~/.lv2 (HOME is the test's own):
    the format reads its places once, when it is made, and a second format would make the
    bundled LV2 library lose track of the first, so one format serves a whole test. */
std::unique_ptr<juce::LV2PluginFormat> makeLv2Format()
{
    const auto userFolder = juce::File ("~/.lv2");

    if (! userFolder.createDirectory()
        || ! juce::File (ZAZURO_LV2_BUNDLE).createSymbolicLink (userFolder.getChildFile ("Zazuro72.lv2"), true))
    {
        ADD_FAILURE() << "cannot link the bundle into " << userFolder.getFullPathName();
        return {};
    }

    auto format = std::make_unique<juce::LV2PluginFormat>();
    const auto folders = format->getDefaultLocationsToSearch();

    if (! hasLv2CoreVocabulary (folders))
    {
        ADD_FAILURE() << "LV2's core vocabulary (core.lv2, Debian package lv2-dev) is missing from "
                      << folders.toString() << ": run scripts/install-deps.sh";
        return {};
    }

    return format;
}

/** The scenario played by a new instance whose "Pitch1" is set from the text, as a host's
    text entry or parameter menu sets it. */
juce::AudioBuffer<float> renderWithPitchText (juce::AudioPluginFormat& format, const juce::PluginDescription& description,
                                              const juce::String& text)
{
    auto plugin = instantiate (format, description);

    if (plugin == nullptr)
        return {};

    const auto& parameters = plugin->getParameters();
    const auto pitch = std::find_if (parameters.begin(), parameters.end(),
                                     [] (auto* parameter) { return parameter->getName (100) == "Pitch1"; });

    if (pitch == parameters.end())
    {
        ADD_FAILURE() << "no parameter named Pitch1";
        return {};
    }

    (*pitch)->setValue ((*pitch)->getValueForText (text));
    return zazuro::hosting::renderScenario (*plugin);
}

//==============================================================================
bool onVirtualDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("ZAZURO_EDITOR_WINDOW_TEST", {}).isNotEmpty();
}

/** Runs a shell script while the message loop goes on: a menu that the plug-in shows runs a
    loop of its own inside it, until the script answers the menu. Each wait in the script has a
    deadline of its own; the script is stopped, and fails, only when it outlives them all. What
    it printed is shown when it fails. */
bool runWhileDispatching (const juce::String& script, int timeoutMs = 600000)
{
    juce::ChildProcess process;

    if (! process.start (juce::StringArray { "bash", "-c", script }))
        return false;

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (process.isRunning())
    {
        if (juce::Time::getMillisecondCounter() > end)
        {
            process.kill();
            ADD_FAILURE() << "the script driving the window did not end";
            return false;
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    const auto output = process.readAllProcessOutput();

    if (process.getExitCode() != 0)
        ADD_FAILURE() << output;

    return process.getExitCode() == 0;
}

/** Shell functions for a script that drives this process's windows, the editor's window given:
      until_ <command> [args...]
                    runs the command until it succeeds, waking this process's event loops in
                    between; fails after two minutes
      menus         the menus this process shows, one window a line
      shown n       waits until n menus show, then until the newest takes clicks
      first_item n  the place of the first item of the n-th menu from the left, as mousemove
                    takes it (a submenu opens right of its menu)
      fail <text>   closes any menu, prints the text and ends the script with a failure
    The host's framework and the plug-in's each keep a display connection of their own, and
    each marks its windows with this process's id. Either reads X events only when its
    connection has data: an event that Xlib took in while it waited for the answer to some
    other request waits for the next one (see wake_app in scripts/x_session.sh). So each wait
    rewrites a property that nothing reads on every window of the process: the notice of that
    change is the next event, for both connections. */
juce::String windowSessionFunctions (const juce::String& window)
{
    return "pid=" + juce::String ((int) getpid()) + "\n"
           "window=" + window + "\n"
           "windows() { xdotool search --all --onlyvisible --pid \"$pid\" 2>/dev/null; }\n"
           "menus() { xdotool search --all --onlyvisible --pid \"$pid\" --name '^menu$' 2>/dev/null; }\n"
           "wake() { local w; for w in $(windows); do xdotool set_window --role waiting \"$w\" 2>/dev/null; done; }\n"
           "until_() {\n"
           "    local end=$((SECONDS + 120))\n"
           "    until \"$@\"; do [ \"$SECONDS\" -lt \"$end\" ] || return 1; wake; sleep 0.1; done\n"
           "}\n"
           "menu_count() { [ \"$(menus | wc -l)\" \"$1\" \"$2\" ]; }\n"
           // A menu ignores a click that comes within a quarter of a second of its making (it
           // takes it for the click that opened it); it is made before it is mapped, so that
           // time is over 0.3 s after it is first seen. The menu only reads the click later
           // still, however busy the machine.
           "shown() { until_ menu_count -ge \"$1\" && sleep 0.3; }\n"
           "first_item() {\n"
           "    local w X Y WIDTH HEIGHT SCREEN WINDOW\n"
           "    for w in $(menus); do eval \"$(xdotool getwindowgeometry --shell \"$w\")\"; echo \"$((X + 20)) $((Y + 12))\"; done | sort -n | sed -n \"$1p\"\n"
           "}\n"
           "fail() {\n"
           "    echo \"$*\"\n"
           "    if [ -n \"$(menus)\" ]; then xdotool key Escape Escape Escape; xdotool mousemove 1200 1000 click 1; fi\n"
           "    exit 1\n"
           "}\n";
}

/** The hosted plug-in's editor in a window of its own on the virtual display, once the plug-in
    has shown its view in it and the keyboard focus, given to the window once, has settled where
    the host puts it.

    By default a menu of the plug-in must stay open: it closes when the plug-in loses the focus,
    its click takes the focus into its view, and any focus change still on its way (the host
    passing the focus down to the window that holds an LV2 view, a window manager focusing the
    window it was clicked in) would take it away again. So the window is one that no window
    manager handles, and the host's passing on of the focus is waited for.

    Managed by the window manager instead, it is a host's plug-in window as a user has it: each
    click in the view gives the host's window the window-system focus, as the manager focuses the
    window clicked in, and the plug-in has to take it back. */
class HostedEditorWindow
{
public:
    enum class Manager { none, windowManager };

    explicit HostedEditorWindow (juce::AudioPluginInstance& plugin, Manager manager = Manager::none)
        : editor (plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;

        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (manager == Manager::none ? juce::ComponentPeer::windowIsTemporary : 0);
        editor->setVisible (true);

        if (auto* peer = editor->getPeer())
        {
            const juce::String title ("Zazuro72 host test");
            peer->setTitle (title);
            window = juce::String ((juce::uint64) (juce::pointer_sized_uint) peer->getNativeHandle());
            shown = run ("until_ shows || fail 'the window did not show'\n"
                         "until_ holds_view || fail \"the plug-in did not show its view: $(windows)\"\n"
                         + juce::String (manager == Manager::none ? "xdotool windowfocus \"$window\"\n"
                                                                  : "xdotool windowactivate \"$window\"\n")
                         + "until_ focused || fail 'the window did not get the keyboard focus'\n");
        }
    }

    bool isShown() const { return shown; }

    /** Runs shell commands against the window while the message loop goes on; they may use the
        functions of windowSessionFunctions and these:
          host_window w   whether window w is one of the host's, not the plug-in's
          holder          the host's window nearest the view
          in_plugin       whether the window-system focus is in one of the plug-in's own windows
          plugin_window   the plug-in's view
          focused         whether the keyboard focus is where the host puts it: in that window,
                          or in the view itself
          click x y       a click at that point of the editor */
    bool run (const juce::String& commands)
    {
        return runWhileDispatching (
            windowSessionFunctions (window)
            + "host_window() { [ $(($1 >> 21)) -eq $((window >> 21)) ]; }\n"
              "shows() { windows | grep -qx \"$window\"; }\n"
              // The plug-in's view is its framework's window, made through a connection of
              // its own, in whose range of window ids the X server (with its default of 256
              // clients, 21 bits a client) places it; the host's windows hold the view
              // through windows of their own before the view is in them.
              "holds_view() { local w; for w in $(windows); do host_window \"$w\" || return 0; done; return 1; }\n"
              // The host's window nearest the view: the one with the fewest windows in it.
              "holder() { local w; for w in $(windows); do host_window \"$w\" && echo \"$(xwininfo -tree -id \"$w\" | wc -l) $w\"; done | sort -n | sed -n '1s/.* //p'; }\n"
              "in_plugin() { local f; f=$(xdotool getwindowfocus -f 2>/dev/null) && windows | grep -qx \"$f\" && ! host_window \"$f\"; }\n"
              "plugin_window() { local w; for w in $(windows); do host_window \"$w\" || { echo \"$w\"; return 0; }; done; return 1; }\n"
              // The host passes the focus down to that window, or into the view itself
              // (VST3): either is where it stays.
              "focused() { in_plugin || [ \"$(xdotool getwindowfocus -f 2>/dev/null)\" = \"$(holder)\" ]; }\n"
              "click() { xdotool mousemove --window \"$window\" \"$1\" \"$2\" click 1; }\n"
            + commands);
    }

    /** Clicks a point of the editor once, which opens a menu there; waits until it shows, and
        answers it with the shell commands given, which may use the functions of run. Then
        waits until every menu has closed. Fails, having closed any menu left, when a menu does
        not open or does not close: the plug-in's menu loop would keep this one waiting. */
    bool answerMenu (juce::Point<int> button, const juce::String& answer)
    {
        return run ("click " + juce::String (button.x) + " " + juce::String (button.y) + "\n"
                    "shown 1 || fail 'no menu opened'\n"
                    + answer + "\n"
                    "until_ menu_count -eq 0 || fail \"the menus are still open after the answer: $(menus | wc -l)\"\n");
    }

private:
    // Deleted before its window goes, so that the plug-in's view is detached from a live window.
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::String window;
    bool shown = false;
};

/** Plays blocks, as a host does all along, and runs the message loop, until the condition
    holds; false when it does not within two minutes. */
bool playUntil (const std::function<void()>& playBlock, const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounter() + 120000;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        playBlock();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

/** Picks a note, then a sample, for track 1 in the hosted plug-in's editor; each must reach
    the host as one change of state, which the plug-in already holds when the host hears of it.
    Then a state the host restores must reach it as none. */
void expectKitChangesReachTheHost (juce::AudioPluginInstance& plugin)
{
    using namespace zazuro::hosting;
    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);

    // An LV2 plug-in reports a change of state in its output of the next block.
    const auto playBlock = [&plugin]
    {
        juce::AudioBuffer<float> block (juce::jmax (2, plugin.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        plugin.processBlock (block, midi);
    };

    const auto stateOf = [&plugin]
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        return state;
    };

    HostedEditorWindow window (plugin);
    ASSERT_TRUE (window.isShown());
    zazuro::test::StateChangeReports reports (plugin);
    const auto original = stateOf();

    // Track 1's panel shows when the editor opens, and each menu opens under the pointer, on
    // its first item. Both are answered by clicks, not keys, which a menu that has not taken
    // the keyboard yet would miss. The note menu ("Default", then C1 to B5) is clicked 60
    // pixels below its first item: the third item or one after it (C#1, D1 ...), each a note
    // track 1 lacks. The sample menu's first item opens the first group, whose first item is
    // "BDrum".
    const struct { const char* what; juce::Point<int> button; const char* answer; } picks[] {
        { "a note", { 573, 26 }, "xdotool mousemove $(first_item 1) mousemove_relative 0 60 click 1" },
        { "a sample", { 490, 26 }, "xdotool mousemove $(first_item 1); shown 2 || fail 'the group did not open'; xdotool mousemove $(first_item 2) click 1" },
    };

    // Reports are counted from the start, so that a second report of one pick, however late,
    // shows at the next count.
    auto reportsExpected = reports.blocks.size();

    for (const auto& pick : picks)
    {
        SCOPED_TRACE (pick.what);
        const auto before = stateOf();
        ++reportsExpected;

        ASSERT_TRUE (window.answerMenu (pick.button, pick.answer));
        ASSERT_TRUE (playUntil (playBlock, [&] { return reports.blocks.size() >= reportsExpected; }))
            << "no report of the pick reached the host";

        ASSERT_EQ (reports.blocks.size(), reportsExpected);
        EXPECT_NE (reports.blocks.back(), before);
        EXPECT_EQ (reports.blocks.back(), stateOf());
    }

    // A report is due in the block after the restore, or in the messages that block and the
    // restore post: nothing to wait for but a while, since none must come.
    plugin.setStateInformation (original.getData(), (int) original.getSize());
    playBlock();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    EXPECT_EQ (stateOf(), original);
    EXPECT_EQ (reports.blocks.size(), reportsExpected);
    plugin.releaseResources();
}

/** The settings file that the plug-in keeps its user kits in, in the test's own HOME. */
juce::File settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
               .getChildFile ("Zazuro72T").getChildFile ("Zazuro72T.settings");
}

/** The value a key has in that file, or nothing. */
juce::String storedSetting (const juce::String& key)
{
    if (auto xml = juce::parseXML (settingsFile()))
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == key)
                return value->getStringAttribute ("val");

    return {};
}

/** Names and saves kits one after the other in the hosted plug-in's editor, in a host window
    that the window manager handles, as a user does: "Save Kit", a click into the name field or
    none ("Save Kit" gives the field the focus), the name typed, "Save". Each name must be stored
    as typed, not only the first after the window opened.

    After a click into the field the keys are typed once the window-system focus is back in the
    view: in the host's window nearest it, or in the plug-in's own window. Straight after "Save
    Kit" they are typed once the plug-in's own window has it. Which window the focus settles in
    after that click depends on whether the host passes it down before or after the plug-in's
    window takes it; the plug-in takes it back only for a click into the field. Where the host's
    window kept it, it is passed into the view, as a host that hands the focus to its plug-in
    does. The field's own keyboard focus is the plug-in's business, out of this process's sight:
    with the window-system focus in the plug-in's window, the keys reach whatever the plug-in
    gave it to. */
void expectEachKitNameTypedIsStored (juce::AudioPluginInstance& plugin)
{
    // No kit stored yet: the first one saved goes into the first slot.
    settingsFile().getParentDirectory().deleteRecursively();

    HostedEditorWindow window (plugin, HostedEditorWindow::Manager::windowManager);
    ASSERT_TRUE (window.isShown());

    const struct { const char* name; bool clickIntoTheField; } kits[] {
        { "Kit 2", true }, { "Kit 3", true }, { "Kit 4", true }, { "Kit 5", false }, { "Kit 6", false },
    };

    for (int i = 0; i < (int) std::size (kits); ++i)
    {
        const juce::String name (kits[i].name);
        SCOPED_TRACE (name + (kits[i].clickIntoTheField ? ", after a click into the field" : ", straight after Save Kit"));

        // "Save Kit" and "Save" share their place.
        ASSERT_TRUE (window.run ("click 770 240\n"
                                 + juce::String (kits[i].clickIntoTheField
                                                     ? "click 628 205\n"
                                                       "until_ focused || fail 'the focus did not come back into the view'\n"
                                                     : "until_ focused || fail 'the focus did not come back into the view'\n"
                                                       "in_plugin || xdotool windowfocus --sync \"$(plugin_window)\"\n"
                                                       "until_ in_plugin || fail \"the plug-in's window did not get the focus: $(xdotool getwindowfocus -f)\"\n")
                                 + "xdotool type '" + name + "'\n"
                                   "click 770 240\n"));

        ASSERT_TRUE (playUntil ([] {}, [&] { return storedSetting ("popnum") == juce::String (i + 1); }))
            << "the kit was not stored";
        EXPECT_EQ (storedSetting ("kitname" + juce::String (i)), name);
    }
}

/** Plays a scenario with a hosted editor on the loaded VST3 or LV2 bundle; skipped away from
    the virtual display. */
using EditorScenario = void (juce::AudioPluginInstance&);

void withHostedVst3Editor (EditorScenario scenario)
{
    if (! onVirtualDisplay())
        GTEST_SKIP() << "needs the virtual display of tests/editor/run_under_xvfb.sh";

    juce::VST3PluginFormat format;
    auto plugin = load (format, vst3Bundle());
    ASSERT_NE (plugin, nullptr);
    scenario (*plugin);
}

void withHostedLv2Editor (EditorScenario scenario)
{
    if (! onVirtualDisplay())
        GTEST_SKIP() << "needs the virtual display of tests/editor/run_under_xvfb.sh";

    const auto format = makeLv2Format();
    ASSERT_NE (format, nullptr);
    auto plugin = load (*format, ZAZURO_LV2_URI);
    ASSERT_NE (plugin, nullptr);
    scenario (*plugin);
}
} // namespace

TEST (PluginHost, TheVst3BundlePlaysTrackOneLikeTheEngine)
{
    juce::VST3PluginFormat format;
    auto plugin = load (format, vst3Bundle());
    ASSERT_NE (plugin, nullptr);
    expectMatchesReference (*plugin);
}

TEST (PluginHost, TheLv2BundlePlaysTrackOneLikeTheEngine)
{
    const auto format = makeLv2Format();
    ASSERT_NE (format, nullptr);

    auto plugin = load (*format, ZAZURO_LV2_URI);
    ASSERT_NE (plugin, nullptr);
    expectMatchesReference (*plugin);
}

// An LV2 host turns a discrete parameter's text into a value through the description's scale
// points, a VST3 host through the plug-in's own text-to-value conversion.
TEST (PluginHost, EachPitchSetByItsTextPlaysTheSameInTheLv2AsInTheVst3)
{
    juce::VST3PluginFormat vst3;
    const auto lv2 = makeLv2Format();
    ASSERT_NE (lv2, nullptr);
    const auto vst3Description = describe (vst3, vst3Bundle());
    const auto lv2Description = describe (*lv2, ZAZURO_LV2_URI);
    ASSERT_TRUE (vst3Description != nullptr && lv2Description != nullptr);

    juce::AudioBuffer<float> previous;

    for (int semitones = -6; semitones <= 6; ++semitones)
    {
        const juce::String text (semitones);
        SCOPED_TRACE ("Pitch1 set to \"" + text + "\"");
        const auto expected = renderWithPitchText (vst3, *vst3Description, text);

        // Each pitch sounds different, so equal renders mean equal pitches.
        if (semitones > -6)
            EXPECT_TRUE (firstDifference (expected, previous).has_value());

        expectSameAudio (renderWithPitchText (*lv2, *lv2Description, text), expected);
        previous = expected;
    }
}

TEST (PluginHostWindow, TheVst3EditorTellsTheHostOfANoteAndASamplePickedButNotOfARestore)
{
    withHostedVst3Editor (expectKitChangesReachTheHost);
}

TEST (PluginHostWindow, TheLv2EditorTellsTheHostOfANoteAndASamplePickedButNotOfARestore)
{
    withHostedLv2Editor (expectKitChangesReachTheHost);
}

TEST (PluginHostWindow, EachKitNameTypedInTheVst3EditorUnderAWindowManagerIsStored)
{
    withHostedVst3Editor (expectEachKitNameTypedIsStored);
}

TEST (PluginHostWindow, EachKitNameTypedInTheLv2EditorUnderAWindowManagerIsStored)
{
    withHostedLv2Editor (expectEachKitNameTypedIsStored);
}
