#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace zazuro
{

/** Keeps the parameter tree's undo history bounded while a host automates parameters.

    The framework's parameter tree records every parameter change into its undo manager (its
    timer on the message thread, and each state save, copy changed values into the tree
    through the manager), and only a gesture on an editor control begins a new transaction. Without this class a host's
    automation would grow one transaction for as long as it runs, and the manager's limits
    would never apply: it drops only whole transactions, and never the current one.

    This closes the current transaction once it holds more actions than maxActions. An editor
    gesture's own changes never reach that many: a gesture moves one parameter, and its
    successive changes merge into one action. The next recorded change then starts a
    transaction of its own, and the manager's limits (units and transactions kept) drop the
    oldest. So undoing an editor gesture works as before, and the history stays bounded
    however long a host automates, from whatever thread. (A gesture made while a host moves
    many parameters shares its transaction with the host's changes, as it always did, and is
    then closed with them.)

    Called back on the message thread, by the manager's change messages; constructed and
    destroyed with the message manager locked (the engine's rule). It adds nothing to the
    threads that change parameters: they only mark values changed, and the tree records them
    later on the message thread. */
class UndoTransactionLimit : private juce::ChangeListener
{
public:
    UndoTransactionLimit (juce::UndoManager& manager, int maxActions);
    ~UndoTransactionLimit() override;

    UndoTransactionLimit (const UndoTransactionLimit&) = delete;
    UndoTransactionLimit& operator= (const UndoTransactionLimit&) = delete;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::UndoManager& undoManager;
    const int maxActionsPerTransaction;
};

} // namespace zazuro
