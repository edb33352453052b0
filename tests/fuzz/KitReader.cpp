// The settings file's kits, read with pugixml and zlib rather than the framework. Where the
// two readers could honestly disagree (entities the framework reads case-blind, character
// references outside Unicode, malformed UTF-8 or UTF-16) this reader declines the file, so
// that a disagreement it reports is one about a file both can read.
#include "KitReader.h"

#include <pugixml.hpp>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <map>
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
    bool utf8 = true;
};

using Values = std::map<std::string, Value>;

// pugixml's defaults turn line ends and attribute white space into spaces; the framework
// keeps them, so only references are decoded. CDATA is kept as the text it is.
constexpr unsigned parseFlags = pugi::parse_minimal | pugi::parse_escapes | pugi::parse_cdata;

// Deeper than the product ever writes; the canonical form recurses once per level.
constexpr int maxDepth = 512;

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

        if (c < smallest[extra] || c > 0x10ffff || (c >= 0xd800 && c < 0xe000))
            return false;

        i += (size_t) extra + 1;
    }

    return true;
}

void appendUtf8 (std::string& out, std::uint32_t c)
{
    if (c < 0x80)
        out += (char) c;
    else if (c < 0x800)
        out += { (char) (0xc0 | c >> 6), (char) (0x80 | (c & 0x3f)) };
    else if (c < 0x10000)
        out += { (char) (0xe0 | c >> 12), (char) (0x80 | (c >> 6 & 0x3f)), (char) (0x80 | (c & 0x3f)) };
    else
        out += { (char) (0xf0 | c >> 18), (char) (0x80 | (c >> 12 & 0x3f)), (char) (0x80 | (c >> 6 & 0x3f)), (char) (0x80 | (c & 0x3f)) };
}

/** UTF-16 after its byte-order mark as UTF-8; an odd last byte is no character and is
    ignored. Nothing for a 0 unit or an unpaired surrogate. */
std::optional<std::string> utf16ToUtf8 (const std::uint8_t* data, size_t size, bool bigEndian)
{
    const auto unit = [&] (size_t i) -> std::uint32_t
    {
        const auto* p = data + 2 + 2 * i;
        return bigEndian ? (std::uint32_t) (p[0] << 8 | p[1]) : (std::uint32_t) (p[1] << 8 | p[0]);
    };

    const size_t numUnits = (size - 2) / 2;
    std::string out;

    for (size_t i = 0; i < numUnits; ++i)
    {
        auto c = unit (i);

        if (c >= 0xd800 && c < 0xdc00 && i + 1 < numUnits && unit (i + 1) >= 0xdc00 && unit (i + 1) < 0xe000)
            c = 0x10000 + ((c - 0xd800) << 10) + (unit (++i) - 0xdc00);
        else if (c == 0 || (c >= 0xd800 && c < 0xe000))
            return {};

        appendUtf8 (out, c);
    }

    return out;
}

bool startsWith (std::string_view s, size_t at, std::string_view prefix)
{
    return s.substr (at, prefix.size()) == prefix;
}

/** Whether every '&' outside comments, CDATA and processing instructions starts one of XML's
    five entities or a character reference to a Unicode character other than 0, in the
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

        if (entity == "amp" || entity == "lt" || entity == "gt" || entity == "quot" || entity == "apos")
            continue;

        const bool hex = startsWith (entity, 0, "#x");
        const auto digits = entity.substr (hex ? 2 : 1);

        if (entity.empty() || entity[0] != '#' || digits.empty() || digits.size() > (hex ? 8u : 12u))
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

        if (c == 0 || c > 0x10ffff || (c >= 0xd800 && c < 0xe000))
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
    v.utf8 = isValidUtf8 (text);
    v.form = formOfText (text);
    v.raw = std::move (text);
    return v;
}

bool equalsIgnoringAsciiCase (const char* a, const char* b)
{
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (std::tolower ((unsigned char) *a) != std::tolower ((unsigned char) *b))
            return false;

    return *a == *b;
}

/** A PROPERTIES document's VALUE elements (tags matched ignoring case, as the framework
    matches them): the first child element, else the "val" attribute. */
std::optional<Values> readXml (const std::string& utf8)
{
    if (! isValidUtf8 (utf8) || ! referencesAreWellFormed (utf8))
        return {};

    pugi::xml_document document;

    if (! document.load_buffer (utf8.data(), utf8.size(), parseFlags, pugi::encoding_utf8))
        return {};

    const auto root = document.document_element();

    if (! equalsIgnoringAsciiCase (root.name(), "PROPERTIES"))
        return {};

    Values values;

    for (auto e : root.children())
    {
        if (e.type() != pugi::node_element || ! equalsIgnoringAsciiCase (e.name(), "VALUE"))
            continue;

        const std::string name = e.attribute ("name").value();

        if (name.empty())
            continue;

        if (const auto child = e.find_child ([] (pugi::xml_node n) { return n.type() == pugi::node_element; }))
        {
            Value v;
            v.raw = "<";
            v.form = "X";

            if (! appendElement (v.form, child, 0))
                return {};

            values[name] = std::move (v);
        }
        else
        {
            values[name] = textValue (e.attribute ("val").value());
        }
    }

    return values;
}

