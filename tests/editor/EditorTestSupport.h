#pragma once

#include "editor/PluginEditor.h"
#include "support/TestProcessor.h"

#include <memory>

namespace zazuro::test
{
using Editor = NewProject2AudioProcessorEditor;

/** One kind of track-panel component: how to find track i's (index 0 to 19), and the place
    all 20 share. */
struct PanelKind
{
    const char* name;
    juce::Component& (*of) (Editor&, size_t);
    juce::Rectangle<int> bounds;
};

#define ZAZURO_PANEL_KIND(name, expression, x, y, w, h) \
    PanelKind { name, [] (Editor& e, size_t i) -> juce::Component& { return expression; }, { x, y, w, h } }

inline const std::array<PanelKind, 13> panelKinds {
    ZAZURO_PANEL_KIND ("volume",        e.volSliders[i],                   355, 15, 15, 60),
    ZAZURO_PANEL_KIND ("pitch",         e.pitSliders[i],                   380, 35, 50, 50),
    ZAZURO_PANEL_KIND ("pan",           e.pannSliders[i],                  430, 35, 50, 50),
    ZAZURO_PANEL_KIND ("reverb",        e.revSliders[i],                   490, 35, 50, 50),
    ZAZURO_PANEL_KIND ("low-pass",      e.notchSliders[i],                 540, 35, 50, 50),
    ZAZURO_PANEL_KIND ("high-pass",     e.highSliders[i],                  590, 35, 50, 50),
    ZAZURO_PANEL_KIND ("mute",          e.ismuButtons[i],                  388, 12, 10, 10),
    ZAZURO_PANEL_KIND ("effects",       e.effButtons[i],                   614, 12, 10, 10),
    ZAZURO_PANEL_KIND ("reverb on",     e.isRevButtons[i],                 484, 63, 8, 8),
    ZAZURO_PANEL_KIND ("low-pass on",   e.isNoButtons[i],                  534, 63, 8, 8),
    ZAZURO_PANEL_KIND ("high-pass on",  e.isHiButtons[i],                  584, 63, 8, 8),
    ZAZURO_PANEL_KIND ("sample button", e.audioProcessor.sampleButtons[i], 440, 11, 100, 30),
    ZAZURO_PANEL_KIND ("note button",   e.audioProcessor.noteButtons[i],   543, 11, 60, 31),
};

#undef ZAZURO_PANEL_KIND

/** The tracks (1 to 20) whose panel components are visible, one entry per visible component. */
inline std::vector<int> visiblePanelTracks (Editor& editor)
{
    std::vector<int> tracks;

    for (size_t i = 0; i < 20; ++i)
        for (const auto& kind : panelKinds)
            if (kind.of (editor, i).isVisible())
                tracks.push_back ((int) i + 1);

    return tracks;
}

/** A click as the button gives it, straight to its click handler: only a visible button can
    be clicked. */
inline void click (juce::Button& button)
{
    ASSERT_TRUE (button.isVisible()) << button.getName();
    ASSERT_NE (button.onClick, nullptr);
    button.onClick();
}

/** Runs the message loop for a while, so that queued clicks and notifications arrive. */
inline void pumpMessages (int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

} // namespace zazuro::test
