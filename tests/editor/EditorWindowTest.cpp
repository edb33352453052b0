// The editor in a real window: presses made by the X server reach the pads through the
// window's peer. Runs only on the virtual display that run_under_xvfb.sh provides.
#include "editor/EditorTestSupport.h"

#include <algorithm>
#include <functional>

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

/** Waits for a condition, waking the window's event loop in between; false when it does not
    hold within a minute. The framework reads X events when the connection has data for it; an
    event that Xlib has already taken in while it waited for the answer to some other request
    stays queued until the next one arrives, which on a virtual display, with no hand on the
    mouse, can be never. A property of the window that nothing reads, rewritten every fifth of
    a second, sends that next event and changes nothing else. */
bool waitWhileWaking (juce::ComponentPeer& peer, const std::function<bool()>& condition, int timeoutMs = 60000)
{
    const auto window = juce::String ((juce::uint64) (juce::pointer_sized_uint) peer.getNativeHandle());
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

/** Puts the editor in a window of its own and waits until the window manager has shown it and
    given it the keyboard focus: the window becomes viewable only once the manager has placed it
    in a frame and mapped that. The manager does not focus a window of this kind by itself, so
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

    // A title of its own lets xdotool find this window and wait until it is viewable.
    const juce::String title ("Zazuro72 window test");
    peer->setTitle (title);

    if (! xdotool ({ "search", "--sync", "--onlyvisible", "--name", "^" + title + "$", "windowactivate", "%1" })
        || ! waitWhileWaking (*peer, [peer] { return peer->isFocused(); }))
        return nullptr;

    return editor.isShowing() ? peer : nullptr;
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

    const auto window = juce::String ((juce::uint64) (juce::pointer_sized_uint) peer->getNativeHandle());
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
