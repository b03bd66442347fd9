/*
 * The tests save, keep, read and delete reading positions and in-chapter bookmarks through the
 * store, then check them through its own reads and by raw SQL on the same file. A book has at most
 * one position of each kind, 1 for online and 2 for a package. A save replaces that row and brings
 * it to the head of the history, while a kept position can rewrite it where it stands. Kept
 * positions are written later, so a test must call waitForKeptPositions before it reads them.
 * Creation times follow the test clock, which moves by explicit advances.
 */
#include <algorithm>
#include <filesystem>

#include "foundation/Paths.h"
#include "service/SingletonState.h"
#include "tests/store/StoreTestHome.h"

namespace {

class BookmarkHistoryTest : public StoreTestHome {
protected:
    // The base prepares the test home first; the tables must then exist before any test calls
    // query or exec on them.
    void SetUp() override {
        StoreTestHome::SetUp();
        store_.initDataBase_fromFunc("AppDelegate");
    }

    // Names, chapter titles and image links are built from the ids, so a check can tell which save
    // a row came from: book 1 at c2 gives 书1 and 章c2.
    void saveOnline(const std::string& bookid, const std::string& chapterid, int p1, int p2) {
        store_
            .saveOnlineBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndUseridAndImgurlAndProgressAndParam1AndParam2FromFunc(
                bookid, "书" + bookid, chapterid, "章" + chapterid, "作者", "", "http://img/" + bookid, "3%",
                p1, p2, "TurnPageViewController");
    }
    // A package position takes a file path as its chapter and a bag id, but no user, image or
    // progress.
    void saveLocal(const std::string& bookid, const std::string& bagid, const std::string& file, int p1,
                   int p2) {
        store_
            .saveLocalBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndBagidAndParam1AndParam2FromFunc(
                bookid, "书" + bookid, file, "章", "作者", bagid, p1, p2, "TurnPageViewController");
    }
    // Writes each row as book/type in the order the store returns it, so 1/2 is the package
    // position of book 1.
    std::vector<std::string> historyIds() {
        std::vector<std::string> ids;
        for (const auto& m : store_.getAllFromBookmark_FromFunc("MarkViewController")) {
            ids.push_back(*m->bookid + "/" + std::to_string(m->type));
        }
        return ids;
    }
};

// Book 1 is saved, then book 2, then book 1 at another chapter. The last save must leave one row
// for book 1, ahead of book 2, holding the new values.
TEST_F(BookmarkHistoryTest, SavingAgainReplacesTheRowAndMovesItToTheHead) {
    saveOnline("1", "c1", 10, 20);
    clock_.advance(5);
    saveOnline("2", "c9", 0, 0);
    clock_.advance(5);
    saveOnline("1", "c2", 30, 40);
    // The database handle is null again once a call has returned, although saves keep a connection
    // between them.
    EXPECT_EQ(store_.database(), nullptr);

    EXPECT_EQ(historyIds(), (std::vector<std::string>{"1/1", "2/1"}));
    auto head = store_.getAllFromBookmark_FromFunc("MarkViewController")[0];
    EXPECT_EQ(head->chapterid, "c2");
    EXPECT_EQ(head->chaptername, "章c2");
    EXPECT_EQ(head->bookname, "书1");
    EXPECT_EQ(head->author, "作者");
    EXPECT_EQ(head->imgurl, "http://img/1");
    EXPECT_EQ(head->progress, "3%");
    // A field the online save does not take reads as absent, which differs from an empty text.
    EXPECT_EQ(head->bagid, std::nullopt);
    // Two advances of 5 seconds from a start of 1766016000.25 give 1766016010.25, so the time
    // belongs to the second save of book 1, not to its first.
    EXPECT_EQ(head->createtime, "1766016010.25");
    EXPECT_EQ(head->param1, 30);
    EXPECT_EQ(head->param2, 40);
    EXPECT_EQ(head->chapternumber, 0);
    // Counts the rows in the table itself, so an old row that the list merely left out would be
    // noticed.
    EXPECT_EQ(query("SELECT COUNT(*) FROM bookmark_1 WHERE bookid = '1'")[0][0], "1");
}

TEST_F(BookmarkHistoryTest, OnlineAndPackagePositionsAreKeptApartPerBook) {
    saveOnline("7", "c1", 1, 2);
    saveLocal("7", "2", "7_31_60/31.xml", 3, 4);
    saveLocal("7", "3", "7_61_90/61.xml", 5, 6);

    auto marks = store_.getAllBookMarkOfBookidFromFunc("7", "DetailViewController");
    // Three saves leave two rows: the position in package 3 replaces the one in package 2, because
    // a book keeps one package position, not one per package. The online row is untouched and
    // comes second as the older one.
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0]->type, 2);
    EXPECT_EQ(marks[0]->chapterid, "7_61_90/61.xml");
    EXPECT_EQ(marks[0]->bagid, "3");
    EXPECT_EQ(marks[0]->imgurl, std::nullopt);
    EXPECT_EQ(marks[0]->progress, std::nullopt);
    EXPECT_EQ(marks[0]->param1, 5);
    EXPECT_EQ(marks[1]->type, 1);
    EXPECT_EQ(marks[1]->bagid, std::nullopt);
    EXPECT_TRUE(store_.getAllBookMarkOfBookidFromFunc("8", "DetailViewController").empty());

    // Package rows leave the online-only columns unwritten.
    auto raw = query("SELECT userid, imgurl, progress FROM bookmark_1 WHERE type = 2");
    ASSERT_EQ(raw.size(), 1u);
    EXPECT_EQ(raw[0], (Row{std::nullopt, std::nullopt, std::nullopt}));
}

