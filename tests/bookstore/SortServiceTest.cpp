// The category list's reply reader: books made as they are asked for, read as the whole tree reads
// them, and replies that are not XML.
#include <gtest/gtest.h>

#include <string>

#include "bookstore/SortService.h"

namespace {

std::string listOf(int count) {
    std::string out = "<root TotalCount=\"" + std::to_string(count) + "\" pageCount=\"1\">";
    for (int i = 1; i <= count; ++i)
        out += "<Book BookName=\"书" + std::to_string(i) + "\" BookId=\"" + std::to_string(i) + "\"/>";
    return out + "</root>";
}

TEST(SortServiceTest, ReadsEveryFieldOfABookAsSent) {
    SortService service;
    service.parseXML(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root TotalCount='2' pageCount=\"1\">\n"
        "  <Book BookName=\"甲 &amp; 乙\" artist='寒江&quot;雪' imgurl=\"http://h/c.png?a=1&amp;b=2\" "
        "ParentTypeName=\"玄幻\" BookId=\"17\" BookDescribe=\"第一行\r\n第二行&#x4E66;\" Groom=\"7\" "
        "size=\"36839\"/>\n"
        "  <!-- no more than what it sends -->\n"
        "  <Book BookName=\"\" BookId=\"18\"><Extra>ignored</Extra></Book>\n"
        "  <Other BookName=\"not a book\"/>\n"
        "</root>\n");
    ASSERT_TRUE(service.replyRead());
    EXPECT_EQ(service.totalCount(), "2");
    EXPECT_EQ(service.pageCount(), "1");
    const SortItemList& books = service.bookLists();
    ASSERT_EQ(books.size(), 2u);
    const auto first = books[0];
    ASSERT_TRUE(first);
    EXPECT_EQ(first->booName, "甲 & 乙");
    EXPECT_EQ(first->artist, "寒江\"雪");
    EXPECT_EQ(first->imgUrl, "http://h/c.png?a=1&b=2");
    EXPECT_EQ(first->type, "玄幻");
    EXPECT_EQ(first->bookId, "17");
    EXPECT_EQ(first->bookDescribe, "第一行 第二行书");
    EXPECT_EQ(first->renQi, "7");
    EXPECT_EQ(first->wordCount, "36839");
    // Left out is not the same as sent empty.
    EXPECT_EQ(books[1]->booName, std::optional<std::string>(""));
    EXPECT_FALSE(books[1]->artist);
    EXPECT_FALSE(books[1]->wordCount);
    EXPECT_FALSE(books[2]);
}

TEST(SortServiceTest, ABookIsMadeOnceAndSharedByCopiesOfTheList) {
    SortService service;
    service.parseXML(listOf(5000));
    const SortItemList copy = service.bookLists();
    ASSERT_EQ(copy.size(), 5000u);
    const auto last = copy[4999];
    ASSERT_TRUE(last);
    EXPECT_EQ(last->bookId, "5000");
    EXPECT_EQ(service.bookLists()[4999], last);
    EXPECT_EQ(copy[0]->booName, "书1");

    // A new reply replaces the service's books; a list taken before keeps its own.
    service.parseXML(listOf(3));
    EXPECT_EQ(service.bookLists().size(), 3u);
    EXPECT_EQ(copy.size(), 5000u);
    EXPECT_EQ(copy[4999], last);
}

TEST(SortServiceTest, AReplyThatIsNotXmlKeepsWhatWasRead) {
    SortService service;
    service.parseXML(listOf(4));
    const char* const broken[] = {
        "",
        "<html><body>busy",
        // Well begun, broken far down the list.
        "<root TotalCount=\"3\"><Book BookId=\"1\"/><Book BookId=\"2\"/><Book BookId=\"3/></root>",
        "<root TotalCount=\"3\"><Book BookId=\"1\"></Book><Book BookId=\"2\"></Bok></root>",
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        service.parseXML(text);
        EXPECT_FALSE(service.replyRead());
        EXPECT_EQ(service.totalCount(), "4");
        ASSERT_EQ(service.bookLists().size(), 4u);
        EXPECT_EQ(service.bookLists()[3]->bookId, "4");
    }
    // A document type is read whole, with the same books.
    service.parseXML("<!DOCTYPE root><root TotalCount=\"1\"><Book BookId=\"9\"/></root>");
    EXPECT_TRUE(service.replyRead());
    ASSERT_EQ(service.bookLists().size(), 1u);
    EXPECT_EQ(service.bookLists()[0]->bookId, "9");
}

}  // namespace
