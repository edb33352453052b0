#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace zazuro
{

/** One plain menu item: the id that PopupMenu::show returns for it, and its text. */
struct MenuItem
{
    int id;
    const char* text;
};

/** The sample groups, in the order their items are added. */
enum class SampleGroup { bassDrums, snares, hats, wood, shells, extensions };

struct SampleGroupInfo
{
    SampleGroup group;
    const char* title;                  // the sub-menu's text in the sample menu
    std::vector<MenuItem> items;        // in menu order
};

/** The six groups in the order their items are filled (wood before shells). */
const std::array<SampleGroupInfo, 6>& sampleGroups();

/** The order of the sub-menus in the sample menu ("Shells" before "Wood"). */
constexpr std::array<SampleGroup, 6> sampleSubMenuOrder { SampleGroup::bassDrums, SampleGroup::snares,
                                                          SampleGroup::hats, SampleGroup::shells,
                                                          SampleGroup::wood, SampleGroup::extensions };

constexpr MenuItem loadCustomItem { 81, "Load Custom" };
constexpr MenuItem defaultNoteItem { 1, "Default" };

/** Note-menu item r stands for note r + 34: item 2 is note 36 ("C1"), item 49 note 83 ("B5"). */
constexpr int noteMenuFirstNoteItem = 2;
constexpr int noteForNoteMenuItem (int itemId) noexcept { return itemId + 34; }

/** The factory kits' menu, ids 1 to 17. */
const std::array<MenuItem, 17>& factoryKitItems();

/** The coloured items ("Load Custom", "Default") are drawn in this colour. */
const juce::Colour highlightedItemColour = juce::Colours::orange;

/** The menus the engine fills once at construction. */
struct EngineMenus
{
    juce::PopupMenu& sampleMenu;
    std::array<juce::PopupMenu*, 6> groupMenus;   // in SampleGroup order
    juce::PopupMenu& noteMenu;
    juce::PopupMenu& factoryKitMenu;
};

/** Fills the group menus, then the sample menu (its six sub-menus are copies of the filled
    group menus, then "Load Custom"), then the factory-kit menu, then the note menu. */
void fillMenus (const EngineMenus& menus);

} // namespace zazuro
