#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Whether the window system's keyboard focus is elsewhere in the top-level window that this
    peer's window lies in: in a host's window that holds a plug-in's view (or in the small
    window inside it where a toolkit keeps the focus of a window it was given), or on the window
    manager's frame around the app's own window. Such a window takes the focus on a click into
    the peer. Any other window (another program's, a new dialog, another plug-in's own window,
    the screen's root) has it because the user or the window manager put it there. False where
    the window system cannot tell. Message thread. */
bool windowSystemFocusIsAround (juce::ComponentPeer&);
