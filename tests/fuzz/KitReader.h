#pragma once

// A reader of the user kits in a settings file that shares no reading code with the product:
// pugixml, and a few checks of its own on what pugixml passes over in silence. The fuzz target
// judges with it what a file held, so that a file the product misreads cannot count as
// "nothing lost".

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
        a value that is XML becomes a canonical form of its nodes (see formOf). */
    std::string name;
    std::array<std::string, numTracks> samples;
    std::array<std::int32_t, numTracks> notes {};

    bool operator== (const Kit& other) const;
    bool operator!= (const Kit& other) const { return ! (*this == other); }
};

/** What a settings file holds. */
struct Contents
{
    std::int32_t count = 0;   // "popnum", as the product reads a number
    std::vector<Kit> kits;    // slots 0 to count - 1, at most ten

    /** A key, a value, a number of entries, a nesting or a parsing cost beyond (or, where this
        reader estimates what the product counts, near) the limits the product reads a kit
        file within: the product may move such a file aside unread rather than read it. */
    bool oversized = false;
};

/** The contents of a file this reader accounts for byte by byte: white space, an optional XML
    declaration, white space, then one well-formed PROPERTIES element (no attributes) holding
    only VALUE elements with distinct, non-empty names, each with its value in a "val"
    attribute or as its single child element (elements and text only), then white space. The
    text must be valid UTF-8 of characters XML allows, with only XML's five entities and
    character references to characters XML allows.

    Nothing for any other file: a binary or UTF-16 file, a byte-order mark, a comment, an
    instruction, a document type or CDATA section, text or a closing tag outside the element,
    a second root, a key given twice, an attribute or a text node the framework would drop
    when it writes the file back, nesting far deeper than the product reads. The product cannot
    write such a file back as it was, so its bytes have to be kept. */
std::optional<Contents> readWholeFile (const std::uint8_t* data, std::size_t size);

/** The form of a value given as text, as it compares once the framework has written it: text
    that parses as XML with an element in it compares by its nodes. */
std::string formOf (const std::string& text);

/** Whether every kit of `before`, in order, is one of the first kits of `after`. */
bool isPrefix (const std::vector<Kit>& before, const std::vector<Kit>& after);

/** The integer a note value stands for, as the product means it: leading white space
    skipped, an optional '-', then decimal digits up to the first other character, wrapping
    around at 32 bits. */
std::int32_t parseNote (const std::string& text);

} // namespace kitreader
