#pragma once

#include <juce_core/juce_core.h>

namespace zazuro
{

/** True when JUCE's XML parser can read the text without harm.

    The parser overflows its stack on a document type whose entities refer to each other and
    on elements nested many thousands deep, loops forever on a processing instruction inside an
    element followed by text, and on malformed UTF-8 its string functions and its own stepping
    disagree about where the text ends. The product never writes any of these, so text that is
    not valid UTF-8, holds a document type, holds a processing instruction other than a
    leading XML declaration, or nests elements more than 128 deep counts as damaged. The settings file parses every value it saves as XML, so this guards
    values as well as whole documents. Reads the bytes up to the first 0 byte, at most
    maxBytes of them. Any thread. */
bool parsesSafely (const char* utf8, int maxBytes);
bool parsesSafely (const juce::String& text);

} // namespace zazuro
