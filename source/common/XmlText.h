#pragma once

#include <juce_core/juce_core.h>

namespace zazuro
{

/** How deep elements may nest in text handed to JUCE's XML parser. The parser calls itself
    once per level, and so do the tree's writer and destructor: far deeper than any document of
    this product, and shallow enough for a host thread's small stack. */
constexpr int maxElementDepth = 128;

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
    maxDepth elements deep, through such an '&' or through searches much longer than the text,
    counts as damaged. Reads the bytes up to the
    first 0 byte, at most maxBytes of them. Time in proportion to the length. Any thread but the
    audio thread: it may copy the text. */
bool parsesSafely (const char* utf8, int maxBytes, int maxDepth = maxElementDepth);
bool parsesSafely (const juce::String& text, int maxDepth = maxElementDepth);

} // namespace zazuro
