#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xml/XmlDocument.h"
#include "xml/XmlIndex.h"

namespace {

// An element with everything below it, as text: name, attributes, own text, then the children.
std::string describe(const xml::Element& e) {
    if (!e) return "-";
    std::string out = e.name() + "(";
    for (const auto& [name, value] : e.attributes()) out += name + "=" + value + ";";
    out += ")[" + e.text() + "]{";
    for (const xml::Element& c : e.children()) out += describe(c);
    return out + "}";
}

// What the whole tree says of the root's attributes and of each child, next to what the index says.
void expectSameAsTheWholeTree(const std::string& text) {
    SCOPED_TRACE(text);
    const xml::Element whole = xml::Document::parse(text).root();
    const xml::IndexedDocument indexed = xml::IndexedDocument::parse(text);
    ASSERT_EQ(static_cast<bool>(indexed), static_cast<bool>(whole));
    if (!whole) return;
    EXPECT_EQ(indexed.root().name(), whole.name());
    EXPECT_EQ(indexed.root().attributes(), whole.attributes());
    std::vector<std::string> expected, got;
    for (const xml::Element& c : whole.children()) expected.push_back(describe(c));
    const xml::IndexedDocument::Children all = indexed.children();
    for (size_t i = 0; i < all.size(); ++i) got.push_back(describe(all[i]));
    EXPECT_EQ(got, expected);
}

TEST(XmlIndexTest, ChildrenReadAsInTheWholeTree) {
    const std::string cases[] = {
        // A category page as the server sends it.
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root TotalCount=\"300\" pageCount=\"8\">"
        "<Book BookName=\"天火诀\" BookId=\"1\" Groom=\"7\" size=\"36839\" imgurl=\"\" "
        "BookDescribe=\"程子曰：论语之书\"/><Book BookName=\"云域行\" BookId=\"2\"/></root>",
        // Leading white space, single quotes, quotes of the other kind and markup inside values.
        "\r\n\t <?xml version='1.0'?><r a='x\"y' b=\"<&gt;>\"><c d='1' e = \"2\" /></r>\n",
        // Entities and character references, line breaks and tabs in values.
        "<r><c v=\"a &amp; b &lt; &#x4E66;&#26360; &bogus; &\" w=\"1\r\n2\t3\"/></r>",
        // Text, CDATA, nested elements, white space before '>' of end tags.
        "<r>lead<c>a &amp; b<![CDATA[<x>]]>c<d><e/></d >tail</c>mid<c> </c><c>\n  <u>v</u>\n</c ></r>",
        // Comments between and inside children are not elements.
        "<r><!-- one --><c/><!----><c><!-- <x> --></c><!-- - -- --></r>",
        // Many names; names with digits, dots, dashes, colons and Chinese.
        "<r><a.b-c:d_1 x.y=\"1\"/><书 名=\"甲\">乙</书><a.b-c:d_1/></r>",
        // A root closed on itself, a root with only text, an empty root.
        "<root TotalCount=\"0\"/>",
        "<root TotalCount=\"0\">nothing here</root>",
        "<r></r>",
        // Texts read whole instead: a document type, processing instructions, text or elements around
        // the root, a byte-order mark, a declaration in capitals.
        "<!DOCTYPE r><r><c/></r>",
        "<r><?pi x?><c/></r>",
        "<!-- before --><r><c/></r>",
        "<r><c/></r>trailing text",
        "<r><c/></r><second/>",
        "\xEF\xBB\xBF<r><c a=\"1\"/></r>",
        "<?XML version=\"1.0\"?><r><c/></r>",
    };
    for (const std::string& text : cases) expectSameAsTheWholeTree(text);
}

TEST(XmlIndexTest, TextThatIsNotXmlFailsAsTheWholeTreeDoes) {
    const std::string cases[] = {
        "",
        "   \n",
        "hello",
        "<?xml version=\"1.0\"?>",
        "<?xml version=\"1.0\"",
        "<html><body>404 Not Found<br></body></html>",
        "<root><a>unclosed</root>",
        "<root attr=novalue/>",
        "<root>&#xD800;</root",
        "<root><Chapter name=\"1\"/>",
        // Broken children of a well-begun list.
        "<root TotalCount=\"2\"><Book BookName=\"甲\"/><Book BookName=\"乙/></root>",
        "<root><Book BookName=\"甲\"BookId=\"1\"/></root>",
        "<root><Book BookName/></root>",
        "<root><Book BookName=甲/></root>",
        "<root><Book = \"1\"/></root>",
        "<root><Book a=\"1\" / ></root>",
        "<root><Book></Boo></root>",
        "<root><Book></Bookx></root>",
        "<root><Book><Tag></Book></Tag></root>",
        "<root><Book/></root></root>",
        "<root><Book/><</root>",
        "<root><1Book/></root>",
        "<root><Book/><!-- open </root>",
        "<root><Book><![CDATA[ open </Book></root>",
        "<root><!x></root>",
        "<root a=\"1\" a2></root>",
        "<root></root",
        "<root>",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(xml::Document::parse(text).root());
        EXPECT_FALSE(xml::IndexedDocument::parse(text));
        EXPECT_FALSE(xml::IndexedDocument::parse(text).root());
        EXPECT_TRUE(xml::IndexedDocument::parse(text).children().empty());
    }
    // A NUL byte ends the text for the tree reader, whatever follows it.
    for (const std::string& text : {std::string("<a>\0</a>", 8), std::string("<r><c v=\"\0\"/></r>", 16),
                                    std::string("<r/>\0 <", 7), std::string("<r><c/>\0</r>", 12)})
        expectSameAsTheWholeTree(text);
    // Wherever it stands: in a single-quoted value, a comment, a CDATA section, the declaration, a name,
    // and far into a long text or value, where the search goes many bytes at a step.
    const std::string pad(100, 'x');
    for (std::string text : std::vector<std::string>{
             "<r><c v='@'/></r>", "<r><!-- @ --><c/></r>", "<r><c><![CDATA[@]]></c></r>",
             "<?xml version=\"1.0\"@?><r/>", "<r><c@/></r>", "<r><c a@=\"1\"/></r>",
             "<r><c>" + pad + "@" + pad + "</c></r>", "<r><c v=\"" + pad + "@" + pad + "\"/></r>",
             "<r><c v='" + pad + "@" + pad + "'/></r>", "<r><c/>" + pad + "@</r>"}) {
        text[text.find('@')] = '\0';
        expectSameAsTheWholeTree(text);
    }
}

TEST(XmlIndexTest, TagsThatRepeatTheLastOneOrDifferFromItReadAsInTheWholeTree) {
    const std::string longNames = "<c aVeryLongAttributeName_x=\"1\" another-long.name='2'/>";
    // Read by the quick pass (its root stands for its attributes alone), child for child as the
    // whole tree reads them.
    std::vector<std::string> quick = {
        // Values that hold the other quote, are empty, or are long.
        "<r><c a=\"1\" b='2'/><c a=\"x'y\" b='x\"y'/><c a=\"\" b=''/><c a=\"" + std::string(200, 'v') +
            "\" b='" + std::string(70, 'w') + "'/></r>",
        // The same name and attributes, spaced, closed or quoted otherwise.
        "<r><c a=\"1\"/><c a=\"1\" /><c  a=\"1\"/><c a = \"1\"/><c a=\"1\"></c><c a=\"1\"><d/></c><c "
        "a='1'/></r>",
        // Names that begin alike; more attributes, fewer, none.
        "<r><c a=\"1\"/><cd a=\"1\"/><c ab=\"1\"/><c a=\"1\" b=\"2\"/><c/><c/><c a=\"1\"/></r>",
        // A repeated tag inside a child, and names longer than a step of the comparison.
        "<r><c a=\"1\"><c a=\"2\"/></c><c a=\"3\"/></r>",
        "<r>" + longNames + longNames + "<c aVeryLongAttributeName_y=\"1\" another-long.name='2'/></r>",
    };
    // Values of every length up to two blocks of the quotes' marks, so that where a value ends falls
    // at every place of a block; the bytes outside the values as long as one comparison and longer.
    std::string lengths = "<r>";
    for (int n = 0; n <= 130; ++n)
        lengths += "<c a=\"" + std::string(static_cast<size_t>(n), n % 2 ? 'v' : '\xE4') + "\" b=\"x\"/>";
    quick.push_back(lengths + "</r>");
    quick.push_back(
        "<r><c abcdefghijk=\"1\" bcdefghijklm=\"2\"   /><c abcdefghijk=\"3\" bcdefghijklm=\"4\"   "
        "/><c abcdefghijkl=\"5\"/><c abcdefghijkl=\"6\"/><c abcdefghijkl=\"7\"/></r>");
    for (const std::string& text : quick) {
        expectSameAsTheWholeTree(text);
        EXPECT_FALSE(xml::IndexedDocument::parse(text).root().child()) << text;
    }
    std::vector<std::string> cases = {
        // Broken repeats: a value that does not end, a missing space, a stray space, a text cut short
        // in the bytes outside a value or inside one.
        "<r><c a=\"1\"/><c a=\"1/></r>",
        "<r><c a='1'/><c a='1/></r>",
        "<r><c a=\"1\" b=\"2\"/><c a=\"1\"b=\"2\"/></r>",
        "<r><c a=\"1\"/><c a=\"1\"/ ></r>",
        "<r><c a=\"1\"/><c a=\"1\"",
        "<r><c a=\"1\"/><c a=\"1",
        "<r><c a=\"1\"/><c a=\"1\"/",
    };
    // A broken repeat far from the text's end, where the comparisons read whole steps: a value that
    // runs into the next tag, a changed name outside the values.
    const std::string row = "<c a=\"1\" b=\"" + std::string(80, 'x') + "\"/>";
    cases.push_back("<r>" + row + row + "<c a=\"1\" b=\"2/>" + row + row + "</r>");
    cases.push_back("<r>" + row + row + "<c a=\"1\" B=\"2\"/>" + row + row + "</r>");
    // A NUL byte in a repeated tag's value, of either quote, near the text's end and far from it.
    for (const char* quote : {"\"", "'"}) {
        const std::string first =
            std::string("<c a=") + quote + "1" + quote + " b=" + quote + "2" + quote + "/>";
        for (const std::string& broken :
             {std::string("<c a=") + quote + "x@" + quote + " b=" + quote + "2" + quote + "/>",
              // in place of the quote that closes the value
              std::string("<c a=") + quote + "x@ b=" + quote + "2" + quote + "/>",
              std::string("<c a=") + quote + "1" + quote + " b=" + quote + "@" + quote + "/>"}) {
            for (const std::string& after : {std::string(), first + first + first}) {
                std::string text = "<r>" + first + broken + after + "</r>";
                text[text.find('@')] = '\0';
                cases.push_back(text);
            }
        }
    }
    for (const std::string& text : cases) expectSameAsTheWholeTree(text);
}

TEST(XmlIndexTest, PicksChildrenByNameInOrderAndBuildsThemWhenAsked) {
    const xml::IndexedDocument reply = xml::IndexedDocument::parse(
        "<root TotalCount=\"3\"><Book BookId=\"1\"/><Ad href=\"x\"/><Book BookId=\"2\">"
        "<Tag>甲</Tag></Book><Book BookId=\"3\"/></root>");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply.root().name(), "root");
    EXPECT_EQ(reply.root().attribute("TotalCount"), "3");
    // The root stands for its own attributes; its children come through the index.
    EXPECT_FALSE(reply.root().child());

