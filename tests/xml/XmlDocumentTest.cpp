/*
 * Checks how XML replies are read: a text is parsed into a document, and its elements are then
 * asked for children, siblings, attributes and text. Two rules run through the cases. A lookup
 * that finds nothing gives an empty element that can be asked further, and a text that is not one
 * complete document gives no root at all, never a partial tree. The cut-off test holds the indexed
 * reader to the second rule as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xml/XmlDocument.h"
#include "xml/XmlIndex.h"

namespace {

// Holds the awkward forms together: white space before the declaration, an empty attribute,
// chapters with another element between them, text mixed with CDATA, and an element whose whole
// content is one space.
const char* const kReply =
    "\r\n\n  \t<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<root isread=\"1\" empty=\"\">\n"
    "  <BookName>书名 &amp; 作者</BookName>\n"
    "  <Chapter title=\"第一章\" name=\"1\"/>\n"
    "  <Other/>\n"
    "  <Chapter title=\"第二章\" name=\"2\"/>\n"
    "  <Chapter title=\"第三章\" name=\"3\"/>\n"
    "  <ChapterContent><![CDATA[<br>甲]]>乙&#x4E66;<![CDATA[丙]]></ChapterContent>\n"
    "  <Author> </Author>\n"
    "  <Group>\n    <Url>a</Url>\n  </Group>\n"
    "</root>\n";

TEST(XmlDocumentTest, ReadsTheTreeAfterLeadingWhiteSpace) {
    const xml::Element root = xml::Document::parse(kReply).root();
    ASSERT_TRUE(root);
    EXPECT_EQ(root.name(), "root");
    EXPECT_EQ(root.attribute("isread"), "1");
    EXPECT_EQ(root.child("BookName").text(), "书名 & 作者");
    EXPECT_EQ(root.child("Group").child("Url").text(), "a");
    // Without a name, child() gives the first element and passes over the line break and indent
    // before it.
    EXPECT_EQ(root.child().name(), "BookName");
}

TEST(XmlDocumentTest, TextJoinsTextAndCdataButNotLayout) {
    const xml::Element root = xml::Document::parse(kReply).root();
    // Four pieces are joined in order: a CDATA section whose <br> stays plain text, a character, a
    // character reference and a second CDATA section.
    EXPECT_EQ(root.child("ChapterContent").text(), "<br>甲乙书丙");
    // A lone space is kept as the element's text, while the white space around a child element, as
    // in Group, is dropped. The child's own text is not added to its parent's either.
    EXPECT_EQ(root.child("Author").text(), " ");
    EXPECT_EQ(root.child("Group").text(), "");
    EXPECT_EQ(root.child("Other").text(), "");
}

TEST(XmlDocumentTest, SiblingsByNameSkipOtherElements) {
    const xml::Element root = xml::Document::parse(kReply).root();
    const xml::Element first = root.child("Chapter");
    EXPECT_EQ(first.attribute("name"), "1");
    // Without a name, nextSibling() looks for the element's own name, so it steps over Other to
    // the second chapter.
    EXPECT_EQ(first.nextSibling().attribute("name"), "2");
    EXPECT_EQ(first.nextSibling("Other").name(), "Other");
    EXPECT_EQ(first.nextSibling().nextSibling().attribute("title"), "第三章");
    // ChapterContent still follows the third chapter, but names are compared whole, so the chain
    // ends here.
    EXPECT_FALSE(first.nextSibling().nextSibling().nextSibling());

    std::vector<std::string> names;
    for (const xml::Element& c : root.children("Chapter")) names.push_back(c.attribute("name"));
    EXPECT_EQ(names, (std::vector<std::string>{"1", "2", "3"}));

    std::vector<std::string> all;
    for (const xml::Element& c : root.children()) all.push_back(c.name());
    EXPECT_EQ(all, (std::vector<std::string>{"BookName", "Chapter", "Other", "Chapter", "Chapter",
                                             "ChapterContent", "Author", "Group"}));
    EXPECT_TRUE(root.children("Missing").empty());
}

TEST(XmlDocumentTest, AbsentThingsGiveNothing) {
    const xml::Element root = xml::Document::parse(kReply).root();
    EXPECT_EQ(root.attribute("empty"), "");
    EXPECT_TRUE(root.hasAttribute("empty"));
    EXPECT_EQ(root.attribute("missing"), "");
    EXPECT_FALSE(root.hasAttribute("missing"));
    // Services keep "absent" apart from "empty": a reply that left a value out did not send it.
    EXPECT_EQ(root.optionalAttribute("empty"), std::optional<std::string>(""));
    EXPECT_EQ(root.optionalAttribute("missing"), std::nullopt);

    // The empty element answers each query with an empty value, so a chain of lookups needs no
    // check at every step.
    const xml::Element missing = root.child("Missing");
    EXPECT_FALSE(missing);
    EXPECT_FALSE(missing.child("Any"));
    EXPECT_FALSE(missing.nextSibling());
    EXPECT_EQ(missing.name(), "");
    EXPECT_EQ(missing.text(), "");
    EXPECT_EQ(missing.attribute("a"), "");
    EXPECT_FALSE(missing.hasAttribute("a"));
    EXPECT_EQ(missing.optionalAttribute("a"), std::nullopt);
    EXPECT_TRUE(missing.children().empty());
    EXPECT_FALSE(xml::Document().root());
}

TEST(XmlDocumentTest, TextThatIsNotXmlGivesAnEmptyTree) {
    // Some of these begin well: the last holds a complete Chapter, yet its root is never closed,
    // so nothing of it is handed out.
    const char* const cases[] = {
        "",
        "   \n",
        "hello",
        "<?xml version=\"1.0\"?>",
        "<html><body>404 Not Found<br></body></html>",
        "<root><a>unclosed</root>",
        "<root attr=novalue/>",
        "<root>&#xD800;</root",
        "<root><Chapter name=\"1\"/>",
    };
    for (const char* text : cases) EXPECT_FALSE(xml::Document::parse(text).root()) << text;
    // The length is given because the text holds a zero byte: 3 + 1 + 4 = 8. Taken as a plain C
    // string it would end after "<a>".
    EXPECT_FALSE(xml::Document::parse(std::string_view("<a>\0</a>", 8)).root());
}

// A reply cut short is no document, wherever the cut falls before the end of its root: the reader never
// takes the part that came for the whole, which the server-call layer relies on to fail such a reply.
TEST(XmlDocumentTest, ATextCutAnywhereBeforeTheEndOfItsRootIsNoDocument) {
    const std::string reply =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root code=\"100\"><ColBook bookid=\"71\" "
        "bookname=\"山海\"/><Item>甲 &amp; 乙<![CDATA[<b>]]></Item><!-- 注 --><ColBook "
        "bookid=\"72\"/></root>\n";
    // The end is set just behind the last '>', without the final line break, so the longest cut
    // lacks exactly that one character. Cuts go byte by byte and may also split a Chinese
    // character.
    const size_t whole = reply.rfind('>') + 1;
    for (size_t n = 0; n < whole; ++n) {
        const std::string cut = reply.substr(0, n);
        EXPECT_FALSE(xml::Document::parse(cut).root()) << cut;
        EXPECT_FALSE(xml::IndexedDocument::parse(cut)) << cut;
    }
    EXPECT_TRUE(xml::Document::parse(reply.substr(0, whole)).root());
    EXPECT_TRUE(xml::IndexedDocument::parse(reply.substr(0, whole)));
}

TEST(XmlDocumentTest, TextIsReadAsUtf8WhateverTheDeclarationSays) {
    // The bytes are UTF-8 although the declaration names another encoding. Were it followed, the
    // three bytes of the character would come out as three separate ones.
    const auto doc = xml::Document::parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>书</a>");
    EXPECT_EQ(doc.root().text(), "书");
}

TEST(XmlDocumentTest, ElementsKeepTheirDocumentAlive) {
    // Both the source text and the document are gone when the inner block ends, so the element
    // itself must keep alive what it reads from.
    xml::Element kept;
    {
        const std::string text = "<r><b k=\"v\">value</b></r>";
        kept = xml::Document::parse(text).root().child("b");
    }
    EXPECT_EQ(kept.text(), "value");
    EXPECT_EQ(kept.attribute("k"), "v");
}

}  // namespace
