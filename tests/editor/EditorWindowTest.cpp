// The editor in a real window: presses made by the X server reach the pads through the
// window's peer. Runs only on the virtual display that run_under_xvfb.sh provides.
#include "editor/EditorTestSupport.h"
#include "editor/WindowSystemFocus.h"
#include "state/StateTestSupport.h"

#include <algorithm>
#include <functional>
#include <optional>

using namespace zazuro::test;

namespace
{
/** Records each click of a pad, and whether the mouse button was still down at that moment. */
struct PadClicks : juce::Button::Listener
{
    struct Click
    {
        int track;
        bool buttonStillDown;
    };

    explicit PadClicks (MultiOutSynth& e) : engine (e)
    {
        for (auto& pad : engine.drumPads)
            pad.addListener (this);
    }

    ~PadClicks() override
    {
        for (auto& pad : engine.drumPads)
            pad.removeListener (this);
    }

    void buttonClicked (juce::Button* button) override
    {
        const auto index = std::distance (engine.drumPads.data(), static_cast<juce::ShapeButton*> (button));
        clicks.push_back ({ (int) index + 1, button->isDown() });
    }

    MultiOutSynth& engine;
    std::vector<Click> clicks;
};

/** Runs xdotool with these arguments and keeps the message loop going until it is done; stops
    it and fails when it has not ended within a minute, far beyond what a busy machine takes. */
bool xdotool (const juce::StringArray& arguments, int timeoutMs = 60000)
{
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);
    juce::ChildProcess process;

    if (! process.start (command))
        return false;

    if (! pumpMessagesUntil ([&] { return ! process.isRunning(); }, timeoutMs))
    {
        process.kill();
        return false;
    }

    return process.getExitCode() == 0;
}

/** The X window of a peer, as xdotool takes it. */
juce::String windowIdOf (juce::ComponentPeer& peer)
{
    return juce::String ((juce::uint64) (juce::pointer_sized_uint) peer.getNativeHandle());
}

/** Waits for a condition, waking the window's event loop in between; false when it does not
    hold within a minute. The framework reads X events when the connection has data for it; an
    event that Xlib has already taken in while it waited for the answer to some other request
    stays queued until the next one arrives, which on a virtual display, with no hand on the
    mouse, can be never. A property of the window that nothing reads, rewritten every fifth of
    a second, sends that next event and changes nothing else. */
bool waitWhileWaking (juce::ComponentPeer& peer, const std::function<bool()>& condition, int timeoutMs = 60000)
{
    const auto window = windowIdOf (peer);
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! pumpMessagesUntil (condition, 200))
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        xdotool ({ "set_window", "--role", "waiting", window });
    }

    return true;
}

bool onVirtualDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("ZAZURO_EDITOR_WINDOW_TEST", {}).isNotEmpty();
}

/** Gives a top-level window a title no other window has, by which it is found, and waits until
    the window manager shows it (it is viewable only once the manager has placed it in a frame
    and mapped that, focusing it if it focuses new windows); then asks the manager to give it
    the focus, as Alt+Tab or a click on it does, and waits until it has. A request made before
    the window shows is ignored, and a manager that showed it later could still move the
    focus. */
bool activateOnceShown (juce::ComponentPeer& peer, const juce::String& title)
{
    peer.setTitle (title);
    return xdotool ({ "search", "--sync", "--onlyvisible", "--name", "^" + title + "$", "windowactivate", "--sync", "%1" });
}

/** Puts the editor in a window of its own and waits until the window manager has shown it and
    given it the keyboard focus. The manager does not focus a window of this kind by itself, so
    it is asked to once it shows; a manager that focused it only at the first click would take
    the focus from whatever the click had given it to. */
juce::ComponentPeer* showInWindow (Editor& editor)
{
    editor.setTopLeftPosition (40, 40);
    editor.addToDesktop (0);
    editor.setVisible (true);

    auto* peer = editor.getPeer();

    if (peer == nullptr)
        return nullptr;

    if (! activateOnceShown (*peer, "Zazuro72 window test") || ! waitWhileWaking (*peer, [peer] { return peer->isFocused(); }))
        return nullptr;

    return editor.isShowing() ? peer : nullptr;
}

/** A press and release of the mouse in the middle of one of the editor's controls, as a person
    clicks it: the press gives the control the keyboard focus. The pointer stays there. */
bool clickOn (Editor& editor, juce::ComponentPeer& peer, juce::Component& control)
{
    const auto centre = (editor.getLocalArea (&control, control.getLocalBounds()).getCentre().toDouble()
                         * peer.getPlatformScaleFactor()).roundToInt();
    return xdotool ({ "mousemove", "--window", windowIdOf (peer), juce::String (centre.x), juce::String (centre.y), "click", "1" });
}