    const xml::IndexedDocument::Children books = reply.children("Book");
    ASSERT_EQ(books.size(), 3u);
    std::vector<std::string> ids;
    for (size_t i = 0; i < books.size(); ++i) ids.push_back(books[i].attribute("BookId"));
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(books[1].child("Tag").text(), "甲");
    EXPECT_FALSE(books[3]);
    EXPECT_EQ(reply.children().size(), 4u);
    EXPECT_EQ(reply.children()[1].name(), "Ad");
    EXPECT_TRUE(reply.children("Missing").empty());

    const xml::IndexedDocument none;
    EXPECT_FALSE(none);
    EXPECT_FALSE(none.root());
    EXPECT_TRUE(none.children().empty());
    EXPECT_FALSE(none.children()[0]);
}

TEST(XmlIndexTest, ChildrenAndElementsKeepTheReplyAlive) {
    xml::IndexedDocument::Children kept;
    xml::Element tag;
    {
        const xml::IndexedDocument reply =
            xml::IndexedDocument::parse("<r><b k=\"v\">value</b><b k=\"w\"><t>x</t></b></r>");
        kept = reply.children("b");
        tag = reply.children()[1].child("t");
    }
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].text(), "value");
    EXPECT_EQ(kept[1].attribute("k"), "w");
    EXPECT_EQ(tag.text(), "x");
}

TEST(XmlIndexTest, AListOfThousandsReadsLikeTheWholeTree) {
    std::string text = "<root TotalCount=\"5000\">";
    for (int i = 0; i < 5000; ++i)
        text += "<Book BookId=\"" + std::to_string(i) + "\" BookDescribe=\"" + std::string(i % 97, 'x') +
                "程子曰\"/>\n";
    text += "</root>";
    const xml::IndexedDocument reply = xml::IndexedDocument::parse(text);
    const xml::Element whole = xml::Document::parse(text).root();
    const xml::IndexedDocument::Children books = reply.children("Book");
    ASSERT_EQ(books.size(), 5000u);
    size_t i = 0;
    for (const xml::Element& book : whole.children("Book")) {
        ASSERT_EQ(describe(books[i]), describe(book)) << i;
        ++i;
    }
    // One broken book anywhere fails the whole list.
    text.replace(text.rfind("BookId=\"4321\""), 13, "BookId=\"4321");
    EXPECT_FALSE(xml::IndexedDocument::parse(text));
    EXPECT_FALSE(xml::Document::parse(text).root());
}

}  // namespace
