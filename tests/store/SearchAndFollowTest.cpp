/*
 * Checks two small tables of the store: the search history, and the ids kept for a book and user
 * in subscriptiontable. Both replace an earlier entry when the same one is written again, and must
 * keep it if the new insert fails, which the tests provoke with a trigger that refuses inserts.
 * Successful search writes are also announced through the notification center. The last test looks
 * at the log lines that writes to these tables and to bookbag leave. SetUp() creates the tables
 * first, and the other suites here reuse the same fixture under another name.
 */
#include "foundation/NotificationCenter.h"
#include "tests/store/StoreTestHome.h"

namespace {

class SearchAndFollowHistoryTest : public StoreTestHome {
protected:
    void SetUp() override {
        StoreTestHome::SetUp();
        store_.initDataBase_fromFunc("AppDelegate");
    }
    // Returns the titles in the order the store gives them, newest first. A missing title shows as
    // "<absent>", which keeps it apart from a stored "(null)". The check on itemId() is an EXPECT
    // because an ASSERT can't be used in a function that returns a value.
    std::vector<std::string> terms() {
        std::vector<std::string> out;
        for (const auto& item : store_.selectAllFromSearchlist()) {
            EXPECT_EQ(item->itemId(), std::nullopt);
            out.push_back(item->itemTitle().value_or("<absent>"));
        }
        return out;
    }
};

// The second "abc" replaces the first instead of adding a row, so three writes leave two terms.
TEST_F(SearchAndFollowHistoryTest, ARepeatedTermMovesToTheTopOnce) {
    for (const char* t : {"abc", "xyz", "abc"}) store_.addItemToSearchlist(std::string(t));
    EXPECT_EQ(terms(), (std::vector<std::string>{"abc", "xyz"}));
}

// Case and trailing blanks make different terms, so only the repeated "it's" collapses and six
// writes leave five. An absent term is stored as the text "(null)".
TEST_F(SearchAndFollowHistoryTest, TermsAreComparedExactly) {
    for (const char* t : {"abc", "ABC", "abc ", "斗破苍穹", "it's", "it's"})
        store_.addItemToSearchlist(std::string(t));
    EXPECT_EQ(terms(), (std::vector<std::string>{"it's", "斗破苍穹", "abc ", "ABC", "abc"}));
    store_.addItemToSearchlist(std::nullopt);
    EXPECT_EQ(terms()[0], "(null)");
}

TEST_F(SearchAndFollowHistoryTest, DeleteAllEmptiesTheList) {
    store_.addItemToSearchlist(std::string("abc"));
    // Has to be kept as an ordinary term: the count of two shows that its quote and semicolons did
    // not end the statement.
    store_.addItemToSearchlist(std::string("x'); DELETE FROM bookbag; --"));
    EXPECT_EQ(terms().size(), 2u);
    store_.deleteAll();
    EXPECT_TRUE(terms().empty());
    EXPECT_EQ(store_.database(), nullptr);
}

TEST_F(SearchAndFollowHistoryTest, AFailedInsertKeepsTheEarlierSearch) {
    store_.addItemToSearchlist(std::string("abc"));
    store_.addItemToSearchlist(std::string("xyz"));
    // Makes later inserts fail while deletes still work. If the old "abc" were deleted and that
    // kept without the insert, the term would be lost; it must stay, and in its old place.
    exec("CREATE TRIGGER refuse BEFORE INSERT ON searchList BEGIN SELECT RAISE(ABORT, 'refused'); END");
    store_.addItemToSearchlist(std::string("abc"));
    EXPECT_EQ(terms(), (std::vector<std::string>{"xyz", "abc"}));
}

// Eight terms are read in pages of three: offset 6 gives the last two and offset 8, just past the
// end, gives none. Negative values also give none. SQLite itself takes a negative LIMIT as no
// limit and a negative OFFSET as 0, so they can't simply be handed on to the query.
TEST_F(SearchAndFollowHistoryTest, IsReadAPageAtATimeNewestFirst) {
    EXPECT_EQ(store_.countOfSearchlist(), 0);
    for (int i = 0; i < 7; ++i) store_.addItemToSearchlist("t" + std::to_string(i));
    store_.addItemToSearchlist(std::string("x' OR '1'='1"));
    EXPECT_EQ(store_.countOfSearchlist(), 8);
    struct Case {
        int offset;
        int limit;
        std::vector<std::string> terms;
    };
    const Case cases[] = {
        {0, 3, {"x' OR '1'='1", "t6", "t5"}},
        {3, 3, {"t4", "t3", "t2"}},
        {6, 3, {"t1", "t0"}},
        {8, 3, {}},
        {-1, 3, {}},
        {0, 0, {}},
        {2, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.limit));
        std::vector<std::string> read;
        for (const auto& item : store_.selectFromSearchlistOffsetLimit(c.offset, c.limit))
            read.push_back(item->itemTitle().value_or("<absent>"));
        EXPECT_EQ(read, c.terms);
        EXPECT_EQ(store_.database(), nullptr);
    }
}

