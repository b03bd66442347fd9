// The cover page's catalogue reply on small replies: what a page gives, and the totals that make a reply
// a bad one, which keeps the page before it.
#include <gtest/gtest.h>

#include "book/DirectoryService.h"

namespace {

// Feeds small replies to parseXML and checks what the service holds afterwards. A reply that is
// taken replaces the id, the total and the entries together, while a refused one leaves them all
// as they were and only turns replyRead() false. Several replies therefore go through one service
// in turn, and their order matters. This helper reduces the entries to their titles so that a
// whole list can be compared at once.
std::vector<std::string> titles(const DirectoryService& service) {
    std::vector<std::string> out;
    for (const auto& item : service.directoryList) out.push_back(item->bookChapter());
    return out;
}

TEST(DirectoryServiceTest, ReadsTheRootAndItsBooksAndATotalThatIsNotANumberCountsAsNone) {
    DirectoryService service;
    service.parseXML(
        "<r GatherId=\"\" BookName=\"山海\" Vid=\"0\" TotalCount=\"65\"><Book ChapterId=\"c1\" "
        "BookChapter=\"第1章\"/><Other/><Book ChapterId=\"c2\"/></r>");
    EXPECT_TRUE(service.replyRead());
    EXPECT_EQ(service.gatherId, "");
    EXPECT_EQ(service.totalCount, "65");
    EXPECT_EQ(service.total(), 65);
    // The unknown element is skipped, but a Book without a title stays in the list with an empty
    // one.
    EXPECT_EQ(titles(service), (std::vector<std::string>{"第1章", ""}));
    // Having the TotalCount attribute is enough for a reply to be taken, even with no entries and
    // a value that is no plain number.
    for (const char* root : {"<r TotalCount=\"many\"/>", "<r TotalCount=\" 12 pages\"/>"}) {
        SCOPED_TRACE(root);
        service.parseXML(root);
        EXPECT_TRUE(service.replyRead());
        EXPECT_TRUE(service.directoryList.empty());
    }
    // This is the total of the last root in the loop: leading space is passed over and reading
    // stops after the digits, so " 12 pages" gives 12.
    EXPECT_EQ(service.total(), 12);
    // Entries without a total are a catalogue whose total is 0.
    service.parseXML("<r GatherId=\"\"><Book ChapterId=\"c3\" BookChapter=\"第3章\"/></r>");
    EXPECT_TRUE(service.replyRead());
    EXPECT_EQ(service.total(), 0);
    EXPECT_FALSE(service.totalCount);
    EXPECT_EQ(titles(service), (std::vector<std::string>{"第3章"}));
    // A document with neither a total nor an entry is no catalogue and changes nothing.
    service.parseXML("<r/>");
    EXPECT_FALSE(service.replyRead());
    EXPECT_EQ(titles(service), (std::vector<std::string>{"第3章"}));
}

TEST(DirectoryServiceTest, ATotalOutOfRangeOrAReplyThatIsNotXmlIsNotTaken) {
    // Totals from 0 to 2147483647 are taken; one more, or a negative one, refuses the whole reply.
    // The count in a refused row is not used.
    const struct {
        const char* total;
        bool taken;
        int count;
    } cases[] = {{"0", true, 0},           {"2147483647", true, 2147483647},
                 {"2147483648", false, 0}, {"99999999999999999999", false, 0},
                 {"-1", false, 0},         {"-2147483648", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        DirectoryService service;
        // This first reply sets the state that a refused second one must leave alone: total 31, an
        // empty id and one chapter.
        service.parseXML(
            "<r GatherId=\"\" TotalCount=\"31\"><Book ChapterId=\"c1\" BookChapter=\"第1章\"/></r>");
        service.parseXML(std::string("<r GatherId=\"g\" TotalCount=\"") + c.total +
                         "\"><Book ChapterId=\"v1\" BookChapter=\"第1卷\"/></r>");
        EXPECT_EQ(service.replyRead(), c.taken);
        EXPECT_EQ(service.total(), c.taken ? c.count : 31);
        EXPECT_EQ(service.gatherId, c.taken ? "g" : "");
        EXPECT_EQ(titles(service), (std::vector<std::string>{c.taken ? "第1卷" : "第1章"}));
    }
    DirectoryService service;
    service.parseXML("<r GatherId=\"\" TotalCount=\"31\"><Book ChapterId=\"c1\" BookChapter=\"第1章\"/></r>");
    // The elements are never closed, so this is not well-formed XML.
    service.parseXML("<html><body>busy");
    EXPECT_FALSE(service.replyRead());
    EXPECT_EQ(service.total(), 31);
    EXPECT_EQ(titles(service), (std::vector<std::string>{"第1章"}));
}

}  // namespace
