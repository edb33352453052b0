// The click handlers of the kit column: factory kits, the user kits of the settings file
// (load, save, delete), and the switches between the column's three button sets. Message
// thread; the menus are shown through the engine, synchronously.
#include "editor/PluginEditor.h"

namespace
{
/** A factory kit with contents: the sample names it gives the tracks and the name it shows.
    The factory-kit menu lists 17 kits; only the first has contents, and a choice of any
    other (or none) rebuilds the sounds of the current kit. Notes are not part of it: every
    track keeps its own. */
struct FactoryKit
{
    int menuId;
    const char* name;
    const std::array<const char*, zazuro::numTracks>& sampleNames;
};

const FactoryKit factoryKits[] {
    { 1, "Slow Samba", zazuro::defaultKit },
};

const FactoryKit* findFactoryKit (int menuId)
{
    for (const auto& kit : factoryKits)
        if (kit.menuId == menuId)
            return &kit;

    return nullptr;
}
} // namespace

//==============================================================================
void NewProject2AudioProcessorEditor::factoryKitClicked()
{
    auto& engine = audioProcessor;
    engine.factoryKitChoice = engine.showMenu (engine.factoryKitMenu);

    if (const auto* kit = findFactoryKit (engine.factoryKitChoice))
        engine.loadFactoryKit (kit->sampleNames, kit->name);
    else
        engine.trackPlay();
}

void NewProject2AudioProcessorEditor::userKitClicked()
{
    auto& engine = audioProcessor;
    engine.retrievePop();
    engine.retrieveKit();
    engine.userKitChoice = engine.showMenu (engine.userKitMenu);
    engine.loadUserKit (engine.userKitChoice);   // changes nothing for a dismissed menu
}

void NewProject2AudioProcessorEditor::saveClicked()
{
    // Reads the stored kits first; with ten stored (or a damaged count) it writes nothing and
    // says why, and the entry stays open with the typed name, so the failure never looks like
    // a save.
    if (audioProcessor.saveUserKit())
        showKitButtons (KitButtonSet::normal);
}

void NewProject2AudioProcessorEditor::deleteClicked()
{
    auto& engine = audioProcessor;
    engine.retrievePop();

    // No kit listed: no menu, and the column stays as it is. A file whose count lists none
    // although it may hold kits is told of.
    if (engine.userKitMenu.getNumItems() == 0)
    {
        engine.tellOfANegativeKitCount ("No kit was deleted", MultiOutSynth::StoreWrite::remove);
        return;
    }

    engine.retrieveKit();

    // The menu runs its own message loop, in which the host may close the window and delete
    // this editor; the engine lives on.
    const juce::Component::SafePointer<NewProject2AudioProcessorEditor> editor (this);
    engine.userKitChoice = engine.showMenu (engine.userKitMenu);

    // Deleted at once; "Delete?" only acknowledges it, and shows also after a dismissed menu.
    engine.deleteUserKit (engine.userKitChoice);

    if (editor != nullptr)
        showKitButtons (KitButtonSet::deleteAcknowledgement);
}

//==============================================================================
void NewProject2AudioProcessorEditor::saveKitClicked()
{
    showKitButtons (KitButtonSet::nameEntry);
    audioProcessor.kitNameEditor.setText ({}, true);

    // The user came to type a name: let the keys go straight into the field, also when the
    // host's window hands the focus back to the editor after this click.
    if (audioProcessor.kitNameEditor.isShowing())
    {
        audioProcessor.kitNameEditor.grabKeyboardFocus();
        kitNameFocus.keepAfterClickOn (saveKitButton);
    }
}

void NewProject2AudioProcessorEditor::cancelClicked()
{
    // The typed name stays in the hidden field until the next "Save Kit".
    showKitButtons (KitButtonSet::normal);
}

void NewProject2AudioProcessorEditor::confirmDeleteClicked()
{
    showKitButtons (KitButtonSet::normal);
}
