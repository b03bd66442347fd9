// The reading history read a part at a time: the outline of its book groups and the rows of the groups
// between two newest-row ids, as the shelf lists them.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/store/StoreTestHome.h"

namespace {

// The fixture fills the history with short saves whose positions do not matter; the tests look at
// which rows form a group, their order and their ids. Expected values come from raw SQL,
// independent of the outline being tested.
class HistoryPartsTest : public StoreTestHome {
protected:
    void SetUp() override {
        StoreTestHome::SetUp();
        store_.initDataBase_fromFunc("AppDelegate");
    }

    void saveOnline(const std::string& bookid) {
        store_
            .saveOnlineBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndUseridAndImgurlAndProgressAndParam1AndParam2FromFunc(
                bookid, "书" + bookid, "c" + bookid, "章" + bookid, "作者", "", "", "3%", 1, 2,
                "TurnPageViewController");
    }
    // The chapter title starts with 包 instead of 章, so a group's package row can be told from its
    // online row by its text.
    void saveLocal(const std::string& bookid) {
        store_
            .saveLocalBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndBagidAndParam1AndParam2FromFunc(
                bookid, "书" + bookid, "f.txt", "包" + bookid, "作者", "1", 3, 4, "TurnPageViewController");
    }
    // The rows' ids, newest first, as "book/type".
    static std::vector<std::string> rowsOf(const data::HistoryGroup& group) {
        // Each row must have a book id, as it is dereferenced here without a check.
        std::vector<std::string> out;
        for (const auto& row : group.rows) out.push_back(*row->bookid + "/" + std::to_string(row->type));
        return out;
    }
    // Reads the largest row id of a book straight from the table. The book needs at least one row,
    // and its id is placed in the SQL as it is, so this suits plain ids such as B.
    int64_t newestIdOf(const std::string& bookid) {
        return std::stoll(*query("SELECT MAX(id) FROM bookmark_1 WHERE bookid = '" + bookid + "'")[0][0]);
    }
};

TEST_F(HistoryPartsTest, TheOutlineListsEachBookOnceNewestFirstWithItsRowCount) {
    // A history without rows gives an empty outline.
    EXPECT_TRUE(store_.historyOutline_FromFunc("t").empty());
    saveOnline("A");
    saveOnline("B");
    saveLocal("A");
    saveOnline("C");
    // Two rows of one kind, as an old layout's copy can leave them.
    exec(
        "INSERT INTO bookmark_1 (bookid, bookname, chapterid, chaptername, author, type, createtime) "
        "VALUES ('B', '书B', 'x', 'x', '', 1, '0')");
    // The rows were added in the order A, B, A, C, B. By newest row this gives B, C, A, with 2, 1
    // and 2 rows.
    auto outline = store_.historyOutline_FromFunc("t");
    ASSERT_EQ(outline.size(), 3u);
    EXPECT_EQ(outline[0].newestId, newestIdOf("B"));
    EXPECT_EQ(outline[0].rows, 2);
    EXPECT_EQ(outline[1].newestId, newestIdOf("C"));
    EXPECT_EQ(outline[1].rows, 1);
    EXPECT_EQ(outline[2].newestId, newestIdOf("A"));
    EXPECT_EQ(outline[2].rows, 2);
    EXPECT_EQ(store_.database(), nullptr);

    // The whole outline read as groups gives every row once, in the order of the full history.
    auto groups =
        store_.historyGroupsBetween_FromFunc(outline.back().newestId, outline.front().newestId, "t");
    std::vector<std::string> all;
    for (const auto& group : groups)
        for (const auto& id : rowsOf(group)) all.push_back(id);
    // Groups follow their newest row and rows run newest first within a group. The two online rows
    // of B are both listed, so a repeated kind is not merged.
    EXPECT_EQ(all, (std::vector<std::string>{"B/1", "B/1", "C/1", "A/2", "A/1"}));
}

// With ids rising from 1, the rows are A 1, B 2, C 3, A 4, D 5. A group is chosen by its newest id
// alone, so reading the history in parts neither repeats nor splits a book.
TEST_F(HistoryPartsTest, AGroupComesWithAllItsRowsOnlyInThePartOfItsNewestRow) {
    saveOnline("A");  // A's older row, inside the later part's id range
    saveOnline("B");
    saveOnline("C");
    saveLocal("A");  // A's newest row: A belongs to the first part
    saveOnline("D");
    auto outline = store_.historyOutline_FromFunc("t");
    ASSERT_EQ(outline.size(), 4u);  // D, A, C, B

    // The lower id comes first and both ends count: 4 to 5 gives D and A. A also brings its row 1,
    // although that lies outside the range.
    auto first = store_.historyGroupsBetween_FromFunc(outline[1].newestId, outline[0].newestId, "t");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].newestId, outline[0].newestId);
    EXPECT_EQ(rowsOf(first[0]), (std::vector<std::string>{"D/1"}));
    EXPECT_EQ(first[1].newestId, outline[1].newestId);
    EXPECT_EQ(rowsOf(first[1]), (std::vector<std::string>{"A/2", "A/1"}));
    EXPECT_EQ(first[1].rows[0]->chaptername, "包A");
    EXPECT_EQ(first[1].rows[0]->bagid, "1");
    EXPECT_EQ(first[1].rows[1]->progress, "3%");

    // A's older row lies in this range, but A is not of this part.
    auto second = store_.historyGroupsBetween_FromFunc(outline[3].newestId, outline[2].newestId, "t");
    // The range 2 to 3 holds the newest rows of C and B; A's newest is 4, so none of its rows are
    // given here.
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(rowsOf(second[0]), (std::vector<std::string>{"C/1"}));
    EXPECT_EQ(rowsOf(second[1]), (std::vector<std::string>{"B/1"}));

    // A range with its ends reversed is empty, not an error.
    EXPECT_TRUE(store_.historyGroupsBetween_FromFunc(outline[0].newestId, outline[3].newestId, "t").empty());
    EXPECT_TRUE(
        store_.historyGroupsBetween_FromFunc(outline[0].newestId + 1, outline[0].newestId + 9, "t").empty());
}

