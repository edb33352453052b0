#pragma once

// A reader of the user kits in a settings file that shares no code with the product's own:
// pugixml for the XML forms, a few lines here for the binary ones. The fuzz target judges with
// it what a file held, so a file the product misreads cannot count as "nothing lost".

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kitreader
{

constexpr int numTracks = 20;
constexpr int maxKits = 10;

struct Kit
{
    /** Each value in a form that is the same before and after the framework writes it back:
        a value that is XML becomes a canonical form of its nodes. */
    std::string name;
    std::array<std::string, numTracks> samples;
    std::array<std::int32_t, numTracks> notes {};

    /** False when a value of the kit is not valid UTF-8 (only a binary file can hold that):
        the framework converts such bytes in a way of its own, so the kit is not compared. */
    bool knowable = true;

    /** Equal, or either one not knowable. */
    bool matches (const Kit& other) const;
};

/** The kits of slots 0 to "popnum" - 1 (at most ten), or nothing when the file is not one
    this reader can read: malformed XML, an unknown entity or a character reference outside
    Unicode, text that is not valid UTF-8 or UTF-16, a compressed body that does not inflate
    whole. */
std::optional<std::vector<Kit>> readKits (const std::uint8_t* data, std::size_t size);

/** Whether every kit of `before`, in order, is one of the first kits of `after`. */
bool isPrefix (const std::vector<Kit>& before, const std::vector<Kit>& after);

/** The integer a note value stands for, as the product means it: leading white space
    skipped, an optional '-', then decimal digits up to the first other character, wrapping
    around at 32 bits. */
std::int32_t parseNote (const std::string& text);

} // namespace kitreader
