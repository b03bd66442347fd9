#include <gtest/gtest.h>

#include <string>
#include <thread>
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

// Every case is read as a short text is, and again with texts of any length read on two threads,
// parted at one place or at several, so that the helper reads from wherever the guesses fall.
class XmlIndexTest : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override {
        if (GetParam() != 0) xml::IndexedDocument::setTwoThreadSize(1, GetParam());
    }
    void TearDown() override { xml::IndexedDocument::setTwoThreadSize(256 * 1024); }
};

TEST_P(XmlIndexTest, ChildrenReadAsInTheWholeTree) {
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

TEST_P(XmlIndexTest, TextThatIsNotXmlFailsAsTheWholeTreeDoes) {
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

TEST_P(XmlIndexTest, TagsThatRepeatTheLastOneOrDifferFromItReadAsInTheWholeTree) {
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

TEST_P(XmlIndexTest, PicksChildrenByNameInOrderAndBuildsThemWhenAsked) {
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

TEST_P(XmlIndexTest, ChildrenAndElementsKeepTheReplyAlive) {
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

TEST_P(XmlIndexTest, AListOfThousandsReadsLikeTheWholeTree) {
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

// Texts read on two threads whatever their length, parted at one place near the middle.
class XmlIndexTwoThreadTest : public ::testing::Test {
protected:
    void SetUp() override { xml::IndexedDocument::setTwoThreadSize(1, 1); }
    void TearDown() override { xml::IndexedDocument::setTwoThreadSize(256 * 1024); }

    // `rows` rows of a list, numbered from `first`.
    static std::string rows(int count, int first = 0) {
        std::string out;
        for (int i = first; i < first + count; ++i)
            out += "<c id=\"" + std::to_string(i) + "\" name='行" + std::to_string(i) + "'/>\n";
        return out;
    }
    // A list with `middle` between two equal runs of rows: the helper's place is guessed in it.
    static std::string around(const std::string& middle) {
        return "<r n=\"1\">\n" + rows(30) + middle + rows(30, 100) + "</r>";
    }
    static xml::IndexedDocument::Reading reading() { return xml::IndexedDocument::lastReadingOnThisThread(); }
};

TEST_F(XmlIndexTwoThreadTest, AGuessInsideAValueCommentCdataOrChildIsLetGoAndReadsTheSame) {
    // Each middle holds, past its own middle, what looks like a row of the list after a '>'.
    const std::string filler(300, 'x');
    const auto fake = [](const char* quote) {
        return std::string(">\n<c id=") + quote + "9" + quote + " name=" + quote + "假" + quote + "/>\n";
    };
    const struct {
        std::string middle;
        size_t children;  // of the whole list
    } cases[] = {
        {"<c id=\"v\" name='" + filler + fake("\"") + "'/>\n", 61},
        {"<c id=\"" + filler + fake("'") + "\" name='v'/>\n", 61},
        {"<!-- " + filler + fake("'") + " -->\n", 60},
        {"<![CDATA[" + filler + fake("'") + "]]>\n", 60},
        {"<c id=\"p\" name='p'><d>" + filler + "</d" + fake("'") + "</c>\n", 61},
    };
    for (const auto& [middle, children] : cases) {
        const std::string text = around(middle);
        expectSameAsTheWholeTree(text);
        EXPECT_EQ(reading(), xml::IndexedDocument::Reading::Discarded) << text;
        EXPECT_EQ(xml::IndexedDocument::parse(text).children().size(), children) << text;
    }
}

TEST_F(XmlIndexTwoThreadTest, ALaterPartReadByTheHelperJoinsTheFirstOneInOrder) {
    using Reading = xml::IndexedDocument::Reading;
    // Names met only in the later part, and a child that only starts like the first one; rows on lines
    // of their own or run together.
    std::string text = "<r>" + rows(40) + "<Ad k=\"1\"/><cc/>" + rows(40, 40) + "<Ad k=\"2\"/><z/></r>";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        expectSameAsTheWholeTree(text);
        const Reading how = reading();
        EXPECT_TRUE(how == Reading::TwoThreads || how == Reading::TakenBack);
        const xml::IndexedDocument reply = xml::IndexedDocument::parse(text);
        ASSERT_EQ(reply.children("Ad").size(), 2u);
        EXPECT_EQ(reply.children("Ad")[1].attribute("k"), "2");
        EXPECT_EQ(reply.children("c").size(), 80u);
        EXPECT_EQ(reply.children("c")[79].attribute("id"), "79");
        EXPECT_EQ(reply.children("z").size(), 1u);
        std::erase(text, '\n');
    }
}

TEST_F(XmlIndexTwoThreadTest, ABrokenLaterPartFailsTheWholeTextEvenWithTheFirstPartBrokenToo) {
    using Reading = xml::IndexedDocument::Reading;
    const std::string good = rows(40);
    // Broken in the later part only: the root's end tag missing or wrong, a row cut short, a stray '<'.
    const std::string later[] = {
        "<r>" + good + rows(40, 40),
        "<r>" + good + rows(40, 40) + "</rr>",
        "<r>" + good + rows(20, 40) + "<c id=\"1/>" + rows(20, 60) + "</r>",
        "<r>" + good + rows(20, 40) + "< " + rows(20, 60) + "</r>",
    };
    for (const std::string& text : later) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(xml::IndexedDocument::parse(text));
        const Reading how = reading();
        EXPECT_TRUE(how == Reading::TwoThreads || how == Reading::TakenBack);
        EXPECT_FALSE(xml::Document::parse(text).root());
    }
    // Broken in the first part, whether or not the later part is too.
    for (const std::string& second : {rows(40, 40), rows(20, 40) + "<c id=\"1/>" + rows(20, 60)}) {
        const std::string text = "<r>" + rows(20) + "<c id=\"1\"</c>" + rows(20, 20) + second + "</r>";
        SCOPED_TRACE(text);
        EXPECT_FALSE(xml::IndexedDocument::parse(text));
        EXPECT_EQ(reading(), Reading::Discarded);
        EXPECT_FALSE(xml::Document::parse(text).root());
    }
    // A later part the quick reading leaves to the tree reader: the text is read whole, as it would be
    // on one thread.
    for (const std::string& odd :
         {std::string("<?pi x?>"), std::string("<!DOCTYPE r>"), std::string(1, '\0')})
        expectSameAsTheWholeTree("<r>" + good + rows(20, 40) + odd + rows(20, 60) + "</r>");
    // Text or an element after the root, which the tree reader takes.
    for (const char* after : {"x", "<r/>"}) {
        expectSameAsTheWholeTree("<r>" + good + rows(40, 40) + "</r>" + after);
        const Reading how = reading();
        EXPECT_TRUE(how == Reading::TwoThreads || how == Reading::TakenBack);
    }
}

TEST_F(XmlIndexTwoThreadTest, TinyTextsAndTextsWithNoPlaceToGuessReadAlone) {
    using Reading = xml::IndexedDocument::Reading;
    for (const std::string text : {"<r/>", "<r></r>", "<r><c/></r>", "<r>text</r>", "<r>\n<c/>\n<c/>\n</r>",
                                   "<r><c/></r", "<r><c><c/><c/></c></r>"}) {
        expectSameAsTheWholeTree(text);
        EXPECT_NE(reading(), Reading::Discarded) << text;
    }
    // No tag of the first child's name past the middle: no place to guess.
    expectSameAsTheWholeTree("<r>" + std::string(500, 't') + "<c/>" + std::string(500, 't') + "</r>");
    EXPECT_EQ(reading(), Reading::OneThread);
}

TEST(XmlIndexManyPlacesTest, PlacesAmongRowsThatHoldRowsInTheirValuesReadAsInTheWholeTree) {
    // Some guesses fall on rows, some inside values, comments or children; the helper's stretches end
    // at either; whichever thread reads a stretch, the answer is the whole tree's.
    xml::IndexedDocument::setTwoThreadSize(1, 8);
    const std::string fake = ">\n<c id='9'/>\n";
    const std::string odd[] = {"<c v=\"" + fake + "\"/>\n", "<!--" + fake + "-->\n",
                               "<c><d" + fake + "</d></c>\n", "<![CDATA[" + fake + "]]>\n"};
    for (int pattern = 1; pattern <= 7; ++pattern) {
        std::string text = "<r>\n";
        for (int i = 0; i < 120; ++i)
            text += i % pattern == 0 ? odd[i % 4] : "<c id=\"" + std::to_string(i) + "\"/>\n";
        text += "</r>";
        for (int round = 0; round < 10; ++round) expectSameAsTheWholeTree(text);
        // Broken near the end, after the places.
        text.insert(text.rfind("</r>"), "<c id=\"1\"></d>");
        for (int round = 0; round < 5; ++round) EXPECT_FALSE(xml::IndexedDocument::parse(text)) << text;
    }
    xml::IndexedDocument::setTwoThreadSize(256 * 1024);
}

TEST(XmlIndexLongTextTest, AHugeListIsReadOnTwoThreadsLikeTheWholeTree) {
    using Reading = xml::IndexedDocument::Reading;
    std::string text = "<?xml version=\"1.0\"?>\n<root TotalCount=\"20000\">\n";
    for (int i = 0; i < 20000; ++i)
        text += "<Book BookId=\"" + std::to_string(i) + "\" BookDescribe=\"" + std::string(i % 61, 'x') +
                "程子曰\"/>\n";
    text += "</root>\n";
    ASSERT_GT(text.size(), 256u * 1024);
    const xml::Element whole = xml::Document::parse(text).root();
    for (int round = 0; round < 3; ++round) {
        const xml::IndexedDocument reply = xml::IndexedDocument::parse(text);
        const Reading how = xml::IndexedDocument::lastReadingOnThisThread();
        EXPECT_TRUE(how == Reading::TwoThreads || how == Reading::TakenBack);
        const xml::IndexedDocument::Children books = reply.children("Book");
        ASSERT_EQ(books.size(), 20000u);
        size_t i = 0;
        for (const xml::Element& book : whole.children("Book")) {
            if (i % 97 == 0 || i > 19990) {
                ASSERT_EQ(describe(books[i]), describe(book)) << i;
            }
            ++i;
        }
    }
    // A broken book near the end fails the whole list.
    text.replace(text.rfind("BookId=\"19999\""), 14, "BookId=\"19999");
    EXPECT_FALSE(xml::IndexedDocument::parse(text));
}

TEST(XmlIndexLongTextTest, TextsParsedOnManyThreadsAtOnceReadAlike) {
    // One helper serves them all: a text offered while it is busy is read on its own thread.
    std::string text = "<root>\n";
    for (int i = 0; i < 12000; ++i)
        text += "<Book BookId=\"" + std::to_string(i) + "\" a=\"yyyyyyyyyyyy\"/>\n";
    text += "</root>";
    std::vector<std::thread> threads;
    std::vector<size_t> counts(4);
    for (size_t t = 0; t < counts.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                const xml::IndexedDocument reply = xml::IndexedDocument::parse(text);
                const xml::IndexedDocument::Children books = reply.children();
                if (books.size() == 12000 && books[11999].attribute("BookId") == "11999") ++counts[t];
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(counts, std::vector<size_t>(counts.size(), 5));
}

// 0: as set for the app; else texts of any length, parted at this many places.
INSTANTIATE_TEST_SUITE_P(ShortAndTwoThreads, XmlIndexTest,
                         ::testing::Values(size_t{0}, size_t{1}, size_t{8}));

}  // namespace
