#include "common/XmlText.h"

#include <cstring>
#include <string_view>

namespace zazuro
{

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

    return text.find ("<?", from) == std::string_view::npos;
}

bool parsesSafely (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    return parsesSafely (bytes, (int) std::strlen (bytes));
}

} // namespace zazuro