TEST_F(SearchAndFollowHistoryTest, EveryWriteIsAnnouncedOnceItIsReadable) {
    std::vector<int> countsSeen;
    auto observer = std::make_shared<int>(0);
    fnd::NotificationCenter::defaultCenter().addObserver(observer, data::kSearchListDidChange,
                                                         [&](const fnd::Notification&) {
                                                             // The observer may use the store at once: the write
                                                             // has ended and its connection is no longer reported
                                                             // as open.
                                                             EXPECT_EQ(store_.database(), nullptr);
                                                             // Counts through a second object, so the new number
                                                             // must already be in the database and not just known
                                                             // to the one that wrote it.
                                                             data other;
                                                             countsSeen.push_back(other.countOfSearchlist());
                                                         });
    store_.addItemToSearchlist(std::string("abc"));
    store_.addItemToSearchlist(std::string("xyz"));
    store_.addItemToSearchlist(std::string("abc"));  // moved to the top
    store_.deleteAll();
    exec("CREATE TRIGGER refuse BEFORE INSERT ON searchList BEGIN SELECT RAISE(ABORT, 'refused'); END");
    store_.addItemToSearchlist(std::string("abc"));  // refused: nothing changed
    // One count for each write that took effect: 1, 2, still 2 when "abc" only moves up, and 0
    // after deleteAll. The refused insert adds no fifth entry.
    EXPECT_EQ(countsSeen, (std::vector<int>{1, 2, 2, 0}));
}

using SearchAndFollowIdsTest = SearchAndFollowHistoryTest;

// Book, user and kind together form the key, so writing the same book for another user or as the
// other kind leaves the first alone. A stored "0" is returned as "0", while "" means that there is
// no row.
TEST_F(SearchAndFollowIdsTest, AreKeptPerBookUserAndKind) {
    store_.setBookIdUserIdWithSubscriptionId("1", "8000000", "501");
    store_.setBookIdUserIdWithColId("1", "8000000", "c9");
    store_.setBookIdUserIdWithSubscriptionId("1", "42", "777");
    store_.setBookIdUserIdWithSubscriptionId("2", "8000000", "502");
    clock_.advance(10);
    store_.setBookIdUserIdWithSubscriptionId("1", "8000000", "0");

    EXPECT_EQ(store_.getRealDataWithBookIdAndUserId("1", "8000000"), "0");
    EXPECT_EQ(store_.getRealCollectionDataWithBookIdAndUserId("1", "8000000"), "c9");
    EXPECT_EQ(store_.getRealDataWithBookIdAndUserId("1", "42"), "777");
    EXPECT_EQ(store_.getRealDataWithBookIdAndUserId("2", "8000000"), "502");
    EXPECT_EQ(store_.getRealDataWithBookIdAndUserId("3", "8000000"), "");
    EXPECT_EQ(store_.getRealCollectionDataWithBookIdAndUserId("2", "8000000"), "");

    auto rows = query(
        "SELECT userid, bookid, createtime, subscriptionId, type FROM subscriptiontable "
        "WHERE bookid = '1' AND userid = '8000000' ORDER BY id");
    // The second write for the key replaced its row, which therefore comes after the collection
    // row and has the time ten seconds later. The .25 of the clock is dropped: createtime is a
    // whole number, stored as an integer.
    EXPECT_EQ(rows, (std::vector<Row>{{"8000000", "1", "1766016000", "c9", "collection"},
                                      {"8000000", "1", "1766016010", "0", "subscription"}}));
    EXPECT_EQ(query("SELECT typeof(createtime) FROM subscriptiontable LIMIT 1")[0][0], "integer");
}

