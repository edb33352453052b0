// The fixed tables and menus: note names, sample keys, and the menus as a user walks them.
#include "engine/Kits.h"
#include "engine/NoteNames.h"
#include "state/StateTestSupport.h"
#include "support/OfflineEngine.h"

#include "BinaryData.h"

#include <limits>
#include <set>

namespace
{
// One entry of a menu's top level, kept for comparing; orange is true only when the entry's colour
// is juce::Colours::orange.
struct Item
{
    int id;
    juce::String text;
    bool orange;
    const juce::PopupMenu* subMenu;
};

// Walks only the given menu's own entries, because the iterator is built without recursive search.
// Submenus come back as pointers for the caller to descend. Each entry must be enabled, unticked
// and neither a separator nor a section header, so every menu tested here holds plain picks only.
std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        EXPECT_TRUE (item.isEnabled);
        EXPECT_FALSE (item.isTicked || item.isSeparator || item.isSectionHeader);
        // The submenu pointer is borrowed from the menu, so it stays usable only while the engine
        // that owns the menu lives.
        items.push_back ({ item.itemID, item.text, item.colour == juce::Colours::orange, item.subMenu.get() });
    }

    return items;
}
} // namespace

// The octave number steps up at A rather than at C: 44 is G#1 but 45 is A2, and 48 is C2. Any note
// outside 36 to 83 is written as its plain decimal, even at the int limits.
TEST (NoteNames, NameNotes36To83WithTheOctaveSteppingUpAtAAndNumberEverythingElse)
{
    constexpr int intMax = std::numeric_limits<int>::max(), intMin = std::numeric_limits<int>::min();
    const struct { int note; const char* name; } cases[] {
        { 36, "C1" }, { 37, "C#1" }, { 44, "G#1" }, { 45, "A2" }, { 47, "B2" }, { 48, "C2" }, { 57, "A3" },
        { 69, "A4" }, { 72, "C4" }, { 81, "A5" }, { 83, "B5" },
        { 35, "35" }, { 84, "84" }, { 0, "0" }, { 127, "127" }, { -1, "-1" },
        { intMax, "2147483647" }, { intMin, "-2147483648" },
    };

    for (auto c : cases)
        EXPECT_EQ (zazuro::noteName (c.note), c.name) << c.note;

    // The engine's 48 cached names must match the function, slot k holding note 36 + k, so slot 47
    // is note 83.
    MultiOutSynth engine;
    for (int k = 0; k < 48; ++k)
        EXPECT_EQ (engine.noteNames[(size_t) k], zazuro::noteName (36 + k));
}

// Keys are matched exactly, with no case folding and no trimming. A miss gives null data and size
// 0.
TEST (SampleNames, KeysFindTheirEmbeddedRecordingsExactlyAndNothingElse)
{
    const struct { const char* key; const char* data; int size; } cases[] {
        { "Surdo", Images::surdo1_wav, Images::surdo1_wavSize },   { "Bdrum", Images::bdrum_wav, Images::bdrum_wavSize },
        { "Tamb", Images::tamborim_wav, Images::tamborim_wavSize }, { "Pand1", Images::pandeiro1_wav, Images::pandeiro1_wavSize },
        { "Pand2", Images::pandeiro2_wav, Images::pandeiro2_wavSize }, { "Shaker", Images::shaker_wav, Images::shaker_wavSize },
        { "Cuica1", Images::cuica1_wav, Images::cuica1_wavSize }, { "Cuica2", Images::cuica2_wav, Images::cuica2_wavSize },
        { "Crash", Images::crash_wav, Images::crash_wavSize },     { "HiHat", Images::hh_wav, Images::hh_wavSize },
        { "Agogo1", Images::agogo1_wav, Images::agogo1_wavSize }, { "Agogo2", Images::agogo2_wav, Images::agogo2_wavSize },
        { "surdo", nullptr, 0 }, { "", nullptr, 0 }, { "Surdo ", nullptr, 0 }, { "Tamborim", nullptr, 0 }, { "hh", nullptr, 0 },
    };

    for (auto c : cases)
    {
        const auto found = zazuro::findSample (c.key);
        EXPECT_EQ (found.data, c.data) << c.key;
        EXPECT_EQ (found.size, c.size) << c.key;
    }
}

