/*
 * Checks how the store keeps downloaded packages: rows in bookbag, a file and a folder under
 * downloads(), and bookmarks pointing into a package. A test puts rows in through queue() or
 * fill(), creates files with packageFiles(), calls one store operation and then looks at the
 * table, the disk and the bookmarks. The tables must exist first, so SetUp() creates them before a
 * test body runs. Several tests end by expecting database() to be null, the state in which an
 * operation has to leave the store.
 */
#include "tests/store/StoreTestHome.h"

namespace {

namespace fs = std::filesystem;

class PackageTest : public StoreTestHome {
protected:
    void SetUp() override {
        StoreTestHome::SetUp();
        store_.initDataBase_fromFunc("AppDelegate");
    }

    // The label, the author and the empty url are the same for every row, so rows differ only in
    // book, package and state. Nothing here prevents duplicates: two calls with the same ids give
    // two rows, which several tests rely on.
    void queue(const std::string& bookid, const std::string& bagid, const std::string& state = "0") {
        store_.insertIntoBookBagBookidBagidBagnameAuthornameUrlState("书" + bookid, bookid, bagid, "第1-30章",
                                                                     "作者", "", state);
    }
    // Uses the book ids "90", "91" and so on up to "910", "911", so the rows take up room in the
    // table without ever matching book "1", which the status tests ask about.
    void fill(int rows, const std::string& state = "2") {
        for (int i = 0; i < rows; ++i) queue("9" + std::to_string(i), "1", state);
    }
    void saveLocal(const std::string& bookid, const std::string& bagid) {
        store_
            .saveLocalBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndBagidAndParam1AndParam2FromFunc(
                bookid, "书", "f.xml", "章", "作者", bagid, 1, 1, "t");
    }
    // The caller passes names already built from the ids. The file is the book id directly
    // followed by the package id, so book 77 with package 2 is "772.flb". The folder is the book
    // id with the first and last chapter, thirty to a package: package 2 runs from (2 - 1) * 30 +
    // 1 = 31 to 2 * 30 = 60, giving "77_31_60".
    void packageFiles(const std::string& file, const std::string& folder) {
        writeFile(downloads() / file);
        writeFile(downloads() / folder / "chapterinfo.xml");
    }
};

TEST_F(PackageTest, InsertedRowsReadBackNewestFirst) {
    queue("1", "1");
    clock_.advance(2);
    // The quote and the dashes in the name would end or cut short a statement built by pasting
    // text together, so they have to come back unchanged. The absent author is stored as the text
    // "(null)", not as NULL.
    store_.insertIntoBookBagBookidBagidBagnameAuthornameUrlState("O'Neil; --", "2", "3", "第61-90章",
                                                                 std::nullopt, "", "0");
    auto all = store_.getAllFromBookBag();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->itemTitle(), "O'Neil; --");
    EXPECT_EQ(all[0]->itemId(), "2");
    EXPECT_EQ(all[0]->bagid(), "3");
    EXPECT_EQ(all[0]->bagname(), "第61-90章");
    EXPECT_EQ(all[0]->authorname(), "(null)");
    EXPECT_EQ(all[0]->state(), "0");
    EXPECT_EQ(all[0]->imgurl(), std::nullopt);
    EXPECT_EQ(all[1]->itemId(), "1");
    // Reads the columns that the record doesn't show. The time is the clock's start,
    // 1766016000.25, plus the two seconds advanced above. An empty url is stored as "" although
    // imgurl() reports it as absent.
    auto raw = query("SELECT url, time, other, other1 FROM bookbag ORDER BY id DESC");
    EXPECT_EQ(raw[0], (Row{"", "1766016002.25", "", std::nullopt}));
}