// Two rows for one key are inserted directly, since the setters would replace the first. Their
// times are equal, so the later row has to win by its place.
TEST_F(SearchAndFollowIdsTest, TheNewestOfSeveralRowsIsRead) {
    exec(
        "INSERT INTO subscriptiontable (userid, bookid, createtime, subscriptionId, type) "
        "VALUES ('u', '1', 0, 'old', 'subscription'), ('u', '1', 0, 'new', 'subscription')");
    EXPECT_EQ(store_.getRealDataWithBookIdAndUserId("1", "u"), "new");
}

TEST_F(SearchAndFollowIdsTest, AFailedInsertKeepsTheOldId) {
    store_.setBookIdUserIdWithColId("1", "u", "c1");
    exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON subscriptiontable BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The refused write must leave "c1" readable, which means the old id can't be removed for good
    // before the new one is in.
    store_.setBookIdUserIdWithColId("1", "u", "0");
    EXPECT_EQ(store_.getRealCollectionDataWithBookIdAndUserId("1", "u"), "c1");
}

TEST_F(SearchAndFollowIdsTest, WholeSecondsComeFromTheStoredTimeText) {
    // 0.999 s past a second shows as the next second in "%.2f", and the row keeps that second.
    clock_.clock().setWallStart(1766016000.999);
    store_.setBookIdUserIdWithSubscriptionId("1", "u", "5");
    EXPECT_EQ(query("SELECT createtime FROM subscriptiontable")[0][0], "1766016001");
}

// At the purge the first row is 3600 + 86400 = 90000 seconds old and goes. The second is exactly
// 86400 seconds old and stays, so the limit itself still counts as fresh.
TEST_F(SearchAndFollowIdsTest, StaleRowsOlderThanADayArePurged) {
    store_.setBookIdUserIdWithSubscriptionId("1", "u", "old");
    clock_.advance(3600);
    store_.setBookIdUserIdWithColId("2", "u", "kept");
    clock_.advance(86400);
    store_.clearSubscriptiontable();
    EXPECT_EQ(store_.getRealDataWithBookIdAndUserId("1", "u"), "");
    EXPECT_EQ(store_.getRealCollectionDataWithBookIdAndUserId("2", "u"), "kept");
}

using SearchAndFollowStoreLogTest = SearchAndFollowHistoryTest;

TEST_F(SearchAndFollowStoreLogTest, LinesSayWhatWasWrittenWithoutTheValues) {
    // Drops the lines written during setup, since the checks below go by position.
    log_.clear();
    store_.insertIntoBookBagBookidBagidBagnameAuthornameUrlState("书", "secret-book", "1", "l", "a", "", "0");
    store_.addItemToSearchlist(std::string("secret-term"));
    store_.setBookIdUserIdWithSubscriptionId("1", "u", "5");
    store_.setBookIdUserIdWithColId("1", "u", "6");
    exec("CREATE TRIGGER refuse BEFORE INSERT ON bookbag BEGIN SELECT RAISE(ABORT, 'refused'); END");
    store_.insertIntoBookBagBookidBagidBagnameAuthornameUrlState("书", "2", "1", "l", "a", "", "0");

    // The package insert logs its statement and then its success, the search term one line, and
    // the two id writes one line between them. The refused insert logs only its statement, which
    // makes five.
    ASSERT_EQ(log_.size(), 5u);
    EXPECT_EQ(log_[0].rfind("sql====INSERT INTO bookbag", 0), 0u);
    EXPECT_EQ(log_[1], "status2 == SQLITE_OK存书包 添加成功");
    EXPECT_EQ(log_[2], "status2 == SQLITE_OK存历史记录 添加成功");
    EXPECT_EQ(log_[3], "===22===1766016000");
    // The two inserts had different book ids, so equal lines mean that the logged statement does
    // not contain the values.
    EXPECT_EQ(log_[4], log_[0]);
    for (const auto& line : log_) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

}  // namespace
