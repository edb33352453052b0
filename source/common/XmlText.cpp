#include "common/XmlText.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zazuro
{
namespace
{
/** The parser calls itself once per level of nested elements, and so does the tree it builds
    when it is written out or deleted: far deeper than any document of this product, and
    shallow enough for a host thread's small stack. */
constexpr int maxElementDepth = 128;

/** Whether no element lies deeper than maxElementDepth. Counts as the parser reads: comments,
    character data and instructions hold no elements, quoted attribute values hold no tags, and
    an element ends at "</" or at a start tag closed by "/>". Anything else after "<" starts an
    element, so odd text is counted deeper rather than shallower. */
bool nestsShallowly (std::string_view text)
{
    int depth = 0;

    for (size_t i = text.find ('<'); i != std::string_view::npos; i = text.find ('<', i + 1))
    {
        const auto rest = text.substr (i);
        const auto skipTo = [&] (std::string_view end)
        {
            const auto found = text.find (end, i + 2);
            return found == std::string_view::npos ? text.size() : found + end.size() - 1;
        };

        if (rest.compare (0, 4, "<!--") == 0)
            i = skipTo ("-->");
        else if (rest.compare (0, 9, "<![CDATA[") == 0)
            i = skipTo ("]]>");
        else if (rest.compare (0, 2, "<?") == 0)
            i = skipTo ("?>");
        else if (rest.compare (0, 2, "</") == 0)
            depth = std::max (0, depth - 1);
        else
        {
            if (++depth > maxElementDepth)
                return false;

            // The end of the start tag, outside quotes; "/>" closes the element at once.
            char quote = 0;
            size_t j = i + 1;

            for (; j < text.size() && (quote != 0 || text[j] != '>'); ++j)
                if (quote != 0 ? text[j] == quote : (text[j] == '"' || text[j] == '\''))
                    quote = quote != 0 ? 0 : text[j];

            if (j < text.size() && text[j - 1] == '/')
                --depth;

            i = j;
        }

        if (i >= text.size())
            break;
    }

    return true;
}
} // namespace

bool parsesSafely (const char* utf8, int maxBytes)
{
    if (utf8 == nullptr)
        return true;

    // Byte by byte: juce::String's own searches stop early at malformed UTF-8.
    const std::string_view text (utf8, strnlen (utf8, (size_t) juce::jmax (0, maxBytes)));

    if (! juce::CharPointer_UTF8::isValidString (text.data(), (int) text.size())
        || text.find ("<!DOCTYPE") != std::string_view::npos)
        return false;

    size_t from = 0;

    if (const auto start = text.find_first_not_of (" \t\r\n"); start != std::string_view::npos
                                                                && text.compare (start, 2, "<?") == 0)
    {
        const auto declarationEnd = text.find ("?>", start + 2);

        if (declarationEnd == std::string_view::npos)
            return true;   // no element follows: the parser gives up at once

        from = declarationEnd + 2;
    }

    return text.find ("<?", from) == std::string_view::npos && nestsShallowly (text);
}

bool parsesSafely (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    return parsesSafely (bytes, (int) std::strlen (bytes));
}

} // namespace zazuro
