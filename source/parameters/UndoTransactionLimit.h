#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace zazuro
{

/** Keeps the parameter tree's undo history bounded while a host automates parameters.

    The framework's parameter tree records every parameter change into its undo manager (its
    timer on the message thread, and each state save on whatever thread the host saves from,
    copy changed values into the tree through the manager), and only a gesture on an editor
    control begins a new transaction. Without this class a host's automation would grow one
    transaction for as long as it runs, and the manager's limits would never apply: it drops
    only whole transactions, and never the current one.

    This closes the current transaction once it holds maxActions actions: as each change
    reaches the tree, before the manager records it, so that the change starts a transaction
    of its own, and the manager's limits (units and transactions kept) drop the oldest. An
    editor gesture's own changes never reach that many: a gesture moves one parameter, and
    its successive changes merge into one action. So undoing an editor gesture works as
    before, and the history stays bounded however long a host automates, from whatever
    thread, with or without a message loop. (A gesture made while a host moves many
    parameters shares its transaction with the host's changes, as it always did, and is then
    closed with them.)

    It runs on the thread that records the change, within the recording, under the lock the
    tree holds while it records: the manager is never touched from another thread than the
    one changing it. Constructed and destroyed with the message manager locked (the engine's
    rule). */
class UndoTransactionLimit : private juce::ValueTree::Listener
{
public:
    /** Follows the tree (and, when it is redirected to another, that one) whose changes the
        manager records. */
    UndoTransactionLimit (juce::ValueTree& tree, juce::UndoManager& manager, int maxActions);
    ~UndoTransactionLimit() override;

    UndoTransactionLimit (const UndoTransactionLimit&) = delete;
    UndoTransactionLimit& operator= (const UndoTransactionLimit&) = delete;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    juce::ValueTree& followedTree;
    juce::UndoManager& undoManager;
    const int maxActionsPerTransaction;
};

} // namespace zazuro