/** "PROP"'s body: a 32-bit little-endian count, then that many 0-terminated key and value
    strings, as many as the bytes hold. A key or value cut off by the end ends there. */
Values readBinaryBody (std::string_view body)
{
    Values values;
    size_t pos = 0;

    const auto next = [&]
    {
        const auto end = std::min (body.find ('\0', pos), body.size());
        std::string s (body.substr (pos, end - pos));
        pos = std::min (end + 1, body.size());
        return s;
    };

    std::int32_t count = 0;

    if (body.size() >= 4)
    {
        std::uint32_t u = 0;

        for (int i = 3; i >= 0; --i)
            u = u << 8 | (unsigned char) body[(size_t) i];

        count = (std::int32_t) u;
        pos = 4;
    }

    while (--count >= 0 && pos < body.size())
    {
        auto key = next();
        auto value = next();

        if (! key.empty())
            values[key] = textValue (std::move (value));
    }

    return values;
}

/** "CPRP"'s body: a zlib stream, which has to inflate to its end. */
std::optional<std::string> inflateWhole (const std::uint8_t* data, size_t size)
{
    constexpr size_t maxInflated = 64 << 20;
    z_stream stream {};

    if (inflateInit (&stream) != Z_OK)
        return {};

    stream.next_in = const_cast<Bytef*> (data);
    stream.avail_in = (uInt) size;
    std::string out;
    int result = Z_OK;

    while (result == Z_OK && out.size() < maxInflated)
    {
        char buffer[16384];
        stream.next_out = reinterpret_cast<Bytef*> (buffer);
        stream.avail_out = sizeof (buffer);
        result = inflate (&stream, Z_NO_FLUSH);
        out.append (buffer, sizeof (buffer) - stream.avail_out);
    }

    inflateEnd (&stream);

    if (result != Z_STREAM_END)
        return {};

    return out;
}

std::optional<Values> readValues (const std::uint8_t* data, size_t size)
{
    const auto hasPrefix = [&] (std::string_view prefix)
    {
        return size >= prefix.size() && std::memcmp (data, prefix.data(), prefix.size()) == 0;
    };

    if (hasPrefix ("PROP"))
        return readBinaryBody (std::string_view ((const char*) data + 4, size - 4));

    if (hasPrefix ("CPRP"))
    {
        if (const auto body = inflateWhole (data + 4, size - 4))
            return readBinaryBody (*body);

        return {};
    }

    // Each encoding is read as such, rather than as pugixml would guess it from a
    // declaration: the framework never reads a declaration's encoding.
    if (hasPrefix ("\xff\xfe") || hasPrefix ("\xfe\xff"))
    {
        if (const auto text = utf16ToUtf8 (data, size, data[0] == 0xfe))
            return readXml (*text);

        return {};
    }

    const size_t bom = hasPrefix ("\xef\xbb\xbf") ? 3 : 0;
    return readXml (std::string ((const char*) data + bom, size - bom));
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

bool Kit::matches (const Kit& other) const
{
    return ! knowable || ! other.knowable || (name == other.name && samples == other.samples && notes == other.notes);
}

std::optional<std::vector<Kit>> readKits (const std::uint8_t* data, std::size_t size)
{
    const auto values = readValues (data, size);

    if (! values.has_value())
        return {};

    const auto find = [&] (const std::string& key) -> Value
    {
        const auto it = values->find (key);
        return it != values->end() ? it->second : textValue ({});
    };

    std::vector<Kit> kits;
    const auto count = parseNote (find ("popnum").raw);

    for (int k = 0; k < std::min (count, maxKits); ++k)
    {
        Kit kit;
        const auto name = find ("kitname" + std::to_string (k));
        kit.name = name.form;
        kit.knowable = name.utf8;

        for (size_t t = 0; t < (size_t) numTracks; ++t)
        {
            const auto sample = find (std::to_string (k) + "tr" + std::to_string (t));
            const auto note = find (std::to_string (k) + "note" + std::to_string (t));
            kit.samples[t] = sample.form;
            kit.notes[t] = parseNote (note.raw);
            kit.knowable = kit.knowable && sample.utf8 && note.utf8;
        }

        kits.push_back (std::move (kit));
    }

    return kits;
}

bool isPrefix (const std::vector<Kit>& before, const std::vector<Kit>& after)
{
    if (after.size() < before.size())
        return false;

    for (size_t i = 0; i < before.size(); ++i)
        if (! before[i].matches (after[i]))
            return false;

    return true;
}

} // namespace kitreader
