#include "parameters/UndoTransactionLimit.h"

namespace zazuro
{

UndoTransactionLimit::UndoTransactionLimit (juce::UndoManager& manager, int maxActions)
    : undoManager (manager), maxActionsPerTransaction (maxActions)
{
    undoManager.addChangeListener (this);
}

UndoTransactionLimit::~UndoTransactionLimit()
{
    undoManager.removeChangeListener (this);
}

void UndoTransactionLimit::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The manager posts a change message after recording; by the time it arrives the tree's
    // timer has copied its changes in at most once more, one action per parameter at most,
    // so a transaction ends little past the limit.
    if (undoManager.getNumActionsInCurrentTransaction() > maxActionsPerTransaction)
        undoManager.beginNewTransaction();
}

} // namespace zazuro