TEST_F(BookmarkHistoryTest, TextsAreStoredAsGivenAndAnAbsentTextAsNullText) {
    store_
        .saveOnlineBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndUseridAndImgurlAndProgressAndParam1AndParam2FromFunc(
            "1", "It's; DROP TABLE bookmark_1; --", "c", std::nullopt, "作者", "", std::nullopt, "0", 0, 0,
            "t");
    auto marks = store_.getAllFromBookmark_FromFunc("t");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->bookname, "It's; DROP TABLE bookmark_1; --");
    // An absent text passed to a save is stored as the six characters (null), so it reads back as
    // a value. Code that tests such a column for absence will not find it absent.
    EXPECT_EQ(marks[0]->chaptername, "(null)");
    EXPECT_EQ(marks[0]->imgurl, "(null)");
    // Confirms that the column holds text, not an SQL NULL, unlike the columns a package save
    // leaves out.
    EXPECT_EQ(query("SELECT COUNT(*) FROM bookmark_1 WHERE chaptername IS NULL")[0][0], "0");
}

TEST_F(BookmarkHistoryTest, UpdateMarkDeleteAndCheck) {
    saveOnline("1", "c1", 1, 1);
    saveLocal("1", "2", "f.xml", 7, 8);
    saveOnline("2", "c1", 1, 1);
    // Sets each row's mark to 1 first, so that the rows reset by the next call stand out.
    exec("UPDATE bookmark_1 SET isupdate = 1");

    // The mark is set by book id without a kind: both rows of book 1 go to 0 and book 2 keeps its
    // 1.
    store_.setIsupdateIsupdateFromFunc("1", 0, "MarkViewController");
    auto updates = query("SELECT bookid, isupdate FROM bookmark_1 ORDER BY id");
    EXPECT_EQ(updates, (std::vector<Row>{{"1", "0"}, {"1", "0"}, {"2", "1"}}));

    // The check returns a partly filled record with the chapter, bag and two position values. Its
    // type stays 0 and its book id absent, so callers must use the ones they asked with.
    auto local = store_.checkBookmarkOfBookidAndTypeFromFunc("1", 2, "t");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->chapterid, "f.xml");
    EXPECT_EQ(local->bagid, "2");
    EXPECT_EQ(local->param1, 7);
    EXPECT_EQ(local->param2, 8);
    EXPECT_EQ(local->type, 0);
    EXPECT_EQ(local->bookid, std::nullopt);
    // No matching row gives a null pointer, not an empty record.
    EXPECT_EQ(store_.checkBookmarkOfBookidAndTypeFromFunc("3", 1, "t"), nullptr);

    store_.deleteBookmarkOfBookidAndTypeFromFunc("1", 1, "MarkViewController");
    // Deleting kind 1 of book 1 leaves its package row, and the order of the remaining rows does
    // not change.
    EXPECT_EQ(historyIds(), (std::vector<std::string>{"2/1", "1/2"}));
    EXPECT_EQ(store_.database(), nullptr);
}

