// The settings file's kits, read with pugixml rather than the framework. It takes only a file
// whose every byte it can account for: where the product could honestly read a file another
// way (entities the framework reads case-blind, character references outside Unicode,
// malformed UTF-8, text around or between elements that a reader drops), or could not write it
// back as it was, this reader declines the file, and the fuzz target then asks that its bytes
// be kept rather than its kits.
//
// It shares no reading code with the product, only the limits the product reads a kit file
// within, from where the product states them.
#include "KitReader.h"

#include "common/XmlText.h"
#include "engine/SettingsFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string_view>

namespace kitreader
{
namespace
{
/** A value as stored: its text (what the product parses a note from) and its form for
    comparison. */
struct Value
{
    std::string raw;
    std::string form;

    /** At least as many bytes as the product reads the value as: the text of "val", or the
        value's element written out again on one line. */
    size_t bytesBound = 0;

    /** Near or past a limit of the product's reader (see oversizedValue). */
    bool oversized = false;
};

using Values = std::map<std::string, Value>;

// pugixml's defaults turn line ends and attribute white space into spaces; the framework
// keeps them, so only references are decoded. CDATA is kept as the text it is.
constexpr unsigned parseFlags = pugi::parse_minimal | pugi::parse_escapes | pugi::parse_cdata;

// The file itself is parsed with every kind of node kept, so that one a reader drops in
// silence is seen: comments, instructions, declarations, document types.
constexpr unsigned fileParseFlags = parseFlags | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration
                                  | pugi::parse_doctype;

// Far deeper than the product ever reads or writes; the canonical form recurses once per
// level, and a file nested deeper is declined.
constexpr int maxDepth = 512;

// The limits the product reads a kit file within: beyond them (and, where this reader can only
// estimate what the product counts, near them) it may set the file aside whole rather than
// read it (see Contents::oversized). Nesting counts the PROPERTIES element as level 1; the
// product writes values nested as deep as its limit allows, so a level short of it counts as
// near.
namespace limits = zazuro::settingsLimits;
constexpr int deepestRead = zazuro::maxElementDepth - 1;

// Names the product's parser reads besides those this reader counts (the XML declaration's).
constexpr size_t uncountedNames = 16;

/** Whether an XML 1.0 document can hold the character: a reference to any other, or its
    bytes, make a file no XML reader accepts. */
bool isXmlChar (std::uint64_t c)
{
    return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c < 0xd800) || (c >= 0xe000 && c < 0xfffe)
        || (c >= 0x10000 && c <= 0x10ffff);
}

/** UTF-8 in its shortest forms, of characters XML allows. */
bool isValidUtf8 (std::string_view s)
{
    for (size_t i = 0; i < s.size();)
    {
        const auto b = (unsigned char) s[i];

        if (b == 0)
            return false;

        if (b < 0x80)
        {
            ++i;
            continue;
        }

        const int extra = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : b >= 0xc0 ? 1 : -1;

        if (extra < 0 || b > 0xf4 || i + (size_t) extra >= s.size())
            return false;

        std::uint32_t c = b & (0x3f >> extra);

        for (int n = 1; n <= extra; ++n)
        {
            const auto next = (unsigned char) s[i + (size_t) n];

            if ((next & 0xc0) != 0x80)
                return false;

            c = c << 6 | (next & 0x3f);
        }

        static constexpr std::uint32_t smallest[] = { 0, 0x80, 0x800, 0x10000 };

        if (c < smallest[extra] || ! isXmlChar (c))
            return false;

        i += (size_t) extra + 1;
    }

    return true;
}

bool startsWith (std::string_view s, size_t at, std::string_view prefix)
{
    return s.substr (at, prefix.size()) == prefix;
}

/** Whether every '&' outside comments, CDATA and processing instructions starts one of XML's
    five entities or a character reference to a character XML allows (no control character
    but tab and line ends, no surrogate, U+FFFE, U+FFFF or anything past U+10FFFF), in the
    lengths the framework's parser takes (12 decimal or 8 hex digits at most). */
bool referencesAreWellFormed (std::string_view s)
{
    static constexpr std::pair<std::string_view, std::string_view> skipped[] = {
        { "<!--", "-->" }, { "<![CDATA[", "]]>" }, { "<?", "?>" }
    };

    // Unclosed, such a section is no such thing (it is in an attribute value, say), and
    // pugixml judges the rest. Once a closing string is missing, it is missing further on too.
    bool unclosed[std::size (skipped)] {};

    for (size_t i = 0; i < s.size(); ++i)
    {
        for (size_t n = 0; n < std::size (skipped); ++n)
        {
            const auto& [open, close] = skipped[n];

            if (! unclosed[n] && startsWith (s, i, open))
            {
                const auto end = s.find (close, i + open.size());
                unclosed[n] = end == std::string_view::npos;
                i = unclosed[n] ? i : end + close.size();
            }
        }

        if (i >= s.size() || s[i] != '&')
            continue;

        const auto semicolon = s.find (';', i);

        if (semicolon == std::string_view::npos)
            return false;

        const auto entity = s.substr (i + 1, semicolon - i - 1);

        // "&;" names nothing (and has no digits to look past a '#' for).
        if (entity.empty())
            return false;

        if (entity == "amp" || entity == "lt" || entity == "gt" || entity == "quot" || entity == "apos")
            continue;

        const bool hex = startsWith (entity, 0, "#x");
        const auto digits = entity.substr (hex ? 2 : 1);

        if (entity[0] != '#' || digits.empty() || digits.size() > (hex ? 8u : 12u))
            return false;

        std::uint64_t c = 0;

        for (const char d : digits)
        {
            const int v = d >= '0' && d <= '9' ? d - '0'
                        : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                        : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10 : -1;

            if (v < 0)
                return false;

            c = c * (hex ? 16 : 10) + (std::uint64_t) v;
        }

        if (! isXmlChar (c))
            return false;
    }

    return true;
}

bool isSpace (char c) { return c == ' ' || (c >= 9 && c <= 13); }

void appendField (std::string& out, std::string_view field)
{
    out += std::to_string (field.size()) + ":";
    out += field;
}

bool appendElement (std::string& out, pugi::xml_node element, int depth);

/** Element and text children in order: adjacent text and CDATA joined, line ends made '\n'
    (the framework's reader does that to text), trimmed, white space alone dropped. */
bool appendChildren (std::string& out, pugi::xml_node parent, int depth)
{
    std::string text;

    const auto flushText = [&]
    {
        size_t begin = 0, end = text.size();

        while (begin < end && isSpace (text[begin])) ++begin;
        while (end > begin && isSpace (text[end - 1])) --end;

        if (end > begin)
        {
            out += "T";
            appendField (out, std::string_view (text).substr (begin, end - begin));
        }

        text.clear();
    };

    for (auto child : parent.children())
    {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
        {
            for (const char* p = child.value(); *p != 0; ++p)
                if (*p != '\r' || p[1] != '\n')
                    text += *p == '\r' ? '\n' : *p;
        }
        else if (child.type() == pugi::node_element)
        {
            flushText();

            if (! appendElement (out, child, depth + 1))
                return false;
        }
    }

    flushText();
    return true;
}

/** Tag, attributes in order, then children. */
bool appendElement (std::string& out, pugi::xml_node element, int depth)
{
    if (depth > maxDepth)
        return false;

    out += "E";
    appendField (out, element.name());

    for (auto attribute : element.attributes())
    {
        out += "A";
        appendField (out, attribute.name());
        appendField (out, attribute.value());
    }

    out += "(";

    if (! appendChildren (out, element, depth))
        return false;

    out += ")";
    return true;
}

/** The form of a value held as text. Text that parses as XML with an element in it is
    written by the framework as elements, and compares by its nodes. */
std::string formOfText (const std::string& text)
{
    if (text.find ('<') != std::string::npos && referencesAreWellFormed (text))
    {
        pugi::xml_document document;
        std::string nodes = "X";

        if (document.load_buffer (text.data(), text.size(), parseFlags | pugi::parse_fragment, pugi::encoding_utf8)
            && document.find_child ([] (pugi::xml_node n) { return n.type() == pugi::node_element; })
            && appendChildren (nodes, document, 0))
            return nodes;
    }

    return "S" + text;
}

Value textValue (std::string text)
{
    Value v;
    v.form = formOfText (text);
    v.raw = std::move (text);
    return v;
}

bool isXmlSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/** The text after the white space and the XML declaration in front of the outer element;
    nothing when a declaration is never closed. */
std::optional<std::string_view> afterDeclaration (std::string_view s)
{
    size_t i = 0;

    while (i < s.size() && isXmlSpace (s[i]))
        ++i;

    if (startsWith (s, i, "<?xml") && i + 5 < s.size() && isXmlSpace (s[i + 5]))
    {
        const auto end = s.find ("?>", i);

        if (end == std::string_view::npos)
            return {};

        i = end + 2;
    }

    return s.substr (i);
}

/** What the product's XML parser spends on a text beyond its length, estimated from above (see
    zazuro::ParseBudget): names of elements and attributes, and the bytes it copies as it
    builds attribute values, a value's length for each entity and each run of text in it. */
struct ParseCost
{
    size_t names = 0;
    std::uint64_t copied = 0;

