#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace zazuro
{

/** Holds the message manager's lock while an owner of components is built or destroyed on a
    thread other than the message thread.

    A host may construct and delete a plug-in on a thread of its own while the plug-in's
    message thread runs. A component posts updates to the message thread as it is built (a
    text editor's scroll bars, for one), which would then run on a half-built or half-destroyed
    object. Listed as the owner's first base, the guard takes the lock before any member exists;
    the owner releases it at the end of its constructor, takes it again at the start of its
    destructor, and the guard, destroyed last, lets it go after every member is gone.

    On the message thread, with no message manager, or once its loop has been told to stop (it
    would never answer), it takes nothing. A message thread that cannot run while this thread
    waits (one that is itself waiting for this thread) would deadlock, as with any message
    manager lock. */
class MessageThreadGuard
{
public:
    MessageThreadGuard() { lockUnlessOnMessageThread(); }

    void lockUnlessOnMessageThread()
    {
        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

        if (messageManagerLock == nullptr && messageManager != nullptr
            && ! messageManager->currentThreadHasLockedMessageManager() && ! messageManager->hasStopMessageBeenSent())
            messageManagerLock = std::make_unique<juce::MessageManagerLock>();
    }

    void unlock() { messageManagerLock.reset(); }

private:
    std::unique_ptr<juce::MessageManagerLock> messageManagerLock;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadGuard)
};

} // namespace zazuro