TEST_F(HistoryPartsTest, TheOutlineFollowsEveryChangeOfTheHistoryBetweenReads) {
    // The reference answer, grouped afresh from the rows on each call and ordered by newest id.
    auto rowsOutline = [this] {
        std::vector<std::pair<int64_t, int>> expected;
        for (const auto& row :
             query("SELECT MAX(id), COUNT(*) FROM bookmark_1 GROUP BY bookid ORDER BY MAX(id) DESC"))
            expected.emplace_back(std::stoll(*row[0]), std::stoi(*row[1]));
        return expected;
    };
    // Reduces the store's outline to the same pairs of id and count, so the two can be compared
    // directly.
    auto read = [this] {
        std::vector<std::pair<int64_t, int>> got;
        for (const auto& group : store_.historyOutline_FromFunc("t"))
            got.emplace_back(group.newestId, group.rows);
        return got;
    };
    // The steps build on one another in one file, so their order matters. After A, B, C and A
    // again the outline runs A, C, B; a package row for B then puts B first with two rows. Moving
    // A's rows to D changes neither an id nor a count, so an outline that missed it shows up at
    // the next save of D, which must give one group and not two.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"a first book", [&] { saveOnline("A"); }},
        {"two more",
         [&] {
             saveOnline("B");
             saveOnline("C");
         }},
        {"the oldest read again", [&] { saveOnline("A"); }},
        {"the newest read again, its row replaced", [&] { saveOnline("A"); }},
        {"a package of a book with an online row", [&] { saveLocal("B"); }},
        {"its online row saved", [&] { saveOnline("B"); }},
        {"a row deleted by the store", [&] { store_.deleteBookmarkOfBookidAndTypeFromFunc("B", 2, "t"); }},
        {"a row added outside the store",
         [&] {
             exec(
                 "INSERT INTO bookmark_1 (bookid, bookname, chapterid, chaptername, author, type, "
                 "createtime) "
                 "VALUES ('C', 'x', 'x', 'x', '', 1, '0')");
         }},
        {"a save after it", [&] { saveOnline("C"); }},
        {"a row moved to another book outside the store",
         [&] { exec("UPDATE bookmark_1 SET bookid = 'D' WHERE bookid = 'A'"); }},
        {"a save of that book", [&] { saveLocal("D"); }},
        {"every row removed outside the store", [&] { exec("DELETE FROM bookmark_1"); }},
        {"a book after that", [&] { saveOnline("E"); }},
    };
    for (const auto& [what, step] : steps) {
        step();
        EXPECT_EQ(read(), rowsOutline()) << "after " << what;
        // Nothing has changed since the first read, so a second one must agree, whether the
        // outline is kept or built again.
        EXPECT_EQ(read(), rowsOutline()) << "read again after " << what;
    }
}

