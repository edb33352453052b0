/*
 * Builds the engine's pop-up menus from fixed tables: six sample groups, seventeen factory kits,
 * and the note names. fillMenus fills each group menu first. It then copies them into the sample
 * menu as sub-menus, in sampleSubMenuOrder rather than table order, and adds "Load Custom" after
 * them. Next it fills the factory-kit menu, and finally the note menu, which opens with "Default".
 * Each item's id is what PopupMenu::show returns, so callers decide what was picked from these ids
 * alone.
 */
#include "engine/Menus.h"

#include "engine/NoteNames.h"

namespace zazuro
{

// Built once, on the first call. Ids are not numbered in sequence within a group (211 follows 21,
// and 780 follows 799), but none repeats across the six groups or equals Load Custom's 81.
const std::array<SampleGroupInfo, 6>& sampleGroups()
{
    static const std::array<SampleGroupInfo, 6> groups { {
        { SampleGroup::bassDrums, "Bass Drums",
          { { 11, "BDrum" }, { 12, "Surdo" }, { 13, "Surdo2" }, { 14, "Alfaia" }, { 15, "BDIxexa" },
            { 16, "Zabumba1" }, { 17, "Zabumba2" } } },
        { SampleGroup::snares, "Snares",
          { { 21, "Snare" }, { 211, "Snare2" }, { 22, "Caixa" }, { 23, "CMaracatu" }, { 24, "Caixa L" },
            { 25, "SDSamba" } } },
        { SampleGroup::hats, "Hats",
          { { 31, "HiHat" }, { 32, "OpenHiHat" }, { 33, "Crash" }, { 331, "Crash2" }, { 34, "HHBaiao" },
            { 355, "HHHigh" }, { 36, "HHIxexa" }, { 37, "Hat" }, { 371, "Cymbal" }, { 372, "Cymbal2" } } },
        { SampleGroup::wood, "Wood",
          { { 41, "Clave" }, { 42, "Castanheira" }, { 43, "Cowguiro" }, { 44, "Guiro" }, { 45, "RecoReco" },
            { 47, "Cascara" }, { 48, "Madeira" }, { 49, "Cajon1" }, { 491, "Cajon2" } } },
        { SampleGroup::shells, "Shells",
          { { 51, "Tamborim" }, { 52, "Pandeiro1" }, { 53, "Pandeiro2" }, { 54, "Pandeiro Hi" },
            { 55, "PandeiroLow" }, { 56, "PandeiroLow2" }, { 57, "Cuica1" }, { 58, "Cuica2" },
            { 59, "Bongo1" }, { 510, "Bongo2" }, { 511, "Conga1" }, { 512, "Conga2" }, { 513, "Aguidavi1" },
            { 514, "Aguidavi2" }, { 515, "BongoHi" }, { 516, "PanCapoeira" }, { 517, "Atabaq2" } } },
        { SampleGroup::extensions, "Extensions",
          { { 71, "Shaker" }, { 72, "Claps" }, { 73, "Repinique" }, { 74, "Triloop" }, { 75, "Timbal" },
            { 76, "Atabaque" }, { 77, "Agogo1" }, { 78, "Agogo2" }, { 79, "Agogo3" }, { 791, "Agogo4" },
            { 792, "AgogoIxe" }, { 793, "AgogoLow" }, { 794, "Apito1" }, { 795, "Apito2" },
            { 796, "Chocalho" }, { 797, "Clap2" }, { 798, "Berim1" }, { 799, "Berim2" }, { 780, "Berim3" },
            { 781, "Berim4" }, { 782, "Berim5" }, { 783, "CapAgo" }, { 784, "CapAgo2" }, { 785, "Palms" },
            { 786, "Pandcap" }, { 787, "Panloop" }, { 788, "Panloop2" } } },
    } };

    return groups;
}

const std::array<MenuItem, 17>& factoryKitItems()
{
    // Ids run 1 to 17 in table order, so id k is entry k - 1.
    static constexpr std::array<MenuItem, 17> items { {
        { 1, "SlowSamba" }, { 2, "Samba" }, { 3, "SambaPA" }, { 4, "SambaReggae" }, { 5, "Batucada" },
        { 6, "SambaDeRoda" }, { 7, "PartidoAlto" }, { 8, "Muzenza" }, { 9, "BossaNova" }, { 10, "Afro" },
        { 11, "Afro2" }, { 12, "Ixexa" }, { 13, "Rumba" }, { 14, "Bolero" }, { 15, "Guaguanco" },
        { 16, "Salsa" }, { 17, "Capoeira" },
    } };

    return items;
}

namespace
{
// Works for any range whose elements have id and text, such as the groups' vectors and the
// factory-kit array.
template <typename Items>
void addItems (juce::PopupMenu& menu, const Items& items)
{
    for (const auto& item : items)
        menu.addItem (item.id, item.text);
}

void addHighlightedItem (juce::PopupMenu& menu, MenuItem item)
{
    // Enabled and unticked, with no image.
    menu.addColouredItem (item.id, item.text, highlightedItemColour, true, false, nullptr);
}
} // namespace

void fillMenus (const EngineMenus& menus)
{
    const auto& groups = sampleGroups();

    // Groups are listed in enum order starting at 0, so the enum value indexes groupMenus
    // directly.
    for (const auto& group : groups)
        addItems (*menus.groupMenus[(size_t) group.group], group.items);

    // addSubMenu copies the menu, so each group is complete before it is added.
    for (auto group : sampleSubMenuOrder)
        menus.sampleMenu.addSubMenu (groups[(size_t) group].title, *menus.groupMenus[(size_t) group]);

    // Added after the sub-menus, so it shows last; its id 81 clashes with no group item.
    addHighlightedItem (menus.sampleMenu, loadCustomItem);

    addItems (menus.factoryKitMenu, factoryKitItems());

    // "Default" takes id 1, just below the note items that start at noteMenuFirstNoteItem, so
    // every id in this menu is distinct.
    addHighlightedItem (menus.noteMenu, defaultNoteItem);

    // Items 2 to 49 name notes 36 to 83.
    for (int k = 0; k < numNamedNotes; ++k)
        menus.noteMenu.addItem (noteMenuFirstNoteItem + k, noteNameTable()[(size_t) k]);
}

} // namespace zazuro
