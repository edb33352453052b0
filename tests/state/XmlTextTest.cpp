// The check run on every text before the framework's XML parser sees it: it must follow the
// parser through text that hides tags or shows false ones, so that the depth it finds is the
// depth the parser reaches.
#include "common/XmlText.h"

#include <gtest/gtest.h>

#include <algorithm>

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
    const struct { const char* what; juce::String text; } cases[] {
        { "plain nesting", "<r>" + opened (40) + closed (40) + "</r>" },
        { "empty elements and a gap after '<'", "<r>" + opened (30) + "<b/>< c x = 'v'/>" + closed (30) + "</r>" },
        { "elements inside an unknown entity, which the parser reads as elements",
          "<r><a><a>&<b><b><b/></b></b>;</a></a></r>" },
        { "closing tags swallowed by a decimal character reference",
          "<r>" + opened (2) + "&#1</a></a>;" + opened (30) + closed (32) + "</r>" },
        { "closing tags after a hexadecimal one", "<r>" + opened (20) + "&#x3c;/a>" + closed (20) + "</r>" },
        { "tags inside quoted values", "<r><a x=\"></a></a>\" y='<b><b><b>'>" + opened (30) + closed (31) + "</r>" },
        { "an entity inside a quoted value", "<r><a x=\"&</a></a>;\">" + opened (30) + closed (31) + "</r>" },
        { "tags inside character data and comments",
          "<r><![CDATA[<a><a><a>]]><!-- </r></r> -->" + opened (20) + "<!--<a><a>-->" + closed (20) + "</r>" },
        { "a closing tag with more in it", "<r>" + opened (20) + "</a <b><b>" + closed (20) + "</r>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto xml = juce::parseXML (c.text);
        ASSERT_NE (xml, nullptr);
        const auto depth = depthOf (*xml);

        // The deepest element holds children at its own level, or is empty at one below.
        EXPECT_TRUE (zazuro::parsesSafely (c.text, depth)) << depth;
        EXPECT_FALSE (zazuro::parsesSafely (c.text, depth - 2)) << depth;
    }
}