TEST_F(BookmarkHistoryTest, AFailedInsertKeepsTheOldBookmark) {
    saveOnline("1", "c1", 10, 20);
    saveLocal("1", "2", "f.xml", 7, 8);
    // The trigger refuses any insert for chapter bad. In SQLite, ABORT undoes the failing
    // statement but not earlier ones in the same transaction, so a save that has already removed
    // the old row must roll that back itself.
    exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON bookmark_1 WHEN NEW.chapterid = 'bad' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    saveOnline("1", "bad", 0, 0);
    saveLocal("1", "2", "bad", 0, 0);
    auto marks = store_.getAllBookMarkOfBookidFromFunc("1", "t");
    // Both refused saves must leave the earlier positions with their old chapters, the online one
    // still at 10.
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0]->chapterid, "f.xml");
    EXPECT_EQ(marks[1]->chapterid, "c1");
    EXPECT_EQ(marks[1]->param1, 10);
}

// Saves keep their connection from one to the next: a file removed or replaced in between must not
// keep them writing into the file that is gone.
TEST_F(BookmarkHistoryTest, ASaveAfterTheFileWasRemovedOrReplacedGoesIntoTheFileAtItsPath) {
    enum class Change { RemovedAndMadeAgain, ReplacedByAnotherFile };
    // Each case lists the history expected after the last save. With a remade file book 1 is gone;
    // with a replaced file its row is there under id 9, below the new row.
    const struct {
        Change change;
        std::vector<std::string> history;
    } cases[] = {
        {Change::RemovedAndMadeAgain, {"2/1"}},
        {Change::ReplacedByAnotherFile, {"2/1", "9/1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.change));
        // Each round starts from an empty file, so no rows carry over from the round before.
        std::filesystem::remove(dbPath());
        store_.initDataBase_fromFunc("AppDelegate");
        // This save gives the store a connection to the file that is about to disappear.
        saveOnline("1", "c1", 1, 1);
        if (c.change == Change::RemovedAndMadeAgain) {
            std::filesystem::remove(dbPath());
            store_.initDataBase_fromFunc("AppDelegate");
        } else {
            // A copy of the file with a history of its own, moved over it.
            const auto copy = home_ / "copy.sqlite3";
            std::filesystem::copy_file(dbPath(), copy, std::filesystem::copy_options::overwrite_existing);
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(copy.c_str(), &db), SQLITE_OK);
            // Renaming the book in the copy shows which file is read later: 9/1 can come from the
            // copy alone.
            EXPECT_EQ(sqlite3_exec(db, "UPDATE bookmark_1 SET bookid = '9'", nullptr, nullptr, nullptr),
                      SQLITE_OK);
            sqlite3_close(db);
            // The path now names another file, while a connection opened earlier still refers to
            // the old one. The next save must notice this.
            std::filesystem::rename(copy, dbPath());
        }
        saveOnline("2", "c2", 2, 2);
        EXPECT_EQ(historyIds(), c.history);
    }
}

// A position kept while reading, once written, changes the book's row of its kind where it stands: the
// history keeps its order and ids, the other kind's row and other books stay as they were. A book
// without a row of that kind, or a keep not in place, gets it as a save would.
TEST_F(BookmarkHistoryTest, KeepingAPositionChangesTheRowInPlace) {
    // The expected times differ by 7 because the clock runs on through both rounds: 7 seconds
    // after the start in the first, 14 in the second. Empty texts stand for fields that the kind
    // does not take.
    const struct {
        int type;
        std::string chapter, bagid, imgurl, progress, createtime;
    } cases[] = {
        {1, "c7", "", "http://img/new", "70%", "1766016007.25"},
        {2, "1_61_90/61.xml", "3", "", "", "1766016014.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::filesystem::remove(dbPath());
        store_.initDataBase_fromFunc("AppDelegate");
        saveOnline("1", "c1", 1, 100);
        saveLocal("1", "2", "1_31_60/31.xml", 2, 200);
        saveOnline("2", "c1", 3, 300);
        // Taken before the keep, so ids and unaffected rows can be compared with the table
        // afterwards.
        const auto before = query("SELECT id, bookid, type, chapterid, param1 FROM bookmark_1 ORDER BY id");
        clock_.advance(7);
        if (c.type == 1)
            store_
                .keepOnlinePosition_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndImgurlAndProgressAndParam1AndParam2InPlaceFromFunc(
                    "1", "书1新", c.chapter, "章7", "作者二", c.imgurl, c.progress, 40, 400, true,
                    "TurnPageViewController");
        else
            store_
                .keepLocalPosition_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndBagidAndParam1AndParam2InPlaceFromFunc(
                    "1", "书1新", c.chapter, "章7", "作者二", c.bagid, 40, 400, true,
                    "TurnPageViewController");
        // The keep returns before its write is sure to be done; reading without this wait could
        // still find the old row.
        data::waitForKeptPositions();
        EXPECT_EQ(store_.database(), nullptr);
        EXPECT_EQ(SingletonState::sharedStateInstance().error_class(), "TurnPageViewController");

        const auto after = query("SELECT id, bookid, type, chapterid, param1 FROM bookmark_1 ORDER BY id");
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            // One row may differ, the one with the kept book and kind. Its id must still match,
            // which shows that the row was updated and not deleted and inserted again.
            const bool changed = after[i][1] == "1" && after[i][2] == std::to_string(c.type);
            EXPECT_EQ(after[i][0], before[i][0]);
            if (!changed) {
                EXPECT_EQ(after[i], before[i]);
            }
        }
        // The changed row has the newest time, yet the history keeps its order: place follows the
        // row id, not the creation time.
        EXPECT_EQ(historyIds(), (std::vector<std::string>{"2/1", "1/2", "1/1"}));
        auto marks = store_.getAllBookMarkOfBookidFromFunc("1", "t");
        auto row = std::find_if(marks.begin(), marks.end(), [&](const auto& m) { return m->type == c.type; });
        ASSERT_NE(row, marks.end());
        EXPECT_EQ((*row)->bookname, "书1新");
        EXPECT_EQ((*row)->chapterid, c.chapter);
        EXPECT_EQ((*row)->chaptername, "章7");
        EXPECT_EQ((*row)->author, "作者二");
        EXPECT_EQ((*row)->param1, 40);
        EXPECT_EQ((*row)->param2, 400);
        EXPECT_EQ((*row)->createtime, c.createtime);
        if (c.type == 1) {
            EXPECT_EQ((*row)->imgurl, c.imgurl);
            EXPECT_EQ((*row)->progress, c.progress);
        } else {
            EXPECT_EQ((*row)->bagid, c.bagid);
        }
    }

    // No row of that kind, and a keep not in place: written as saves, each book to the head.
    store_
        .keepLocalPosition_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndBagidAndParam1AndParam2InPlaceFromFunc(
            "2", "书2", "2_1_30/1.xml", "章", "作者", "1", 5, 50, true, "t");
    data::waitForKeptPositions();
    // Book 2 had no package row, so the in-place keep adds one at the head, while its online row
    // stays where it was.
    EXPECT_EQ(historyIds(), (std::vector<std::string>{"2/2", "2/1", "1/2", "1/1"}));
    store_
        .keepOnlinePosition_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndImgurlAndProgressAndParam1AndParam2InPlaceFromFunc(
            "1", "书1", "c9", "章", "作者", "", "0%", 6, 60, false, "t");
    data::waitForKeptPositions();
    // With the in-place argument false, the online row of book 1 moves from the tail to the head,
    // as after an ordinary save.
    EXPECT_EQ(historyIds(), (std::vector<std::string>{"1/1", "2/2", "2/1", "1/2"}));
    EXPECT_EQ(query("SELECT param1 FROM bookmark_1 WHERE bookid = '1' AND type = 1")[0][0], "6");
}

// ---- In-chapter bookmarks ----

class BookmarkTagsTest : public BookmarkHistoryTest {
protected:
    // All tags belong to book 1. The excerpt carries the word index, so a tag can be told by its
    // text.
    void tagOnline(const std::string& chapter, int index) {
        store_.saveOnlineBookTag_BookidAndBooknameAndChapteridAndChapternameAndDescriptionAndWordindex(
            "1", "书", chapter, "章", "摘录" + std::to_string(index), index);
    }
    // Uses the same book and chapter ids as tagOnline, so the kind is what must keep the two apart
    // in reads and deletes.
    void tagLocal(const std::string& chapter, int index) {
        store_
            .saveLocalBookTag_BookidAndBooknameAndChapteridAndChapternameAndBagidAndChapterfileAndDescriptionAndWordindex(
                "1", "书", chapter, "章", "2", "1_31_60/31.xml", "摘录", index);
    }
    // True lists package tags alone; false lists both kinds, newest first.
    std::vector<int> indices(bool isLocal) {
        std::vector<int> out;
        for (const auto& t : store_.getAllBooktagsOfBookidIsLocal("1", isLocal)) out.push_back(t->wordindex);
        return out;
    }
};

TEST_F(BookmarkTagsTest, AreListedNewestFirstWithTheirFields) {
    tagOnline("c1", 10);
    clock_.advance(1);
    tagLocal("c1", 20);
    // Repeats the first tag and shares its time with the package tag before it. It is kept as a
    // row of its own and, with equal times, the later addition is listed first.
    tagOnline("c1", 10);

    auto all = store_.getAllBooktagsOfBookidIsLocal("1", false);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1]->type, 2);
    EXPECT_EQ(all[1]->bagid, "2");
    EXPECT_EQ(all[1]->chapterfile, "1_31_60/31.xml");
    EXPECT_EQ(all[1]->createtime, "1766016001.25");
    EXPECT_EQ(all[2]->type, 1);
    EXPECT_EQ(all[2]->bagid, std::nullopt);
    EXPECT_EQ(all[2]->chapterfile, std::nullopt);
    EXPECT_EQ(all[2]->description, "摘录10");
    EXPECT_EQ(all[2]->chapterid, "c1");
    EXPECT_EQ(all[2]->bookname, "书");
    EXPECT_EQ(indices(true), (std::vector<int>{20}));
    EXPECT_TRUE(store_.getAllBooktagsOfBookidIsLocal("2", false).empty());

    // One delete removes both tags at index 10, since it matches book, chapter, kind and index
    // rather than a single row.
    store_.deleteBookTag_BookidAndChapteridAndTypeAndWordIndex("1", "c1", 1, 10);
    EXPECT_EQ(indices(false), (std::vector<int>{20}));
}

