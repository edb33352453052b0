// The one place that asks the X server itself where the keyboard focus is: the framework's
// X11 declarations are only visible to a file that asks for them before its first include.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/WindowSystemFocus.h"

#if JUCE_LINUX || JUCE_BSD
namespace
{
/** The child of the root that holds this window (the window itself if it is one; for a managed
    window, the window manager's frame), or None when the server no longer knows it. */
::Window topLevelOf (::Display* display, ::Window window)
{
    auto* x = juce::X11Symbols::getInstance();

    for (;;)
    {
        ::Window root = None, parent = None;
        ::Window* children = nullptr;
        unsigned int numChildren = 0;

        if (x->xQueryTree (display, window, &root, &parent, &children, &numChildren) == 0)
            return None;

        if (children != nullptr)
            x->xFree (children);

        if (parent == root || parent == None)
            return window;

        window = parent;
    }
}
} // namespace
#endif

bool windowSystemFocusIsAround (juce::ComponentPeer& peer)
{
   #if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (windowSystem == nullptr || ! windowSystem->isX11Available())
        return false;

    auto* display = windowSystem->getDisplay();
    juce::XWindowSystemUtilities::ScopedXLock lock;

    ::Window focused = None;
    int revertTo = 0;
    juce::X11Symbols::getInstance()->xGetInputFocus (display, &focused, &revertTo);

    // None and PointerRoot are no window, and the root is no one's own.
    if (focused == None || focused == PointerRoot)
        return false;

    const auto own = topLevelOf (display, (::Window) peer.getNativeHandle());
    return own != None && topLevelOf (display, focused) == own;
   #else
    juce::ignoreUnused (peer);
    return false;
   #endif
}