// The arguments are book, package and new state. Both copies of package 1 change, while package 2
// of the same book keeps "0".
TEST_F(PackageTest, StateChangesEveryRowOfThePackage) {
    queue("1", "1");
    queue("1", "1");
    queue("1", "2");
    store_.changeBagStateBagidState("1", "1", "2");
    auto states = query("SELECT bagid, state FROM bookbag ORDER BY id");
    EXPECT_EQ(states, (std::vector<Row>{{"1", "2"}, {"1", "2"}, {"2", "0"}}));
    EXPECT_EQ(store_.getAllFromBookBag().size(), 3u);
}

TEST_F(PackageTest, LookupGivesTheNewestRowOrAnEmptyRecord) {
    queue("1", "1", "3");
    store_.insertIntoBookBagBookidBagidBagnameAuthornameUrlState("书", "1", "1", "新标签", "作者", "", "2");
    auto found = store_.getDataFromBookBagOfBookidBagid("1", "1");
    EXPECT_EQ(found->bagname(), "新标签");
    EXPECT_EQ(found->state(), "2");
    auto missing = store_.getDataFromBookBagOfBookidBagid("1", "9");
    // A package without a row gives a record whose fields are absent, not a null pointer, so
    // callers can read the fields without testing the pointer first.
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->bagname(), std::nullopt);
    EXPECT_EQ(missing->itemId(), std::nullopt);
}

// A status of -1 marks a state that has no status of its own. It is never a returned value: the
// test replaces it with what each call answers when no row counts.
struct StatusCase {
    std::string state;
    int status;
};

class PackageStatusTest : public PackageTest, public ::testing::WithParamInterface<StatusCase> {};

