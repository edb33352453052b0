#pragma once

#include <juce_core/juce_core.h>

#include <limits>

namespace zazuro
{

/** How deep elements may nest in text handed to JUCE's XML parser. The parser calls itself
    once per level, and so do the tree's writer and destructor: far deeper than any document of
    this product, and shallow enough for a host thread's small stack. */
constexpr int maxElementDepth = 128;

/** What reading a text may cost JUCE's XML parser beyond its length and depth. By default,
    what any text of up to a few megabytes may cost; a reader that knows what its text holds
    can ask for less. */
struct ParseBudget
{
    /** Bytes the parser measures and copies as it builds attribute values: it appends each
        entity and each run of text between them, measuring and often copying the value so
        far, so a value full of entities costs the square of its length. 2^35 of them take
        about half a second. */
    juce::uint64 maxCopied = juce::uint64 (1) << 35;

    /** Names of elements and attributes read: the parser keeps each new name in one sorted
        table, moving every name after it, so a text of many different names costs the square
        of their number. */
    size_t maxNames = std::numeric_limits<size_t>::max();
};

/** True when JUCE's XML parser can read the text without harm.

    The parser overflows its stack on a document type whose entities refer to each other and
    on elements nested many thousands deep, loops forever on a processing instruction inside an
    element followed by text, reads past the end of the text on a character reference cut off
    by it, and on malformed UTF-8 its string functions and its own stepping disagree about
    where the text ends. It takes time in proportion to the square of the length when it
    searches the rest of the text for a ';' after each '&' that starts no entity it knows, or
    repeats a search once per level of nesting (a closing tag with no '>' after it). The
    product never writes any of these, so text that is not valid UTF-8 (a character written in
    more bytes than it needs included), holds a document type, holds a processing instruction
    other than a leading XML declaration, would take the parser past its end, more than
    maxDepth elements deep, through such an '&', through searches much longer than the text, or
    beyond the budget, counts as damaged. Reads the bytes up to the first 0 byte, at most
    maxBytes of them. Time in proportion to the length. Any thread but the audio thread: it may
    copy the text. */
bool parsesSafely (const char* utf8, int maxBytes, int maxDepth = maxElementDepth, const ParseBudget& budget = {});
bool parsesSafely (const juce::String& text, int maxDepth = maxElementDepth, const ParseBudget& budget = {});

/** True when the text parses safely (see parsesSafely, with the default depth and budget) and
    JUCE's XML parser reads it as one whole document: a root element that it reads to the
    element's own end, each start tag up to its '>' or "/>" with every attribute given a quoted
    value, and each closing tag up to its '>', without running out of text. The parser itself
    returns the root of a text cut off inside the root's start tag, or inside its closing tag,
    with no error: as far as it got. Reads the bytes up to the first 0 byte, at most maxBytes
    of them. Any thread but the audio thread. */
bool isWholeDocument (const char* utf8, int maxBytes);

/** Whether an XML 1.0 document can hold the character: tab, line feed, carriage return,
    U+0020 to U+D7FF, U+E000 to U+FFFD and U+10000 to U+10FFFF. JUCE's parser takes any other
    as it stands, from a character reference ("&#1;", "&#xFFFE;", "&#xD800;", "&#x110000;") or
    from the bytes of the text, and its writer writes it back as a reference ("&#1114112;")
    that no XML reader accepts. */
bool isXmlCharacter (juce::juce_wchar c);

/** The text with every character XML cannot hold made U+FFFD. */
juce::String withXmlCharactersOnly (const juce::String& text);

/** Makes every character XML cannot hold in the attribute values and text of the element and
    of everything in it U+FFFD, each attribute in its own place: an element may give one name
    twice, and each value is kept. Returns whether it replaced any. Names need no check: the
    parser reads no reference in a name, and takes no such character into one. */
bool replaceCharactersXmlCannotHold (juce::XmlElement& element);

} // namespace zazuro
