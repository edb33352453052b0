// The one place that asks the X server itself where the keyboard focus is: the framework's
// X11 declarations are only visible to a file that asks for them before its first include.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/WindowSystemFocus.h"

bool windowSystemFocusIsAround (juce::ComponentPeer& peer)
{
   #if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (windowSystem == nullptr || ! windowSystem->isX11Available())
        return false;

    ::Window focused = None;
    int revertTo = 0;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xGetInputFocus (windowSystem->getDisplay(), &focused, &revertTo);
    }

    // None and PointerRoot are no window; the root itself is never one of the peer's parents
    // (the check walks up to the top-level window and stops there).
    const auto own = (::Window) peer.getNativeHandle();

    return focused != None && focused != PointerRoot && focused != own
        && windowSystem->isParentWindowOf (focused, own);
   #else
    juce::ignoreUnused (peer);
    return false;
   #endif
}
