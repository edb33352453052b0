// The check run on every text before the framework's XML parser sees it: it must follow the
// parser through text that hides tags or shows false ones, so that the depth it finds is the
// depth the parser reaches.
#include "common/XmlText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace
{
/** The deepest level of elements in a tree the parser built, the root being 1. */
int depthOf (const juce::XmlElement& element)
{
    int deepest = 0;

    for (auto* child : element.getChildIterator())
        if (! child->isTextElement())
            deepest = std::max (deepest, depthOf (*child));

    return deepest + 1;
}

juce::String opened (int n) { return juce::String::repeatedString ("<a>", n); }
juce::String closed (int n) { return juce::String::repeatedString ("</a>", n); }
} // namespace

TEST (XmlText, TheDepthCheckFindsTheDepthTheParserReaches)
{
    // The parser goes one level below each element written with a start and an end tag, to
    // read its children, and none below one written "<b/>". So the depth it reaches is that
    // of the deepest element it builds, or one less when that element is written "<b/>".
    const struct { const char* what; juce::String text; bool deepestIsEmpty; } cases[] {
        { "plain nesting", "<r>" + opened (40) + closed (40) + "</r>", false },
        { "empty elements and a gap after '<'", "<r>" + opened (30) + "<b/>< c x = 'v'/>" + closed (30) + "</r>", true },
        { "elements inside an unknown entity, which the parser reads as elements",
          "<r><a><a>&<b><b><b/></b></b>;</a></a></r>", true },
        { "closing tags swallowed by a decimal character reference",
          "<r>" + opened (2) + "&#1</a></a>;" + opened (30) + closed (32) + "</r>", false },
        { "closing tags after a hexadecimal one", "<r>" + opened (20) + "&#x3c;/a>" + closed (20) + "</r>", false },
        { "tags inside quoted values", "<r><a x=\"></a></a>\" y='<b><b><b>'>" + opened (30) + closed (31) + "</r>", false },
        { "an entity inside a quoted value", "<r><a x=\"&</a></a>;\">" + opened (30) + closed (31) + "</r>", false },
        { "tags inside character data and comments",
          "<r><![CDATA[<a><a><a>]]><!-- </r></r> -->" + opened (20) + "<!--<a><a>-->" + closed (20) + "</r>", false },
        { "a closing tag with more in it", "<r>" + opened (20) + "</a <b><b>" + closed (20) + "</r>", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto xml = juce::parseXML (c.text);
        ASSERT_NE (xml, nullptr);
        const auto reached = depthOf (*xml) - (c.deepestIsEmpty ? 1 : 0);

        // Safe exactly at the depth the parser reaches, and not one level short of it.
        EXPECT_TRUE (zazuro::parsesSafely (c.text, reached)) << reached;
        EXPECT_FALSE (zazuro::parsesSafely (c.text, reached - 1)) << reached;
    }
}

TEST (XmlText, AnAmpersandThatStartsNoEntityIsRefusedWhereTheParserReadsIt)
{
    // The parser searches the rest of the text for a ';' after each one, and in text goes on
    // to the next: a megabyte of them takes it minutes.
    const struct { const char* text; bool safe; } cases[] {
        { "Rock & Roll", true },   // no element: the parser stops at the first character
        { "<r>Rock & Roll</r>", false },
        { "<r a=\"Rock & Roll\"/>", false },
        { "<r>Rock &amp; Roll &#38; &AMP; &x; is itself</r>", true },
        { "<r a=\"Rock &amp; Roll &#38;\"/>", true },
        { "<r>&<b>&x</b>;</r>", false },   // the name read as elements ends before the ';'
    };

    for (const auto& c : cases)
        EXPECT_EQ (zazuro::parsesSafely (juce::String (c.text)), c.safe) << c.text;
}

TEST (XmlText, ASearchThatTheParserRepeatsAtEveryLevelIsRefusedWhenDeep)
{
    // Without a '>' after "</a" each enclosing element searches the rest of the text again;
    // so does each level whose own unterminated comment starts where the inner one stopped.
    const auto rest = juce::String::repeatedString ("x", 200 * 1024);

    for (const auto& [what, stop] : { std::pair { "a closing tag without '>'", juce::String ("</a") },
                                      std::pair { "unterminated comments", juce::String ("<!--") } })
        for (const auto depth : { 2, 100 })
        {
            const auto repeats = stop == "</a" ? 1 : depth + 1;
            const auto text = opened (depth) + juce::String::repeatedString (stop, repeats) + rest;
            EXPECT_EQ (zazuro::parsesSafely (text), depth == 2) << what << " at depth " << depth;
        }
}

TEST (XmlText, TextCutInsideACharacterOrAReferenceIsRefused)
{
    // Raw bytes: a juce::String would mend a cut character.
    const std::string header ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n");
    const struct { const char* what; std::string text; } cases[] {
        { "children too deep after the start tag", "<r>" + opened (200).toStdString() },
        { "a cut inside a character after the start tag", header + "<VALUE name=\"caf\xc3" },
        { "a character reference cut off in the start tag", "<r a=\"&#x" },
        { "a cut character in the start tag", "<r a=\"caf\xc3" },
        { "a cut character read as the E of a document type", "<!DOCTYP\xe1\x85" },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (zazuro::parsesSafely (c.text.c_str(), (int) c.text.size())) << c.what;
}

TEST (XmlText, AnAttributeValueFullOfEntitiesIsRefusedWhenLong)
{
    // The parser copies an attribute's value so far for each entity and each run of text
    // between them: a megabyte of such a value takes it a second. Text between elements it
    // collects in a buffer that grows by halves.
    const auto entities = [] (int bytes) { return juce::String::repeatedString ("abcdefgh&amp;", bytes / 13); };
    const struct { const char* what; juce::String text; bool safe; } cases[] {
        { "a value of 256 KB", "<r a=\"" + entities (256 * 1024) + "\"/>", true },
        { "a value of 2 MB", "<r a=\"" + entities (2048 * 1024) + "\"/>", false },
        { "text of 2 MB", "<r>" + entities (2048 * 1024) + "</r>", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (zazuro::parsesSafely (c.text), c.safe) << c.what;
}

TEST (XmlText, AWholeDocumentIsOneTheParserReadsToTheRootsOwnEnd)
{
    // The parser returns the root of most of the texts that are not whole, with no error: as
    // far as it read (the attributes before a cut, or before a value without quotes).
    const struct { const char* text; bool whole; } cases[] {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"1\" b='&amp;'><c d=\"2\"/>x<!-- c --><![CDATA[<]]></r>", true },
        { "\n<!-- before --><r/>\n<!-- after -->", true },
        { "<r a=\"1\"><c/></r", false },         // cut inside the root's closing tag
        { "<r a=\"1\"><c/>", false },            // cut after a child
        { "<r a=\"1\"><c d=\"2\"", false },      // cut inside a child's start tag
        { "<r a=\"1\" b=\"2\"", false },         // cut after an attribute of the root
        { "<r a=\"1\" b=", false },              // cut after an attribute's '='
        { "<r a=\"1\" b=\"2", false },           // cut inside a value
        { "<r a=\"1\" b", false },               // cut after an attribute's name
        { "<r", false },
        { "<r a=1/>", false },                   // a value without quotes ends the start tag
        { "<?xml version=\"1.0\"?>", false },
        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (zazuro::isWholeDocument (c.text, (int) std::strlen (c.text)), c.whole) << c.text;
}