// Both ends of the range belong to it, and a negative end such as -1 leaves it open upwards. The
// kept indices are listed in ascending order.
struct RangeCase {
    int from, to;
    std::vector<int> kept;
};

class BookmarkTagRangesTest : public BookmarkTagsTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(BookmarkTagRangesTest, DeleteRemovesTheRangeOfTheChapterAndKindOnly) {
    // The indices sit just outside, on and inside the limits 100 and 200, so a limit that is off
    // by one changes the result.
    for (int i : {99, 100, 150, 200, 201}) tagOnline("c1", i);
    // This tag and the next lie at 150, inside several of the ranges, but in another chapter and
    // of another kind, so they must survive.
    tagOnline("c2", 150);
    tagLocal("c1", 150);
    store_.deleteBookTag_BookidAndChapteridAndTypeFromTo("1", "c1", 1, GetParam().from, GetParam().to);
    std::vector<int> kept;
    for (const auto& t : store_.getAllBooktagsOfBookidIsLocal("1", false)) {
        // Tags arrive newest first and were added in rising order; inserting at the front turns
        // them back to rising.
        if (t->type == 1 && t->chapterid == "c1") kept.insert(kept.begin(), t->wordindex);
    }
    EXPECT_EQ(kept, GetParam().kept);
    EXPECT_EQ(indices(true), (std::vector<int>{150}));
    EXPECT_EQ(query("SELECT COUNT(*) FROM booktag WHERE chapterid = 'c2'")[0][0], "1");
}