bool anyPadDown (MultiOutSynth& engine)
{
    return std::any_of (engine.drumPads.begin(), engine.drumPads.end(), [] (auto& pad) { return pad.isDown(); });
}
} // namespace

TEST (EditorWindow, APressOnAPadReachesThatPadAtMouseDown)
{
    if (! onVirtualDisplay())
        GTEST_SKIP() << "needs the virtual display of tests/editor/run_under_xvfb.sh";

    MultiOutSynth engine;
    Editor editor (engine);
    auto* peer = showInWindow (editor);
    ASSERT_NE (peer, nullptr);

    const auto window = windowIdOf (*peer);
    const auto scale = peer->getPlatformScaleFactor();

    struct Case
    {
        juce::Point<int> point;
        int track;
    };

    // The middle of pad 1; where pads 1 and 9 overlap (the later pad is in front); pad 17.
    for (const auto& c : { Case { { 413, 378 }, 1 }, Case { { 450, 410 }, 9 }, Case { { 277, 564 }, 17 } })
    {
        SCOPED_TRACE ("pad " + std::to_string (c.track));
        PadClicks pads (engine);
        const auto physical = (c.point.toDouble() * scale).roundToInt();

        ASSERT_TRUE (xdotool ({ "mousemove", "--window", window, juce::String (physical.x), juce::String (physical.y),
                                "mousedown", "1" }));
        EXPECT_TRUE (waitWhileWaking (*peer, [&] { return ! pads.clicks.empty(); }));

        // A click at the release would come while the pad handles it, so once no pad is down
        // any such click has been recorded.
        ASSERT_TRUE (xdotool ({ "mouseup", "1" }));
        EXPECT_TRUE (waitWhileWaking (*peer, [&] { return ! anyPadDown (engine); }));

        // One click, at the press: releasing the button triggers nothing more.
        ASSERT_EQ (pads.clicks.size(), 1u);
        EXPECT_EQ (pads.clicks[0].track, c.track);
        EXPECT_TRUE (pads.clicks[0].buttonStillDown);
    }

    editor.removeFromDesktop();
}

TEST (EditorWindow, SaveKitOpensTheNameFieldReadyForTyping)
{
    if (! onVirtualDisplay())
        GTEST_SKIP() << "needs the virtual display of tests/editor/run_under_xvfb.sh";

    MultiOutSynth engine;
    Editor editor (engine);
    auto* peer = showInWindow (editor);
    ASSERT_NE (peer, nullptr);

    click (editor.saveKitButton);
    EXPECT_TRUE (waitWhileWaking (*peer, [&] { return engine.kitNameEditor.hasKeyboardFocus (false); }));

    editor.removeFromDesktop();
}

namespace
{
/** Records each key press that reaches the editor itself, one that no control below it used. */
struct KeysReachingTheEditor : juce::KeyListener
{
    explicit KeysReachingTheEditor (Editor& e) : editor (e) { editor.addKeyListener (this); }
    ~KeysReachingTheEditor() override { editor.removeKeyListener (this); }

    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        keys.push_back (key);
        return false;
    }

    Editor& editor;
    std::vector<juce::KeyPress> keys;
};

/** The kit the tracks play: each track's sample name and note. */
std::vector<juce::String> kitOf (MultiOutSynth& engine)
{
    std::vector<juce::String> kit;

    for (size_t i = 0; i < engine.sampleNames.size(); ++i)
        kit.push_back (engine.sampleNames[i] + " " + juce::String (engine.kitNotes[i].load()) + " "
                       + juce::String (engine.trackNote[i].load()));

    return kit;
}
} // namespace