TEST_F(HistoryPartsTest, AFileMadeAnewAtTheSamePlaceIsNotTakenForTheOldOne) {
    saveOnline("A");
    saveOnline("B");
    // This read also gives the store an outline of the old file, which must not be used for the
    // new one.
    ASSERT_EQ(store_.historyOutline_FromFunc("t").size(), 2u);
    // A new file at the same path, its history changed as many times: one book with two rows.
    std::filesystem::remove(dbPath());
    store_.initDataBase_fromFunc("AppDelegate");
    // Two saves again, as in the old file, so neither the path nor the number of changes tells the
    // files apart. The old outline would show two books instead of one.
    saveOnline("X");
    saveLocal("X");
    auto outline = store_.historyOutline_FromFunc("t");
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(outline[0].rows, 2);

    // A file from before the history counted its changes: read from its rows every time.
    exec(
        "DROP TRIGGER bookmark_1_added; DROP TRIGGER bookmark_1_removed; DROP TRIGGER bookmark_1_moved; "
        "DROP TABLE bookmark_1_changes");
    ASSERT_EQ(store_.historyOutline_FromFunc("t").size(), 1u);
    // The triggers and their table are gone by now, so the outline has to follow this save without
    // a change count.
    saveOnline("Y");
    EXPECT_EQ(store_.historyOutline_FromFunc("t").size(), 2u);
    // This delete bypasses the store and nothing counts it, so the next outline is right only if
    // it is read from the rows.
    exec("DELETE FROM bookmark_1 WHERE bookid = 'X'");
    EXPECT_EQ(store_.historyOutline_FromFunc("t").size(), 1u);
    // The next start counts them again.
    store_.initDataBase_fromFunc("AppDelegate");
    // X was deleted, so Y and the new Z make two groups. The outline is read twice to cover a
    // repeated read once counting is back.
    saveOnline("Z");
    EXPECT_EQ(store_.historyOutline_FromFunc("t").size(), 2u);
    EXPECT_EQ(store_.historyOutline_FromFunc("t").size(), 2u);
}

TEST_F(HistoryPartsTest, AnUnopenableStoreGivesAnEmptyOutlineAndNoGroups) {
    // SetUp has already made the file, so it is removed before its place is blocked.
    std::filesystem::remove(dbPath());
    blockDatabase();
    // A failed open looks the same to the caller as an empty history; no error is reported through
    // the result.
    EXPECT_TRUE(store_.historyOutline_FromFunc("t").empty());
    EXPECT_TRUE(store_.historyGroupsBetween_FromFunc(0, 100, "t").empty());
}

TEST_F(HistoryPartsTest, ABookIdThatLooksLikeSqlIsReadAsABookId) {
    const std::string odd = "x') OR 1=1; DROP TABLE bookmark_1; --";
    saveOnline(odd);
    saveOnline("B");
    auto outline = store_.historyOutline_FromFunc("t");
    ASSERT_EQ(outline.size(), 2u);
    // Giving one id as both ends picks exactly one group. The odd id was saved first, so it is the
    // second in the outline.
    auto groups = store_.historyGroupsBetween_FromFunc(outline[1].newestId, outline[1].newestId, "t");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].rows[0]->bookid, odd);
    // Both rows are still there, so the text in the id was not run as SQL.
    EXPECT_EQ(query("SELECT COUNT(*) FROM bookmark_1")[0][0], "2");
}

}  // namespace
