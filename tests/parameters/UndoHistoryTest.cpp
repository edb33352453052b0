// The parameter tree's undo history: bounded however long a host automates, and an editor
// gesture still undone whole.
#include "support/TestProcessor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace zazuro::test;

namespace
{
/** Moves every parameter, as host automation does: all to the top of their ranges on round
    0, then by steps that bring each to another value round after round. */
void automateEveryParameter (MultiOutSynth& engine, int round)
{
    for (auto* parameter : engine.getParameters())
        parameter->setValueNotifyingHost (1.0f - (float) std::fmod (round * 0.37, 1.0));
}

/** Copies the parameters' changes into the tree now, through its undo manager, as the tree's
    own timer does later (and as a host saving its project does), then lets the messages
    that follow a recording arrive. */
void recordChanges (MultiOutSynth& engine)
{
    engine.valueTreeState.copyState();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

/** The undo units one recorded parameter change takes. */
int unitsOfOneChange()
{
    MultiOutSynth engine;
    setPlainValue (*engine.valueTreeState.getParameter ("vol1"), 0.5f);
    engine.valueTreeState.copyState();
    return engine.undoManager.getNumberOfUnitsTakenUpByStoredCommands();
}

/** The value the parameter tree holds for a parameter. */
float treeValue (MultiOutSynth& engine, const juce::String& id)
{
    return engine.valueTreeState.state.getChildWithProperty ("id", id).getProperty ("value");
}

/** Drags a horizontal slider with the mouse through the given x positions, letting the tree
    record the value reached at each step before the next one. */
void dragSlider (juce::Slider& slider, const std::vector<float>& xs, MultiOutSynth& engine, const juce::String& id)
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> start { xs.front(), slider.getHeight() * 0.5f };
    const auto now = juce::Time::getCurrentTime();

    auto at = [&] (float x, bool dragged)
    {
        return juce::MouseEvent (source, { x, start.y }, juce::ModifierKeys::leftButtonModifier,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &slider, &slider, now, start, now, 1, dragged);
    };

    auto recorded = [&] { return treeValue (engine, id) == parameterValue (engine, id); };

    slider.mouseDown (at (xs.front(), false));
    EXPECT_TRUE (pumpMessagesUntil (recorded));

    for (size_t i = 1; i < xs.size(); ++i)
    {
        slider.mouseDrag (at (xs[i], true));
        EXPECT_TRUE (pumpMessagesUntil (recorded));
    }

    slider.mouseUp (at (xs.back(), true));
}
} // namespace

TEST (UndoHistory, StaysBoundedHoweverLongAHostAutomatesEveryParameter)
{
    // The manager keeps 30 transactions at the least; a transaction is closed within two
    // recordings of every parameter.
    const int unitsPerChange = unitsOfOneChange();
    const int bound = 32 * 2 * PluginParameters::numParameters * unitsPerChange;

    struct Host
    {
        const char* name;
        bool onItsOwnThread;   // else on the message thread: changes recorded at once, and the
                               // change messages let through
        bool saving;           // a state save after each block, recording on the host's thread
                               // (else the tree's timer records on the message thread)
        bool messageLoop;      // the message thread runs meanwhile
    };

    for (const auto& host : { Host { "on the message thread", false, false, true },
                              Host { "on its own thread", true, false, true },
                              Host { "saving on its own thread", true, true, true },
                              Host { "saving with no message loop", true, true, false } })
    {
        SCOPED_TRACE (host.name);
        MultiOutSynth engine;
        const auto& history = engine.undoManager;
        int largest = 0;
        auto measure = [&] { largest = std::max (largest, history.getNumberOfUnitsTakenUpByStoredCommands()); };

        if (! host.onItsOwnThread)
        {
            for (int round = 0; round < 300; ++round)
            {
                automateEveryParameter (engine, round);
                recordChanges (engine);
                measure();
            }
        }
        else
        {
            // A block of automation about every millisecond, or a state save after each.
            const bool saving = host.saving;
            std::atomic<bool> done { false };
            std::thread hostThread ([&]
            {
                for (int round = 0; round < (saving ? 500 : 3000); ++round)
                {
                    automateEveryParameter (engine, round);

                    if (saving)
                    {
                        juce::MemoryBlock block;
                        engine.getStateInformation (block);
                    }
                    else
                    {
                        std::this_thread::sleep_for (std::chrono::milliseconds (1));
                    }
                }

                done = true;
            });

            // While a host thread records, the history is measured only once it has ended.
            if (! host.messageLoop)
                hostThread.join();
            else
                EXPECT_TRUE (pumpMessagesUntil ([&] { if (! saving) measure(); return done.load(); }, 60000));

            if (hostThread.joinable())
                hostThread.join();

            measure();
        }

        EXPECT_GT (largest, 40 * unitsPerChange) << "the changes were recorded";
        EXPECT_LT (largest, bound);
    }
}

TEST (UndoHistory, AnEditorSliderDragIsUndoneWholeAfterLongHostAutomation)
{
    MultiOutSynth engine;

    for (int round = 0; round < 100; ++round)
    {
        automateEveryParameter (engine, round);
        recordChanges (engine);
    }

    juce::Slider slider;
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setBounds (0, 0, 200, 20);
    juce::AudioProcessorValueTreeState::SliderAttachment attachment (engine.valueTreeState, "vol2", slider);

    const float before = parameterValue (engine, "vol2");
    dragSlider (slider, { 30.0f, 60.0f, 100.0f, 150.0f }, engine, "vol2");
    ASSERT_NE (parameterValue (engine, "vol2"), before);

    // One undo takes the whole drag back, the tree, the parameter and the renderer's field.
    ASSERT_TRUE (engine.undoManager.undo());
    EXPECT_EQ (treeValue (engine, "vol2"), before);
    EXPECT_EQ (parameterValue (engine, "vol2"), before);
    EXPECT_EQ ((float) engine.pluginParameters.vol[1], before);
}
