// Every pop-up menu of the engine and the editor is shown through MultiOutSynth::showMenu, and
// every message box through MultiOutSynth::showAlert, so that tests can answer the menus and
// read the messages a headless machine cannot show.
#include "engine/MultiOutSynth.h"

namespace
{
bool holdsItem (const juce::PopupMenu& menu, int itemId)
{
    for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
        if (items.getItem().itemID == itemId)
            return true;

    return false;
}
} // namespace

int MultiOutSynth::showMenu (juce::PopupMenu& menu)
{
    if (menuAnswerer == nullptr)
        return menu.show();

    // An answerer stands for a person, who can only pick an item the menu shows.
    const auto itemId = menuAnswerer (menu);
    const bool picked = itemId != 0 && holdsItem (menu, itemId);
    jassert (picked || itemId == 0);
    return picked ? itemId : 0;
}

void MultiOutSynth::setMenuAnswerer (MenuAnswerer answerer)
{
    menuAnswerer = std::move (answerer);
}

void MultiOutSynth::showAlert (const juce::String& title, const juce::String& message)
{
    if (alertShower != nullptr)
        alertShower (title, message);
    else
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}

void MultiOutSynth::setAlertShower (AlertShower shower)
{
    alertShower = std::move (shower);
}