TEST (Menus, SampleMenuHasSixGroupsWithShellsBeforeWoodThenLoadCustom)
{
    MultiOutSynth engine;
    const auto top = itemsOf (engine.sampleMenu);
    // Six group submenus, then Load Custom as the seventh entry.
    ASSERT_EQ (top.size(), 7u);

    // Only each group's count and its first and last entries are checked. The ids are not
    // consecutive within a group, so they are compared as given.
    const struct { const char* title; size_t count; int firstId; const char* firstText; int lastId; const char* lastText; } groups[] {
        { "Bass Drums", 7, 11, "BDrum", 17, "Zabumba2" },  { "Snares", 6, 21, "Snare", 25, "SDSamba" },
        { "Hats", 10, 31, "HiHat", 372, "Cymbal2" },       { "Shells", 17, 51, "Tamborim", 517, "Atabaq2" },
        { "Wood", 9, 41, "Clave", 491, "Cajon2" },         { "Extensions", 27, 71, "Shaker", 788, "Panloop2" },
    };

    std::set<int> ids;

    // Only the six groups are walked here; Load Custom at index 6 is checked after the loop.
    for (size_t g = 0; g < 6; ++g)
    {
        SCOPED_TRACE (groups[g].title);
        EXPECT_EQ (top[g].text, groups[g].title);
        EXPECT_FALSE (top[g].orange);
        ASSERT_NE (top[g].subMenu, nullptr);

        const auto items = itemsOf (*top[g].subMenu);
        ASSERT_EQ (items.size(), groups[g].count);
        EXPECT_EQ (items.front().id, groups[g].firstId);
        EXPECT_EQ (items.front().text, groups[g].firstText);
        EXPECT_EQ (items.back().id, groups[g].lastId);
        EXPECT_EQ (items.back().text, groups[g].lastText);

        for (const auto& item : items)
        {
            EXPECT_FALSE (item.orange);
            EXPECT_EQ (item.subMenu, nullptr);
            ids.insert (item.id);
        }
    }

    EXPECT_EQ (top[6].id, 81);
    EXPECT_EQ (top[6].text, "Load Custom");
    EXPECT_TRUE (top[6].orange);
    ids.insert (top[6].id);
    // The groups hold 7 + 6 + 10 + 17 + 9 + 27 = 76 picks, and Load Custom adds one. A set of 77
    // therefore means no two entries share an id.
    EXPECT_EQ (ids.size(), 77u);   // every pick is identified by its id alone

    // The group menus themselves hold the same items as the copies the sample menu shows.
    EXPECT_EQ (itemsOf (engine.shellsMenu).size(), 17u);
    // These counts equal the Shells and Wood rows above, 17 and 9.
    EXPECT_EQ (itemsOf (engine.woodMenu).size(), 9u);
}

TEST (Menus, NoteMenuOffersDefaultThenTheFortyEightNoteNames)
{
    MultiOutSynth engine;
    const auto items = itemsOf (engine.noteMenu);
    // 49 entries: Default plus the 48 note names.
    ASSERT_EQ (items.size(), 49u);

    EXPECT_EQ (items[0].id, 1);
    EXPECT_EQ (items[0].text, "Default");
    EXPECT_TRUE (items[0].orange);

    const struct { int id; const char* text; } cases[] { { 2, "C1" }, { 10, "G#1" }, { 11, "A2" }, { 14, "C2" }, { 49, "B5" } };
    for (auto c : cases)
    {
        // Id n sits at index n - 1 and names note n + 34. For example, id 2 is note 36 (C1), and
        // id 14 is note 48 (C2).
        EXPECT_EQ (items[(size_t) c.id - 1].id, c.id);
        EXPECT_EQ (items[(size_t) c.id - 1].text, c.text);
    }

    // Every entry after Default is plain and numbered in order, so no id is skipped or repeated.
    for (size_t i = 1; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i].id, (int) i + 1);
        EXPECT_FALSE (items[i].orange);
    }
}

TEST (Menus, FactoryKitMenuListsSeventeenKitsAndTheUserKitMenuStartsEmpty)
{
    // Kits stored by an earlier run are listed only once the user-kit menu is asked for.
    zazuro::test::writeSettings (zazuro::test::storedKits (3));
    // The three stored kits are written before the engine is built, yet the user-kit menu below is
    // still empty.
    MultiOutSynth engine;
    const auto items = itemsOf (engine.factoryKitMenu);
    ASSERT_EQ (items.size(), 17u);

    const char* texts[] { "SlowSamba", "Samba", "SambaPA", "SambaReggae", "Batucada", "SambaDeRoda", "PartidoAlto",
                          "Muzenza", "BossaNova", "Afro", "Afro2", "Ixexa", "Rumba", "Bolero", "Guaguanco", "Salsa", "Capoeira" };

    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i].id, (int) i + 1);
        EXPECT_EQ (items[i].text, texts[i]);
        EXPECT_FALSE (items[i].orange);
    }

    EXPECT_EQ (engine.userKitMenu.getNumItems(), 0);
    // Clears the stored kits so later tests start without them.
    zazuro::test::forgetSettings();
}
