#include "common/XmlText.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace zazuro
{
namespace
{
using Text = juce::CharPointer_UTF8;
using juce::juce_wchar;

/** The strings the reader searches for, each from where it stands to the first match. */
enum Needle
{
    commentEnd,
    instructionEnd,
    characterDataEnd,
    tagEnd,
    semicolon,
    numNeedles
};

constexpr std::string_view needles[numNeedles] { "-->", "?>", "]]>", ">", ";" };

/** How JUCE's XML reader takes a text: with harm; safely, but not as one whole document (no
    root element, or one cut short that it returns all the same); or as one whole document. */
enum class Reading
{
    unsafe,
    partial,
    whole
};

/** NUL-terminated, valid UTF-8 that the walk reads: the document, or the copy of an unknown
    entity's name that the reader reads as elements. Answers the reader's searches from what
    the last search for the same string found: the reader moves forward, so that answer holds
    from any place between the two, and a search that found nothing finds nothing from any
    later place. So no byte is searched twice for the same string, even where the reader
    repeats a search once per level of nesting. */
class Source
{
public:
    explicit Source (std::string_view textBeforeItsEnd)
        : bytes (textBeforeItsEnd), lastSemicolon (bytes.rfind (';'))
    {
        for (auto& search : searches)
            search = { bytes.size() + 1, npos };
    }

    Text at (size_t offset) const { return Text (bytes.data() + offset); }
    std::string_view between (Text from, Text to) const { return bytes.substr (offsetOf (from), offsetOf (to) - offsetOf (from)); }
    Text end() const { return at (bytes.size()); }
    size_t offsetOf (Text p) const { return (size_t) (p.getAddress() - bytes.data()); }

    /** Whether a ';' follows the given place: the reader searches the rest of the text for
        one after each entity it does not know. */
    bool hasSemicolonAfter (Text p) const { return lastSemicolon != npos && lastSemicolon >= offsetOf (p); }

    /** Where the first `needle` at or after `from` starts, or npos. Adds to `scanned` the
        bytes that the reader's own search reads to learn the same. */
    size_t find (Needle needle, size_t from, size_t& scanned)
    {
        auto& last = searches[needle];
        const auto what = needles[needle];

        if (from < last.from || from > last.at)
        {
            // Before the last search's start, only the bytes up to it are new.
            const auto searchedTo = from < last.from ? std::min (last.from + what.size() - 1, bytes.size()) : bytes.size();
            const auto found = bytes.substr (0, searchedTo).find (what, from);
            last = { from, found != npos || searchedTo == bytes.size() ? found : last.at };
        }

        scanned += (last.at == npos ? bytes.size() : last.at + what.size()) - from;
        return last.at;
    }

private:
    static constexpr auto npos = std::string_view::npos;

    /** No match in [from, at), and one at `at` (npos: none up to the end). */
    struct Search
    {
        size_t from, at;
    };

    const std::string_view bytes;
    const size_t lastSemicolon;
    Search searches[numNeedles];
};

/** Steps through a document as JUCE's XML reader does, building nothing, to learn what reading
    it would do. Each function follows the reader's function of the same purpose, branch for
    branch, because the depth the reader reaches depends on how it recovers from text that is
    no XML: a start tag it gives up on holds no children, an unknown entity in text is read as
    elements, a closing tag ends an element wherever it appears. The walk takes time in
    proportion to the text; it adds up what the reader's searches read instead. */
class ReaderWalk
{
public:
    ReaderWalk (std::string_view textBeforeItsEnd, int deepest, const ParseBudget& budgetToKeep)
        : document (textBeforeItsEnd), source (&document), input (document.at (0)), maxDepth (deepest),
          searchBudget (searchBudgetFor (textBeforeItsEnd.size())), budget (budgetToKeep)
    {
    }

    /** Unsafe when reading the document would go deeper than maxDepth, past the end of the
        text, round the same place forever, through a search for each unknown entity, through
        a search repeated once per level of nesting, or through long attribute values full of
        entities, or beyond the budget. Whole when, besides, the reader reads a root element to
        its own end: see Reading. Expects no document type. */
    Reading read()
    {
        // A leading XML declaration (or any instruction) is skipped with the white space.
        skipWhiteSpace();
        const bool rootFound = element (0);

        if (unsafe || scanned > searchBudget)
            return Reading::unsafe;

        return rootFound && ! outOfData && ! endedEarly ? Reading::whole : Reading::partial;
    }

private:
    Source document;
    Source* source;
    Text input;
    const int maxDepth;
    const size_t searchBudget;
    const ParseBudget budget;
    size_t scanned = 0, names = 0;
    juce::uint64 copied = 0;
    bool outOfData = false, unsafe = false;

    /** Some markup ended before its own end: a start tag before its '>', or a closing tag
        with no '>' after it. The reader takes what it read so far, as if the markup were
        whole (or reports an error), and reads on. */
    bool endedEarly = false;

    /** The most bytes the reader's searches may read in a text of the given length. Reading
        text it handles well, the reader searches each byte about once (a comment between
        elements twice, as white space and as text), and a search that finds nothing ends
        the reading at every level but where the reader repeats it once per level: a closing
        tag with no '>' after it, or unterminated comments, one per level. That repeat costs
        the text's length times its depth, up to over a hundred times the length; four times
        it is far from both. The fixed part keeps short texts clear of the limit: the reader
        searches 64 KB in microseconds. */
    static size_t searchBudgetFor (size_t length) { return 4 * length + 64 * 1024; }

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

    /** Moves past the next `needle`: false, not moving, when there is none. */
    bool skipPast (Needle needle)
    {
        const auto found = source->find (needle, source->offsetOf (input), scanned);

        if (found == std::string_view::npos)
            return false;

        input = source->at (found + needles[needle].size());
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

            Needle end;

            if (*input == '<' && input[1] == '!' && input[2] == '-' && input[3] == '-')
            {
                input += 4;
                end = commentEnd;
            }
            else if (*input == '<' && input[1] == '?')
            {
                input += 2;
                end = instructionEnd;
            }
            else
            {
                return;
            }

            if (! skipPast (end))
            {
                outOfData = true;
                return;
            }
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
        countName();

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
                return endEarly();

            input = endOfToken (input);
            countName();
            skipWhiteSpace();

            if (nextChar() != '=')
                return endEarly();

            skipWhiteSpace();

            if (*input != '"' && *input != '\'')
                return endEarly();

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
                    // Without a '>' the reader stays here, and each enclosing element searches again.
                    if (! skipPast (tagEnd))
                        endEarly();

                    return;
                }

                if (input[1] == '!' && juce::CharacterFunctions::compareUpTo (input + 2, Text ("[CDATA["), 7) == 0)
                {
                    input += 9;

                    if (! skipPast (characterDataEnd))
                    {
                        outOfData = true;
                        input = source->end();
                    }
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

                if (! skipPast (commentEnd))
                {
                    outOfData = true;
                    return false;
                }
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
                if (name.size() > 1 && name[0] == '<')
                    elementsOf (std::string (name), depth);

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

    /** The elements the reader reads from an unknown entity's name, as children at `depth`. */
    void elementsOf (const std::string& name, int depth)
    {
        Source expansion (name);
        const auto resumeSource = source;
        const auto resumeAt = input;
        const auto resumeOutOfData = outOfData;
        source = &expansion;
        input = expansion.at (0);
        outOfData = false;

        while (! unsafe && element (depth))
        {
        }

        source = resumeSource;
        input = resumeAt;
        outOfData = resumeOutOfData;
    }

    /** Notes markup that ended before its own end (see endedEarly); the reader keeps the
        element as it stands. */
    bool endEarly()
    {
        endedEarly = true;
        return true;
    }

    /** Counts a name of an element or attribute, which the reader keeps. */
    void countName()
    {
        unsafe = unsafe || ++names > budget.maxNames;
    }

    /** A quoted attribute value. The reader adds each entity and each run of text between
        them to the value, growing it to the new length at once: each addition copies the value
        so far, which this adds to `copied`. */
    void quotedString()
    {
        const auto quote = nextChar();
        juce::uint64 length = 0;
        const auto add = [&] (size_t bytes)
        {
            copied += length;
            length += bytes;
            unsafe = unsafe || copied > budget.maxCopied;   // no need to read on
        };

        while (! outOfData && ! unsafe)
        {
            const auto c = nextChar();

            if (c == quote)
                return;

            --input;

            if (c == '&')
            {
                add (std::max<size_t> (1, entity().size()));
                continue;
            }

            const auto start = input;

            while (*input != quote && *input != '&' && *input != 0)
                ++input;

            if (*input == 0)
            {
                outOfData = true;
                return;
            }

            add (source->between (start, input).size());

            if (*input == quote)
            {
                ++input;
                return;
            }
        }
    }

    /** An entity or character reference; gives the name of an entity the reader does not know.
        Such an entity with no ';' after it is unsafe: the reader searches the rest of the text
        for each one, and in text it goes on to the next. */
    std::string_view entity()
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

        if (! source->hasSemicolonAfter (input))
        {
            unsafe = true;
            return {};
        }

        const auto nameStart = input;
        skipPast (semicolon);
        return source->between (nameStart, input - 1);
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

/** How the reader takes a text: see parsesSafely and isWholeDocument. */
Reading readingOf (const char* utf8, int maxBytes, int maxDepth, const ParseBudget& budget)
{
    if (utf8 == nullptr)
        return Reading::partial;

    // Byte by byte: juce::String's own searches stop early at malformed UTF-8.
    const std::string_view text (utf8, strnlen (utf8, (size_t) juce::jmax (0, maxBytes)));

    if (! juce::CharPointer_UTF8::isValidString (text.data(), (int) text.size()) || hasOverlongForm (text)
        || text.find ("<!DOCTYPE") != std::string_view::npos)
        return Reading::unsafe;

    size_t from = 0;

    if (const auto start = text.find_first_not_of (" \t\r\n"); start != std::string_view::npos
                                                                 && text.compare (start, 2, "<?") == 0)
    {
        const auto declarationEnd = text.find ("?>", start + 2);

        // No element follows: the parser gives up at once.
        if (declarationEnd == std::string_view::npos)
            return Reading::partial;

        from = declarationEnd + 2;
    }

    if (text.find ("<?", from) != std::string_view::npos)
        return Reading::unsafe;

    // The walk needs the text's end marked, as the parser's copy of it has.
    const auto walk = [&] (const char* terminated)
    {
        return ReaderWalk (std::string_view (terminated, text.size()), maxDepth, budget).read();
    };

    if (text.size() < (size_t) maxBytes)
        return walk (utf8);

    return walk (std::string (text).c_str());
}
} // namespace

bool parsesSafely (const char* utf8, int maxBytes, int maxDepth, const ParseBudget& budget)
{
    return readingOf (utf8, maxBytes, maxDepth, budget) != Reading::unsafe;
}

bool isWholeDocument (const char* utf8, int maxBytes)
{
    return readingOf (utf8, maxBytes, maxElementDepth, {}) == Reading::whole;
}

bool isXmlCharacter (juce::juce_wchar c)
{
    const auto u = (juce::uint32) c;
    return u == '\t' || u == '\n' || u == '\r' || (u >= 0x20 && u < 0xd800) || (u >= 0xe000 && u < 0xfffe)
        || (u >= 0x10000 && u <= 0x10ffff);
}

juce::String withXmlCharactersOnly (const juce::String& text)
{
    const auto all = [] (juce::CharPointer_UTF8 p)
    {
        while (! p.isEmpty())
            if (! isXmlCharacter (p.getAndAdvance()))
                return false;

        return true;
    };

    if (all (text.getCharPointer()))
        return text;

    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8() + 16);

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); isXmlCharacter (c))
            result += c;
        else
            result += (juce::juce_wchar) 0xfffd;

    return result;
}

bool replaceCharactersXmlCannotHold (juce::XmlElement& element)
{
    bool replaced = false;

    // The framework sets an attribute by name only, which finds the first of that name. The
    // value an index gives is the attribute's own string, so it is changed where it stands.
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        auto& value = const_cast<juce::String&> (element.getAttributeValue (i));

        if (auto allowed = withXmlCharactersOnly (value); allowed != value)
        {
            value = std::move (allowed);
            replaced = true;
        }
    }

    // A text element's text is such an attribute too.
    for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        replaced = replaceCharactersXmlCannotHold (*child) || replaced;

    return replaced;
}

bool parsesSafely (const juce::String& text, int maxDepth, const ParseBudget& budget)
{
    const auto* bytes = text.toRawUTF8();
    return parsesSafely (bytes, (int) std::strlen (bytes) + 1, maxDepth, budget);
}

} // namespace zazuro
