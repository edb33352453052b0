#include "common/XmlText.h"

#include <cstring>
#include <string>
#include <string_view>

namespace zazuro
{
namespace
{
using Text = juce::CharPointer_UTF8;
using juce::juce_wchar;

/** Steps through a document as JUCE's XML reader does, building nothing, to learn what reading
    it would do. Each function follows the reader's function of the same purpose, branch for
    branch, because the depth the reader reaches depends on how it recovers from text that is
    no XML: a start tag it gives up on holds no children, an unknown entity in text is read as
    elements, a closing tag ends an element wherever it appears. */
class ReaderWalk
{
public:
    ReaderWalk (Text text, int deepest) : input (text), maxDepth (deepest) {}

    /** False when reading the document would go deeper than maxDepth, past the end of the
        text, or round the same place forever. Expects no document type. */
    bool isSafe()
    {
        // A leading XML declaration (or any instruction) is skipped with the white space.
        skipWhiteSpace();
        element (0);
        return ! unsafe;
    }

private:
    Text input;
    const int maxDepth;
    bool outOfData = false, unsafe = false;

    /** The reader's own table below 160 (letters, digits, "_-:."), then any letter or digit. */
    static bool isIdentifierChar (juce_wchar c)
    {
        constexpr juce::uint32 legalChars[] { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };

        if ((int) c < 160)
            return (int) c >= 0 && (legalChars[(int) c >> 5] & (1u << ((int) c & 31))) != 0;

        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    static Text endOfToken (Text p)
    {
        while (isIdentifierChar (*p))
            ++p;

        return p;
    }

    juce_wchar nextChar()
    {
        const auto c = input.getAndAdvance();

        if (c == 0)
        {
            outOfData = true;
            --input;
        }

        return c;
    }

    /** Moves past the next `end`, or runs out of data when there is none. */
    bool skipPast (const char* end)
    {
        const auto found = input.indexOf (Text (end));

        if (found < 0)
        {
            outOfData = true;
            return false;
        }

        input += found + (int) std::strlen (end);
        return true;
    }

    /** White space, comments and instructions. */
    void skipWhiteSpace()
    {
        for (;;)
        {
            input.incrementToEndOfWhitespace();

            if (input.isEmpty())
            {
                outOfData = true;
                return;
            }

            if (*input == '<' && input[1] == '!' && input[2] == '-' && input[3] == '-')
            {
                input += 4;

                if (skipPast ("-->"))
                    continue;
            }
            else if (*input == '<' && input[1] == '?')
            {
                input += 2;

                if (skipPast ("?>"))
                    continue;
            }

            return;
        }
    }

    /** An element at `depth` levels down, with its children: false when there is none. */
    bool element (int depth)
    {
        skipWhiteSpace();

        if (outOfData || *input != '<')
            return false;

        ++input;

        if (endOfToken (input) == input)
        {
            skipWhiteSpace();

            if (endOfToken (input) == input)
                return false;
        }

        input = endOfToken (input);

        for (;;)
        {
            skipWhiteSpace();
            const auto c = *input;

            if (c == '/' && input[1] == '>')
            {
                input += 2;
                return true;
            }

            if (c == '>')
            {
                ++input;
                children (depth + 1);
                return true;
            }

            // An attribute; anything else ends the start tag, and the element holds nothing.
            if (! isIdentifierChar (c))
                return true;

            input = endOfToken (input);
            skipWhiteSpace();

            if (nextChar() != '=')
                return true;

            skipWhiteSpace();

            if (*input != '"' && *input != '\'')
                return true;

            quotedString();
        }
    }

    /** The children of an element `depth` levels down, up to its closing tag. */
    void children (int depth)
    {
        if (depth > maxDepth)
        {
            unsafe = true;
            return;
        }

        for (auto previous = Text (nullptr); ! unsafe; )
        {
            // The reader keeps nothing else between rounds: at the same place it goes round forever.
            if (input == previous)
            {
                unsafe = true;
                return;
            }

            previous = input;
            const auto beforeWhiteSpace = input;
            skipWhiteSpace();

            if (outOfData)
                return;

            if (*input == '<')
            {
                if (input[1] == '/')
                {
                    const auto close = input.indexOf ((juce_wchar) '>');

                    if (close >= 0)
                        input += close + 1;

                    return;
                }

                if (input[1] == '!' && juce::CharacterFunctions::compareUpTo (input + 2, Text ("[CDATA["), 7) == 0)
                {
                    input += 9;
                    skipPast ("]]>");
                }
                else if (! element (depth))
                {
                    return;
                }
            }
            else
            {
                input = beforeWhiteSpace;

                if (! characters (depth))
                    return;
            }
        }
    }

    /** Text between elements, up to the next tag: false when the reader ends the element. */
    bool characters (int depth)
    {
        for (;;)
        {
            const auto c = *input;

            if (c == '<')
            {
                if (input[1] != '!' || input[2] != '-' || input[3] != '-')
                    return true;

                input += 4;

                if (! skipPast ("-->"))
                    return false;
            }
            else if (c == 0)
            {
                outOfData = true;
                return false;
            }
            else if (c == '&')
            {
                const auto name = entity();

                // An entity the reader does not know stands for its own name, and a name that
                // starts with a tag is read as elements in this place.
                if (name.startsWithChar ('<') && name.length() > 1)
                {
                    const auto resumeAt = input;
                    const auto resumeOutOfData = outOfData;
                    input = name.getCharPointer();
                    outOfData = false;

                    while (! unsafe && element (depth))
                    {
                    }

                    input = resumeAt;
                    outOfData = resumeOutOfData;
                }

                if (unsafe)
                    return false;
            }
            else
            {
                while (*input != '<' && *input != '&' && *input != 0)
                    ++input;
            }
        }
    }

    /** A quoted attribute value. */
    void quotedString()
    {
        const auto quote = nextChar();

        while (! outOfData && ! unsafe)
        {
            const auto c = nextChar();

            if (c == quote)
                return;

            --input;

            if (c == '&')
            {
                entity();
                continue;
            }

            for (;; ++input)
            {
                if (*input == quote)
                {
                    ++input;
                    return;
                }

                if (*input == '&')
                    break;

                if (*input == 0)
                {
                    outOfData = true;
                    break;
                }
            }
        }
    }

    /** An entity or character reference; gives the name of an entity the reader does not know. */
    juce::String entity()
    {
        ++input;

        for (const char* known : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto length = (int) std::strlen (known);

            if (input.compareIgnoreCaseUpTo (Text (known), length) == 0)
            {
                input += length;
                return {};
            }
        }

        if (*input == '#')
        {
            ++input;

            if (*input == 'x' || *input == 'X')
            {
                ++input;

                for (int digits = 0; *input != ';'; ++input)
                    if (juce::CharacterFunctions::getHexDigitValue (*input) < 0 || ++digits > 8)
                        break;

                // The reader steps over the character that ended the digits, even the end.
                if (*input == 0)
                    unsafe = true;
                else
                    ++input;
            }
            else if (*input >= '0' && *input <= '9')
            {
                for (int digits = 0; *input != ';'; ++input)
                    if (*input == 0)
                        return {};
                    else if (++digits > 12)
                        break;

                ++input;
            }

            return {};
        }

        const auto semicolon = input.indexOf ((juce_wchar) ';');

        if (semicolon < 0)
        {
            outOfData = true;
            return {};
        }

        const juce::String name (input, (size_t) semicolon);
        input += semicolon + 1;
        return name;
    }
};

/** Whether a character is written in more bytes than it needs. JUCE's checks let such forms
    pass, and its reader takes them for the character: "\xc0\xbc" is a "<" that no search of
    the bytes finds. Expects UTF-8 that JUCE's check accepts. */
bool hasOverlongForm (std::string_view text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i)
    {
        const auto lead = (unsigned char) text[i];
        const auto next = (unsigned char) text[i + 1];

        if (lead == 0xc0 || lead == 0xc1 || (lead == 0xe0 && next < 0xa0) || (lead == 0xf0 && next < 0x90))
            return true;
    }

    return false;
}

/** Checks NUL-terminated, valid UTF-8. */
bool walksSafely (const char* utf8, int maxDepth)
{
    return ReaderWalk (Text (utf8), maxDepth).isSafe();
}
} // namespace

bool parsesSafely (const char* utf8, int maxBytes, int maxDepth, ParseScope)
{
    if (utf8 == nullptr)
        return true;

    // Byte by byte: juce::String's own searches stop early at malformed UTF-8.
    const std::string_view text (utf8, strnlen (utf8, (size_t) juce::jmax (0, maxBytes)));

    if (! juce::CharPointer_UTF8::isValidString (text.data(), (int) text.size()) || hasOverlongForm (text)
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

    if (text.find ("<?", from) != std::string_view::npos)
        return false;

    // The walk needs the text's end marked, as the parser's copy of it has.
    if (text.size() < (size_t) maxBytes)
        return walksSafely (utf8, maxDepth);

    return walksSafely (std::string (text).c_str(), maxDepth);
}

bool parsesSafely (const juce::String& text, int maxDepth, ParseScope scope)
{
    const auto* bytes = text.toRawUTF8();
    return parsesSafely (bytes, (int) std::strlen (bytes) + 1, maxDepth, scope);
}

} // namespace zazuro