// From 100 to 200 leaves 99 and 201; from 100 with an open end leaves 99; 150 to 150 removes a
// single index; from 300 nothing matches and all five stay.
INSTANTIATE_TEST_SUITE_P(Cases, BookmarkTagRangesTest,
                         ::testing::Values(RangeCase{100, 200, {99, 201}}, RangeCase{100, -1, {99}},
                                           RangeCase{150, 150, {99, 100, 200, 201}},
                                           RangeCase{300, -1, {99, 100, 150, 200, 201}}));

// Here -1 is an ordinary end, not an open one: 100 to -1 is an empty range and answers false even
// though a tag lies at 100. This differs from the range delete.
TEST_F(BookmarkTagsTest, IsTagAnswersForTheClosedRangeOfOneKind) {
    tagOnline("c1", 100);
    tagLocal("c1", 300);
    struct {
        int type, from, to;
        bool expected;
    } cases[] = {{1, 100, 100, true},  {1, 101, 101, false}, {1, 0, 99, false},  {1, 50, 150, true},
                 {2, 100, 100, false}, {2, 300, 300, true},  {1, 100, -1, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(store_.isTagOfBookidAndChapteridAndTypeFromTo("1", "c1", c.type, c.from, c.to), c.expected)
            << c.type << " " << c.from << ".." << c.to;
    }
    EXPECT_FALSE(store_.isTagOfBookidAndChapteridAndTypeFromTo("1", "c2", 1, 0, 1000));
}

}  // namespace

namespace {

// A crash report during a store operation names the operation; afterwards the caller's name is back,
// also when the database cannot be opened.
TEST_F(BookmarkHistoryTest, OperationsMarkTheBreadcrumbAndHandBackTheCallersName) {
    auto& state = SingletonState::sharedStateInstance();
    // A name that no store call passes, so a call that left the breadcrumb alone would be noticed.
    state.setError_class("SomethingElse");
    saveOnline("1", "10", 0, 0);
    // What remains is the caller's name given to the save, not the value from before it.
    EXPECT_EQ(state.error_class(), "TurnPageViewController");

    historyIds();
    EXPECT_EQ(state.error_class(), "MarkViewController");

    std::filesystem::remove_all(fnd::Paths::documents());
    // A directory stands where the database file belongs, so SQLite cannot open it. The directory
    // inside keeps it from being empty.
    std::filesystem::create_directories(fnd::Paths::documents() / "bookmark.sqlite3" / "blocked");
    store_.deleteBookmarkOfBookidAndTypeFromFunc(std::string("1"), 1, "MarkViewController2");
    // The early return after a failed open must set the caller's name as well.
    EXPECT_EQ(state.error_class(), "MarkViewController2");
}

}  // namespace