    bool nearTheBudget() const { return names + uncountedNames > limits::maxNames || copied > limits::maxCopiedBytes; }
};

/** Whether the text after the declaration is markup pugixml can be trusted with: no comment,
    CDATA section, instruction or document type (which only a file not written by the product
    holds), no '<' inside an attribute value (pugixml takes one, XML does not), and no control
    character but tab and line ends. Counts what the product's parser would spend on it: every
    tag, closing ones too, and every '=' in a tag as a name, and for each attribute value its
    raw length once more than twice the '&' in it. */
bool onlyTagsAndText (std::string_view s, ParseCost& cost)
{
    bool inTag = false;
    char quote = 0;
    std::uint64_t valueLength = 0, valueEntities = 0;

    for (size_t i = 0; i < s.size(); ++i)
    {
        const auto c = s[i];

        if ((unsigned char) c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return false;

        if (quote != 0)
        {
            if (c == '<')
                return false;

            if (c == quote)
            {
                cost.copied += valueLength * (2 * valueEntities + 1);
                valueLength = valueEntities = 0;
                quote = 0;
            }
            else
            {
                ++valueLength;
                valueEntities += c == '&' ? 1 : 0;
            }
        }
        else if (inTag)
        {
            if (c == '<')
                return false;

            cost.names += c == '=' ? 1 : 0;
            quote = c == '"' || c == '\'' ? c : 0;
            inTag = c != '>';
        }
        else if (c == '<')
        {
            if (i + 1 < s.size() && (s[i + 1] == '!' || s[i + 1] == '?'))
                return false;

            ++cost.names;
            inTag = true;
        }
    }

    return true;
}

/** What the product reads of a value's element, measured as far as this reader can tell. */
struct ElementShape
{
    size_t bytesBound = 0;          // bytes of the element written out on one line, at most
    int depth = 0;                  // the deepest level, the PROPERTIES element being level 1
    bool elementAfterText = false;  // the framework's one-line writer cannot write all such
};

/** Whether an element of a value holds only elements and text, each attribute once, no
    deeper than maxDepth; adds what it finds to `shape`. Written out, a character takes at most
    6 bytes ("&quot;", or a reference "&#...;" for a character of two or more bytes), an
    element its name twice and 5 bytes, an attribute its name and 4. */
bool onlyElementsAndText (pugi::xml_node element, int depth, ElementShape& shape)
{
    constexpr size_t mostBytesPerByte = 6;

    if (depth > maxDepth)
        return false;

    shape.depth = std::max (shape.depth, depth);
    shape.bytesBound += 2 * std::strlen (element.name()) + 5;
    std::set<std::string_view> names;

    for (auto a : element.attributes())
    {
        if (! names.insert (a.name()).second)
            return false;

        shape.bytesBound += std::strlen (a.name()) + 4 + mostBytesPerByte * std::strlen (a.value());
    }

    bool afterText = false;

    for (auto child : element.children())
    {
        if (child.type() == pugi::node_pcdata)
        {
            shape.bytesBound += mostBytesPerByte * std::strlen (child.value());
            afterText = true;
        }
        else if (child.type() == pugi::node_element && onlyElementsAndText (child, depth + 1, shape))
        {
            shape.elementAfterText = shape.elementAfterText || afterText;
        }
        else
        {
            return false;
        }
    }

    return true;
}

/** Whether the product may set a file holding this entry aside rather than read it: a key or
    value longer than it reads, nesting at its limit, or an element after text in a value,
    which it judges by the framework's one-line writer and this reader does not. */
bool oversizedEntry (const std::string& key, const Value& value)
{
    return key.size() > limits::maxKeyBytes || value.bytesBound > limits::maxValueBytes || value.oversized;
}

/** A VALUE element's name and value, or nothing when it holds anything more: an attribute
    other than "name" and "val" or one given twice, text, or a child element beside a "val"
    (the framework reads the element and drops the "val"). */
std::optional<std::pair<std::string, Value>> readEntry (pugi::xml_node e)
{
    if (e.type() != pugi::node_element || std::strcmp (e.name(), "VALUE") != 0)
        return {};

    std::optional<std::string> name, val;

    for (auto a : e.attributes())
    {
        const bool isName = std::strcmp (a.name(), "name") == 0;

        if (! isName && std::strcmp (a.name(), "val") != 0)
            return {};

        auto& slot = isName ? name : val;

        if (slot.has_value())
            return {};

        slot = a.value();
    }

    if (! name.has_value() || name->empty())
        return {};

    const auto child = e.first_child();

    if (! child)
    {
        auto v = textValue (val.value_or (""));
        v.bytesBound = v.raw.size();
        return std::pair (*name, std::move (v));
    }

    // PROPERTIES, VALUE, then the value's element at level 3.
    ElementShape shape;

    if (val.has_value() || child.next_sibling() || child.type() != pugi::node_element || ! onlyElementsAndText (child, 3, shape))
        return {};

    Value v;
    v.raw = "<";
    v.form = "X";
    v.bytesBound = shape.bytesBound;
    v.oversized = shape.depth >= deepestRead || shape.elementAfterText;

    if (! appendElement (v.form, child, 0))
        return {};

    return std::pair (*name, std::move (v));
}

/** See readWholeFile. */
std::optional<std::pair<Values, bool>> readWholeXml (std::string_view text)
{
    if (! isValidUtf8 (text) || ! referencesAreWellFormed (text))
        return {};

    const auto rest = afterDeclaration (text);
    ParseCost cost;

    if (! rest.has_value() || ! onlyTagsAndText (*rest, cost))
        return {};

    // pugixml drops text outside the outer element, and reads past a second one. Inside an
    // element of its own, such text is a node, a second root a second child, and a closing
    // tag with no element open a mismatch.
    const auto wrapped = "<file>" + std::string (*rest) + "</file>";
    pugi::xml_document document;

    if (! document.load_buffer (wrapped.data(), wrapped.size(), fileParseFlags, pugi::encoding_utf8))
        return {};

    const auto file = document.first_child();

    if (file.next_sibling() || std::strcmp (file.name(), "file") != 0)
        return {};

    const auto root = file.first_child();

    if (root.next_sibling() || root.type() != pugi::node_element || std::strcmp (root.name(), "PROPERTIES") != 0
        || root.first_attribute())
        return {};

    Values values;
    bool oversized = text.size() > limits::maxFileBytes || cost.nearTheBudget();

    for (auto e : root.children())
    {
        auto entry = readEntry (e);

        if (! entry.has_value())
            return {};

        oversized = oversized || oversizedEntry (entry->first, entry->second);

        if (! values.insert (std::move (*entry)).second)
            return {};
    }

    oversized = oversized || values.size() > (size_t) limits::maxKeys;
    return std::pair (std::move (values), oversized);
}
} // namespace

std::int32_t parseNote (const std::string& text)
{
    size_t i = 0;

    while (i < text.size() && isSpace (text[i]))
        ++i;

    const bool negative = i < text.size() && text[i] == '-';

    if (negative)
        ++i;

    std::uint32_t value = 0;

    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + (std::uint32_t) (text[i] - '0');

    return (std::int32_t) (negative ? 0u - value : value);
}

bool Kit::operator== (const Kit& other) const
{
    return name == other.name && samples == other.samples && notes == other.notes;
}

std::string formOf (const std::string& text)
{
    return formOfText (text);
}

std::optional<Contents> readWholeFile (const std::uint8_t* data, std::size_t size)
{
    const auto read = readWholeXml (std::string_view (reinterpret_cast<const char*> (data), size));

    if (! read.has_value())
        return {};

    const auto& values = read->first;

    const auto find = [&] (const std::string& key) -> Value
    {
        const auto it = values.find (key);
        return it != values.end() ? it->second : textValue ({});
    };

    Contents contents;
    contents.oversized = read->second;
    contents.count = parseNote (find ("popnum").raw);

    for (int k = 0; k < std::min (contents.count, maxKits); ++k)
    {
        Kit kit;
        kit.name = find ("kitname" + std::to_string (k)).form;

        for (size_t t = 0; t < (size_t) numTracks; ++t)
        {
            kit.samples[t] = find (std::to_string (k) + "tr" + std::to_string (t)).form;
            kit.notes[t] = parseNote (find (std::to_string (k) + "note" + std::to_string (t)).raw);
        }

        contents.kits.push_back (std::move (kit));
    }

    return contents;
}

bool isPrefix (const std::vector<Kit>& before, const std::vector<Kit>& after)
{
    return after.size() >= before.size() && std::equal (before.begin(), before.end(), after.begin());
}

} // namespace kitreader
