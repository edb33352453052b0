#include "parameters/UndoTransactionLimit.h"

namespace zazuro
{

UndoTransactionLimit::UndoTransactionLimit (juce::ValueTree& tree, juce::UndoManager& manager, int maxActions)
    : followedTree (tree), undoManager (manager), maxActionsPerTransaction (maxActions)
{
    followedTree.addListener (this);
}

UndoTransactionLimit::~UndoTransactionLimit()
{
    followedTree.removeListener (this);
}

void UndoTransactionLimit::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    // Called as the change is performed, before the manager adds it to its transaction: a
    // full transaction is closed, and this change opens the next. Undo and redo change the
    // tree too; the manager begins a new transaction after each of them anyway.
    if (undoManager.getNumActionsInCurrentTransaction() >= maxActionsPerTransaction)
        undoManager.beginNewTransaction();
}

} // namespace zazuro