TEST (EditorWindow, AKeyPressedAfterAKitButtonHidesActsOnNoControlTheUserDidNotPick)
{
    if (! onVirtualDisplay())
        GTEST_SKIP() << "needs the virtual display of tests/editor/run_under_xvfb.sh";

    forgetSettings();   // no stored kit: the one saved is the one deleted
    MultiOutSynth engine;
    Editor editor (engine);
    auto* peer = showInWindow (editor);
    ASSERT_NE (peer, nullptr);

    MenuAnswers menus (engine);
    Alerts alerts (engine);
    KeysReachingTheEditor editorKeys (editor);
    const auto clickOn = [&] (juce::Component& control) { return ::clickOn (editor, *peer, control); };
    const auto waitFor = [peer] (const std::function<bool()>& condition) { return waitWhileWaking (*peer, condition); };

    struct Case
    {
        const char* name;
        std::function<void()> reachAndClick;   // ends once the button clicked is hidden
    };

    const Case cases[] {
        { "Save", [&]
          {
              ASSERT_TRUE (clickOn (editor.saveKitButton));
              ASSERT_TRUE (waitFor ([&] { return engine.kitNameEditor.hasKeyboardFocus (false); }));
              ASSERT_TRUE (xdotool ({ "type", "K" }));
              ASSERT_TRUE (waitFor ([&] { return engine.kitNameEditor.getText() == "K"; }));
              ASSERT_TRUE (clickOn (editor.saveButton));
              ASSERT_TRUE (waitFor ([&] { return ! editor.saveButton.isVisible(); }));
              ASSERT_EQ (settingsOnDisk()["popnum"], "1") << "the kit was saved";
          } },
        { "Cancel", [&]
          {
              ASSERT_TRUE (clickOn (editor.saveKitButton));
              ASSERT_TRUE (waitFor ([&] { return editor.cancelButton.isVisible(); }));
              ASSERT_TRUE (clickOn (editor.cancelButton));
              ASSERT_TRUE (waitFor ([&] { return ! editor.cancelButton.isVisible(); }));
          } },
        { "Delete?", [&]
          {
              menus.pick (1);   // the kit "Save" stored
              ASSERT_TRUE (clickOn (editor.deleteButton));
              ASSERT_TRUE (waitFor ([&] { return editor.confirmDeleteButton.isVisible(); }));
              ASSERT_EQ (settingsOnDisk()["popnum"], "0") << "the kit was deleted";
              ASSERT_TRUE (clickOn (editor.confirmDeleteButton));
              ASSERT_TRUE (waitFor ([&] { return ! editor.confirmDeleteButton.isVisible(); }));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.reachAndClick();

        if (HasFatalFailure())
            break;

        const auto kit = kitOf (engine);

        for (const auto* key : { "Return", "space" })
        {
            SCOPED_TRACE (key);
            const auto keysSeen = editorKeys.keys.size();
            const auto menusShown = menus.shownItemCounts.size();
            ASSERT_TRUE (xdotool ({ "key", key }));

            // The key has done all it does once it reached the editor unused, or a menu showed.
            EXPECT_TRUE (waitFor ([&] { return editorKeys.keys.size() > keysSeen || menus.shownItemCounts.size() > menusShown; }));
            EXPECT_EQ (menus.shownItemCounts.size(), menusShown) << "a menu opened";
        }

        EXPECT_EQ (kitOf (engine), kit);
    }

    EXPECT_TRUE (alerts.shown.empty()) << alerts.shown.front();
    editor.removeFromDesktop();
    forgetSettings();
}

namespace
{
/** A window of the test's own holding a text field, below the editor's window and away from
    the pointer: a window the user goes to. */
struct OtherWindow
{
    OtherWindow()
    {
        field.setBounds (40, 760, 400, 40);
        field.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);   // which Alt+Tab skips otherwise
        field.setVisible (true);
    }

    ~OtherWindow() { field.removeFromDesktop(); }

    /** Asks the window manager to give it the focus, as Alt+Tab or a click on it does, and
        waits until it has. */
    bool activate()
    {
        static int made = 0;
        auto* peer = field.getPeer();
        return peer != nullptr && activateOnceShown (*peer, "Zazuro72 window test: another window " + juce::String (++made));
    }

    juce::TextEditor field;
};

/** Each component the keyboard focus moved to in this process, as the framework reports it
    (none for a window of another process). */
struct FocusMoves : juce::FocusChangeListener
{
    FocusMoves() { juce::Desktop::getInstance().addFocusChangeListener (this); }
    ~FocusMoves() override { juce::Desktop::getInstance().removeFocusChangeListener (this); }

    void globalFocusChanged (juce::Component* focused) override { to.push_back (focused); }

    /** Whether the focus left this component and came back to it. */
    bool cameBackTo (const juce::Component& component) const
    {
        const auto left = std::find_if (to.begin(), to.end(), [&] (auto* c) { return c != &component; });
        return std::find (left, to.end(), &component) != to.end();
    }

    std::vector<juce::Component*> to;
};
} // namespace

// The field may take back the window-system focus that its click lost to the window around the
// editor's, and nothing else: a window the user goes to with the pointer still on the field
// keeps the focus and the keys typed for it.
TEST (EditorWindow, KeysTypedInAWindowTheUserWentToAfterAClickIntoTheNameFieldReachThatWindow)
{
    if (! onVirtualDisplay())
        GTEST_SKIP() << "needs the virtual display of tests/editor/run_under_xvfb.sh";

    forgetSettings();
    MultiOutSynth engine;
    Editor editor (engine);
    OtherWindow openBefore;   // used before the editor's window, so Alt+Tab goes back to it
    ASSERT_TRUE (openBefore.activate());
    auto* peer = showInWindow (editor);
    ASSERT_NE (peer, nullptr);

    auto& field = engine.kitNameEditor;
    const auto waitFor = [peer] (const std::function<bool()>& condition) { return waitWhileWaking (*peer, condition); };
    std::optional<OtherWindow> openedAfter;

    struct Case
    {
        const char* name;
        std::function<juce::TextEditor&()> goToOtherWindow;
    };

    const Case cases[] {
        { "Alt+Tab to a window open before", [&]() -> juce::TextEditor&
          {
              EXPECT_TRUE (xdotool ({ "key", "alt+Tab" }));
              return openBefore.field;
          } },
        { "a new window opened and activated", [&]() -> juce::TextEditor&
          {
              openedAfter.emplace();
              EXPECT_TRUE (openedAfter->activate());
              return openedAfter->field;
          } },
    };

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].name);
        ASSERT_TRUE (clickOn (editor, *peer, editor.saveKitButton));
        ASSERT_TRUE (waitFor ([&] { return field.hasKeyboardFocus (false); }));
        ASSERT_TRUE (clickOn (editor, *peer, field));
        ASSERT_TRUE (waitFor ([&] { return field.hasKeyboardFocus (false) && peer->isFocused(); }));

        FocusMoves moves;
        auto& otherField = cases[i].goToOtherWindow();
        EXPECT_TRUE (waitFor ([&] { return otherField.hasKeyboardFocus (false) || moves.cameBackTo (field); }));
        EXPECT_FALSE (moves.cameBackTo (field)) << "the editor took the focus back";
        ASSERT_TRUE (xdotool ({ "type", "typed" }));
        EXPECT_TRUE (waitFor ([&] { return otherField.getText() == "typed" || field.getText().isNotEmpty(); }));
        EXPECT_EQ (otherField.getText(), "typed");

        // Any key that reached the field came before the click on "Save".
        ASSERT_TRUE (clickOn (editor, *peer, editor.saveButton));
        ASSERT_TRUE (waitFor ([&] { return ! editor.saveButton.isVisible(); }));
        EXPECT_EQ (settingsOnDisk()[zazuro::storeKeys::kitName (i)], "");
    }

    editor.removeFromDesktop();
    forgetSettings();
}

