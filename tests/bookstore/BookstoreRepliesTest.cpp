// The bookstore's reply readers on small replies that show each case.
#include <gtest/gtest.h>

#include "book/AuthorService.h"
#include "bookstore/HomeService.h"
#include "bookstore/MainAndChildCategoryService.h"
#include "bookstore/NewSearchResultService.h"
#include "bookstore/NewSearchService.h"
#include "bookstore/RankService.h"
#include "bookstore/RecommendService.h"
#include "bookstore/SearchService.h"
#include "bookstore/SortService.h"
#include "bookstore/StoreViews.h"

namespace {

// One reply carries four Books types, so each way of reading an element is seen in one pass; the
// elements come out in document order, which is what lets the checks below go by index.
TEST(BookstoreRepliesHomeServiceTest, ReadsEveryBooksElementByItsType) {
    HomeService service;
    service.parseXML(
        "<root><Books type=\"2\" typeName=\"b\"><Book bid=\"1\" title=\"甲\" artist=\"a\" imgurl=\"u\" "
        "description=\"d\" groom=\"9\"/></Books>"
        "<Books type=\"0\" typeName=\"最新更新\"><Book bid=\"2\" title=\"乙\" tag=\"x_y\" groom=\"7\" "
        "number=\"123456\" "
        "booktype=\"玄幻\"/></Books>"
        "<Books type=\"1\" typeName=\"书单\"><Bookitem bid=\"3\" title=\"丙\" description=\"e\" "
        "number=\"12\"/>"
        "<Book bid=\"9\"/></Books>"
        "<Books type=\"7\" typeName=\"其他\"><Book bid=\"4\"/></Books><Other/></root>");
    auto& books = service.books();
    // The root has five children, but Other is not a Books element and leaves no entry.
    ASSERT_EQ(books.size(), 4u);
    EXPECT_EQ(books[0]->bookArray[0]->itemTitle(), "甲");
    EXPECT_FALSE(books[0]->bookArray[0]->groom());  // a banner book has no rating
    EXPECT_EQ(books[1]->bookArray[0]->tag(), "x_y");
    EXPECT_EQ(books[1]->bookArray[0]->size(), "123456");
    // An element of type 1 takes its Bookitem children alone: the plain Book with bid 9 is passed
    // over, so the size is 1 and not 2.
    ASSERT_EQ(books[2]->bookArray.size(), 1u);
    EXPECT_EQ(books[2]->bookArray[0]->size(), "12");
    // An element of unknown type keeps its entry and its name but reads no books; the home table
    // then shows it as a header without rows.
    EXPECT_TRUE(books[3]->bookArray.empty());
    EXPECT_EQ(books[3]->typeName, "其他");

    // A reply that can't be parsed leaves the four entries of the last good one, while a readable
    // root without Books replaces them with nothing.
    service.parseXML("not xml");
    EXPECT_EQ(service.books().size(), 4u);
    service.parseXML("<root/>");
    EXPECT_TRUE(service.books().empty());
}

TEST(BookstoreRepliesSortServiceTest, KeepsAbsentCountsAndReplacesTheBooks) {
    SortService service;
    service.parseXML(
        "<root pageCount=\"8\" TotalCount=\"300\"><Book BookName=\"甲\" BookId=\"1\" Groom=\"5\" "
        "size=\"100\"/><Book BookName=\"乙\"/></root>");
    EXPECT_EQ(service.pageCount(), "8");
    EXPECT_EQ(service.bookLists().size(), 2u);
    EXPECT_EQ(service.bookLists()[0]->renQi, "5");
    // The second Book has no BookId, and the field stays unset instead of turning into an empty
    // string.
    EXPECT_FALSE(service.bookLists()[1]->bookId);
    // This reply has a TotalCount but no pageCount: the total goes from 300 to 3, the page count
    // stays at the earlier 8, and the book list is replaced even though nothing takes its place.
    service.parseXML("<root TotalCount=\"3\"/>");
    EXPECT_EQ(service.pageCount(), "8");
    EXPECT_EQ(service.totalCount(), "3");
    EXPECT_TRUE(service.bookLists().empty());
}

TEST(BookstoreRepliesSearchTest, HotListKeepsTheLastDetailBooksAndSuggestionsNeedARoot) {
    NewSearchService hot;
    hot.parseXML(
        "<root><DetailBooks><DetailBook bookName=\"一\"/></DetailBooks>"
        "<DetailBooks><DetailBook bookName=\"二\" bookDes=\"d\"/><DetailBook bookName=\"三\"/>"
        "</DetailBooks></root>");
    // The two DetailBooks groups hold one and two books. A size of 2 shows that the second group
    // replaced the first; adding them up would give 3.
    ASSERT_EQ(hot.hotBookArr().size(), 2u);
    EXPECT_EQ(hot.hotBookArr()[0]->bookName, "二");
    // A root without a DetailBooks element does not touch the hot list, unlike the suggestions
    // below, which an empty searchItems clears.
    hot.parseXML("<root/>");
    EXPECT_EQ(hot.hotBookArr().size(), 2u);

    SearchService suggestions;
    suggestions.getMoreKeys("x");  // makes the reader read suggestions; the request goes nowhere here
    suggestions.parseXML("<searchItems><item title=\"甲\"/><item title=\"乙\"/></searchItems>");
    ASSERT_EQ(suggestions.searchKey().size(), 2u);
    // Unreadable text keeps the two suggestions; only a reply with a root, even an empty one,
    // replaces them.
    suggestions.parseXML("<<<");
    EXPECT_EQ(suggestions.searchKey().size(), 2u);
    suggestions.parseXML("<searchItems/>");
    EXPECT_TRUE(suggestions.searchKey().empty());
}

TEST(BookstoreRepliesSearchTest, ResultsAreReadByKind) {
    // One service object reads three kinds of result in turn. The request made last decides how
    // parseXML reads the next reply, so each get call must come before its reply.
    NewSearchResultService service;
    service.getBookDataPageIndexPageSize("k", "1", "12");
    service.parseXML(
        "<root booksNum=\"9\" pageIndex=\"1\" hastag=\"1\"><Book bookId=\"5\" bookName=\"甲\" src=\"160\" "
        "des=\"d\" imageUrl=\"u\" authorName=\"a\"/></root>");
    ASSERT_EQ(service.searchResultArr().size(), 1u);
    EXPECT_EQ(service.searchResultArr()[0]->bookName2, "甲");
    EXPECT_EQ(service.searchResultArr()[0]->src, "160");
    EXPECT_EQ(service.hasTag(), "1");
    service.getAuthorDataPageIndexPageSize("k", "1", "12");
    // While authors are being read, the Book element beside the Author is skipped, which leaves
    // one result.
    service.parseXML(
        "<root hastag=\"0\"><Author authorId=\"8\" authorName=\"乙\" worksNum=\"3\" bookName=\"丙\"/>"
        "<Book bookId=\"1\"/></root>");
    ASSERT_EQ(service.searchResultArr().size(), 1u);
    EXPECT_EQ(service.searchResultArr()[0]->authorId, "8");
    // The author reply has no booksNum, so the 9 of the book reply before it is still there.
    EXPECT_EQ(service.bookNum(), "9");
    service.getBookTagDataPageIndexPageSize("k", "1", "12");
    service.parseXML("<root><Book bookId=\"2\" tags=\"a_b\" src=\"23\"/></root>");
    // Results found by tag land in fields of their own, bookId4 and src4, where the plain book
    // search filled bookName2 and src.
    EXPECT_EQ(service.searchResultArr()[0]->bookId4, "2");
    EXPECT_EQ(service.searchResultArr()[0]->src4, "23");
    // The author reply had set hastag to 0, and this one has none: the value ends up unset and is
    // not carried over as booksNum is.
    EXPECT_FALSE(service.hasTag());
}

// A rating of 7 halves to 3.5 and lights 4 stars, and 1 halves to 0.5 and lights 1. Text that is
// no number and a missing rating both light none.
TEST(BookstoreRepliesStoreViewsTest, LitStarsAreHalfTheRatingRoundedUp) {
    for (auto [rating, lit] : std::vector<std::pair<std::optional<std::string>, int>>{
             {"7", 4}, {"10", 5}, {"0", 0}, {"1", 1}, {"x", 0}, {std::nullopt, 0}})
        EXPECT_EQ(bookstore::litStars(rating), lit) << rating.value_or("(none)");
}

TEST(BookstoreRepliesUnsentTest, CategoriesAppendAndRecommendationsNeedARoot) {
    MainAndChildCategoryService categories;
    const char* reply =
        "<root><mainCategary mainCategaryName=\"玄幻\" mainCid=\"1\"><childCatagary "
        "childCatagaryName=\"全部\" "
        "childCid=\"1\"/><childCatagary childCid=\"7\"/><childCatagary childCid=\"6\"/></mainCategary>"
        "<mainCategary mainCid=\"19\"/></root>";
    categories.parseXML(reply);
    ASSERT_EQ(categories.mainArr().size(), 2u);
    // The second category has no children but still gets an empty list, so that the same index
    // fits both arrays.
    ASSERT_EQ(categories.childArr().size(), 2u);
    EXPECT_EQ(categories.childArr()[0].size(), 3u);
    EXPECT_TRUE(categories.childArr()[1].empty());
    EXPECT_FALSE(categories.childArr()[0][1]->childCategoryName);
    // Reading the same reply again appends to what is there, so two categories become four; a
    // caller that wants a fresh list can't get it by parsing again.
    categories.parseXML(reply);
    EXPECT_EQ(categories.mainArr().size(), 4u);

    RecommendService recommend;
    recommend.parseXML("<root><Book BookId=\"1\" BookName=\"甲\"/></root>");
    ASSERT_EQ(recommend.recommendList().size(), 1u);
    // Text without a root keeps the one recommendation, and the empty root after it clears the
    // list.
    recommend.parseXML("x");
    EXPECT_EQ(recommend.recommendList().size(), 1u);
    recommend.parseXML("<root/>");
    EXPECT_TRUE(recommend.recommendList().empty());

    RankService rank;
    rank.parseXML("<root TotalCount=\"9\"><Book BookName=\"乙\" ParentTypeName=\"玄幻\"/></root>");
    EXPECT_EQ(rank.totalCount(), "9");
    EXPECT_FALSE(rank.pageCount());
    EXPECT_EQ(rank.bookLists().at(0)->type, "玄幻");
}

TEST(BookstoreRepliesAuthorServiceTest, AReplyWithoutRootEmptiesTheWorksAndKeepsTheRootValues) {
    AuthorService service;
    service.parseXML(
        "<root totalCount=\"3\" totalPage=\"2\" authorName=\"某\"><Book name=\"甲\" id=\"1\" src=\"160\"/>"
        "</root>");
    ASSERT_EQ(service.bookList().size(), 1u);
    EXPECT_EQ(service.bookList()[0]->src, "160");
    // An empty reply clears the works here, where the home and recommendation readers keep their
    // lists on unreadable text; the page total and the author's name outlast it.
    service.parseXML("");
    EXPECT_TRUE(service.bookList().empty());
    EXPECT_EQ(service.totalPage(), "2");
    EXPECT_EQ(service.authorName(), "某");
}

}  // namespace