// With twelve other rows the table is at its limit, yet a row with a known state decides the
// answer: "2" gives 1 from both calls. For an unknown state such as "9" the row is passed over, so
// isLoadOfBookidBagid gives 2 for a full table and isOfBookidBagid gives 6.
TEST_P(PackageStatusTest, MapsTheRowStateEvenWhenTheTableIsFull) {
    fill(12);
    queue("1", "1", GetParam().state);
    EXPECT_EQ(store_.isOfBookidBagid("1", "1"), GetParam().status < 0 ? 6 : GetParam().status);
    EXPECT_EQ(store_.isLoadOfBookidBagid("1", "1"), GetParam().status < 0 ? 2 : GetParam().status);
    EXPECT_EQ(store_.database(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(States, PackageStatusTest,
                         ::testing::Values(StatusCase{"0", 0}, StatusCase{"1", 0}, StatusCase{"2", 1},
                                           StatusCase{"3", 3}, StatusCase{"9", -1}, StatusCase{"", -1}));

// Going by the older row would give 3; the newer one, with state "2", gives 1.
TEST_F(PackageTest, TheNewestRowDecidesTheStatus) {
    queue("1", "1", "3");
    queue("1", "1", "2");
    EXPECT_EQ(store_.isLoadOfBookidBagid("1", "1"), 1);
}

struct QuotaCase {
    std::string mobile, email;  // "-": not stored
    int rows;
    int status;
};

// Asks about a package without a row, where the answer depends on the number of rows. Below the
// limit isLoadOfBookidBagid gives 6, at the limit 2. The limit is 10, or 12 once a non-empty
// mobile or email is stored: eleven rows with only an email give 6, twelve give 2. Empty strings
// count as not stored.
class PackageQuotaTest : public PackageTest, public ::testing::WithParamInterface<QuotaCase> {};

TEST_P(PackageQuotaTest, CountsEveryRowAgainstTenOrTwelveForAMember) {
    auto& defaults = fnd::Defaults::standard();
    if (GetParam().mobile != "-") defaults.setString("mobile", GetParam().mobile);
    if (GetParam().email != "-") defaults.setString("email", GetParam().email);
    // State "3" shows that rows count towards the limit whatever their state.
    fill(GetParam().rows, "3");
    EXPECT_EQ(store_.isLoadOfBookidBagid("1", "1"), GetParam().status);
    // isOfBookidBagid does not look at the limit, so it stays 6 even when the table is full.
    EXPECT_EQ(store_.isOfBookidBagid("1", "1"), 6);
}

INSTANTIATE_TEST_SUITE_P(Cases, PackageQuotaTest,
                         ::testing::Values(QuotaCase{"-", "-", 0, 6}, QuotaCase{"-", "-", 9, 6},
                                           QuotaCase{"-", "-", 10, 2}, QuotaCase{"", "", 10, 2},
                                           QuotaCase{"13800000000", "-", 10, 6},
                                           QuotaCase{"13800000000", "-", 11, 6},
                                           QuotaCase{"13800000000", "-", 12, 2},
                                           QuotaCase{"", "a@b.cn", 11, 6}, QuotaCase{"-", "a@b.cn", 12, 2}));

// Package 2 has two rows and both must go. Package 3 belongs to the same book and must keep its
// row, file and folder, so removal has to match the package and not only the book.
TEST_F(PackageTest, DeletingAPackageRemovesItsFilesRowsAndItsBookmark) {
    queue("77", "2", "2");
    queue("77", "2", "2");
    queue("77", "3", "2");
    packageFiles("772.flb", "77_31_60");
    packageFiles("773.flb", "77_61_90");
    saveLocal("77", "2");

    EXPECT_TRUE(store_.deleteFromBookBagOfBookidBagid("77", "2"));
    EXPECT_FALSE(fs::exists(downloads() / "772.flb"));
    EXPECT_FALSE(fs::exists(downloads() / "77_31_60"));
    EXPECT_TRUE(fs::exists(downloads() / "773.flb"));
    EXPECT_TRUE(fs::exists(downloads() / "77_61_90" / "chapterinfo.xml"));
    auto left = store_.getAllFromBookBag();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->bagid(), "3");
    EXPECT_TRUE(store_.getAllBookMarkOfBookidFromFunc("77", "t").empty());
    EXPECT_EQ(store_.database(), nullptr);
}

// Only a local bookmark into the deleted package goes with it. The local one for package 3 and the
// online one, saved without a package, both survive, hence two.
TEST_F(PackageTest, DeletingAnotherPackageKeepsTheBookmark) {
    queue("77", "2", "2");
    queue("77", "3", "2");
    saveLocal("77", "3");
    store_
        .saveOnlineBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndUseridAndImgurlAndProgressAndParam1AndParam2FromFunc(
            "77", "书", "c", "章", "作者", "", "", "0", 0, 0, "t");
    EXPECT_TRUE(store_.deleteFromBookBagOfBookidBagid("77", "2"));
    EXPECT_EQ(store_.getAllBookMarkOfBookidFromFunc("77", "t").size(), 2u);
}

// A true result does not mean that a row was found. Files left behind without a row are still
// cleared, and the downloads folder itself remains.
TEST_F(PackageTest, DeletingAPackageWithoutARowStillRemovesItsFiles) {
    packageFiles("52.flb", "5_31_60");
    EXPECT_TRUE(store_.deleteFromBookBagOfBookidBagid("5", "2"));
    EXPECT_FALSE(fs::exists(downloads() / "52.flb"));
    EXPECT_FALSE(fs::exists(downloads() / "5_31_60"));
    EXPECT_TRUE(fs::exists(downloads()));
}

TEST_F(PackageTest, EvictionTakesTheSmallestIdWithItsFiles) {
    // The ids are written directly and out of order, so that the smallest id, 3, is neither the
    // first nor the last row inserted. It belongs to book 2, whose file is "21.flb".
    exec("INSERT INTO bookbag (id, bookname, bookid, bagid, state) VALUES (5, 'a', '1', '1', '2')");
    exec("INSERT INTO bookbag (id, bookname, bookid, bagid, state) VALUES (3, 'b', '2', '1', '2')");
    exec("INSERT INTO bookbag (id, bookname, bookid, bagid, state) VALUES (9, 'c', '3', '1', '2')");
    packageFiles("21.flb", "2_1_30");
    packageFiles("11.flb", "1_1_30");
    saveLocal("2", "1");

    EXPECT_TRUE(store_.deleteOldBag());
    EXPECT_EQ(query("SELECT id FROM bookbag ORDER BY id"), (std::vector<Row>{{"5"}, {"9"}}));
    EXPECT_FALSE(fs::exists(downloads() / "21.flb"));
    EXPECT_FALSE(fs::exists(downloads() / "2_1_30"));
    EXPECT_TRUE(fs::exists(downloads() / "11.flb"));
    EXPECT_TRUE(store_.getAllBookMarkOfBookidFromFunc("2", "t").empty());
}

TEST_F(PackageTest, EvictionOfAnEmptyTableRemovesNothing) {
    packageFiles("11.flb", "1_1_30");
    EXPECT_FALSE(store_.deleteOldBag());
    EXPECT_TRUE(fs::exists(downloads() / "11.flb"));
    EXPECT_EQ(store_.database(), nullptr);
}

TEST_F(PackageTest, FileRemovalStaysInsideTheDownloadsFolder) {
    // Ids with anything but letters, digits, "_" and "-" remove nothing; most of these would name
    // something outside the downloads folder if they were used as given.
    struct {
        std::string bookid, bagid;
        // The file that joining the ids to the downloads folder would reach. For ".." and "/../y"
        // the joined name is "../../y.flb", two levels up. The last one lies inside the folder and
        // is refused only for its newline.
        fs::path victim;
    } cases[] = {
        {"../victim", "", fnd::Paths::documents() / "victim.flb"},
        {"../x", "1", fnd::Paths::documents() / "x_1_30" / "chapterinfo.xml"},
        {"..", "/../y", fnd::Paths::home() / "y.flb"},
        {"1", "\n2", downloads() / "1\n2.flb"},
    };
    writeFile(fnd::Paths::documents() / "bookmark.keep");
    for (const auto& c : cases) {
        writeFile(c.victim);
        queue(c.bookid, c.bagid, "2");
        // Refusing the ids affects the files alone: the row is still deleted and the result is
        // true. Otherwise such a row could never leave the table.
        EXPECT_TRUE(store_.deleteFromBookBagOfBookidBagid(c.bookid, c.bagid)) << c.bookid;
        EXPECT_TRUE(fs::exists(c.victim)) << c.bookid;
        // Calls the file removal directly as well, so the check has to sit there and not just in
        // the row deletion.
        store_.deletefileBagid(c.bookid, c.bagid);
        EXPECT_TRUE(fs::exists(c.victim)) << c.bookid;
    }
    EXPECT_TRUE(store_.getAllFromBookBag().empty());
    EXPECT_TRUE(fs::exists(fnd::Paths::documents() / "bookmark.keep"));
    EXPECT_TRUE(fs::exists(dbPath()));

    // Eviction takes its ids from the stored row instead of from a caller, and the same rule has
    // to hold on that path.
    queue("..", "1", "2");
    EXPECT_TRUE(store_.deleteOldBag());
    EXPECT_TRUE(fs::exists(fnd::Paths::documents()));
    EXPECT_TRUE(store_.getAllFromBookBag().empty());
}

TEST_F(PackageTest, IdsWithLettersDigitsUnderscoreAndDashAreUsed) {
    packageFiles("ab_C-9x-1.flb", "ab_C-9_-59_-30");
    store_.deletefileBagid("ab_C-9", "x-1");
    EXPECT_FALSE(fs::exists(downloads() / "ab_C-9x-1.flb"));
    packageFiles("ab_C-9-1.flb", "ab_C-9_-59_-30");
    // A negative number still goes through the chapter formula: (-1 - 1) * 30 + 1 = -59 and -1 *
    // 30 = -30, which gives the folder "ab_C-9_-59_-30".
    store_.deletefileBagid("ab_C-9", "-1");
    EXPECT_FALSE(fs::exists(downloads() / "ab_C-9-1.flb"));
    EXPECT_FALSE(fs::exists(downloads() / "ab_C-9_-59_-30"));
}

}  // namespace