// A host keeps the focus that a click in a plug-in's view gives its window in that window, or
// (GTK) in a small window of its own beside the view: either is the host's window around the
// view. Any other top-level window is not.
TEST (EditorWindow, TheWindowSystemFocusIsAroundAViewOnlyWithinTheTopLevelWindowHoldingIt)
{
    if (! onVirtualDisplay())
        GTEST_SKIP() << "needs the virtual display of tests/editor/run_under_xvfb.sh";

    // A host's window holding a view and, beside the view, a window of the host's own.
    juce::Component host, view, besideTheView;
    host.setBounds (40, 40, 300, 200);
    host.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    host.setVisible (true);
    auto* hostPeer = host.getPeer();
    ASSERT_NE (hostPeer, nullptr);

    for (auto* child : { &view, &besideTheView })
    {
        child->setBounds (child == &view ? juce::Rectangle<int> (10, 10, 200, 100) : juce::Rectangle<int> (0, 0, 1, 1));
        child->addToDesktop (0, hostPeer->getNativeHandle());
        child->setVisible (true);
    }

    // Both top-level windows shown and settled, so that the window manager moves the focus no
    // more by itself.
    OtherWindow other;
    ASSERT_TRUE (activateOnceShown (*hostPeer, "Zazuro72 window test: a host's window"));
    ASSERT_TRUE (other.activate());
    auto* viewPeer = view.getPeer();
    ASSERT_TRUE (viewPeer != nullptr && besideTheView.getPeer() != nullptr);

    const struct { const char* focused; juce::ComponentPeer* peer; bool around; } cases[] {
        { "the host's window", hostPeer, true },
        { "the host's window beside the view", besideTheView.getPeer(), true },
        { "another top-level window", other.field.getPeer(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.focused);
        ASSERT_TRUE (xdotool ({ "windowfocus", "--sync", windowIdOf (*c.peer) }));
        EXPECT_EQ (windowSystemFocusIsAround (*viewPeer), c.around);
    }
}
