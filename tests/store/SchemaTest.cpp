/*
 * Checks the database file behind the store: the tables and indexes made by initDataBase_fromFunc,
 * the two migrations that copy rows from older tables, and what happens when the file can't be
 * opened or is swapped. Migration tests first build the old tables with plain SQL, then create the
 * current schema and run one migration, because the copy needs its target tables. Results are read
 * mostly with direct queries, which show NULLs and column types that the store's records would
 * hide. The clock stands still there, so copied rows carry the fixed time 1766016000.25.
 */
#include "tests/store/StoreTestHome.h"
#include "tests/store/SyncCountingVfs.h"

namespace {

using SchemaTest = StoreTestHome;
using SchemaMigrationTest = StoreTestHome;

// One table and its columns in declared order. The second half of each pair holds four facts in
// one string: "TEXT 1 - 0" is a TEXT column that is NOT NULL, has no default and is not the
// primary key.
struct TableCase {
    std::string table;
    std::vector<std::pair<std::string, std::string>> columns;  // name, declared type
};

// Column name, type as declared, NOT NULL, default and primary key: "name TYPE notnull default pk".
const std::vector<TableCase> kTables = {
    {"bookbag",
     {{"id", "INTEGER 0 - 1"},
      {"bookname", "text 0 - 0"},
      {"bookid", "text 0 - 0"},
      {"bagid", "text 0 - 0"},
      {"bagname", "text 0 - 0"},
      {"authorname", "text 0 - 0"},
      {"url", "text 0 - 0"},
      {"state", "text 0 - 0"},
      {"time", "text 0 - 0"},
      {"other", "text 0 - 0"},
      {"other1", "text 0 - 0"},
      {"other2", "text 0 - 0"}}},
    {"bookmark_1",
     {{"id", "INTEGER 0 - 1"},
      {"bookid", "TEXT 1 - 0"},
      {"bookname", "TEXT 1 - 0"},
      {"chapterid", "TEXT 1 - 0"},
      {"chaptername", "TEXT 1 - 0"},
      {"chapternumber", "INTEGER 0 0 0"},
      {"author", "TEXT 1 - 0"},
      {"type", "INTEGER 0 0 0"},
      {"createtime", "TEXT 1 - 0"},
      {"isupdate", "INTEGER 0 0 0"},
      {"isdelete", "INTEGER 0 0 0"},
      {"userid", "TEXT 0 - 0"},
      {"imgurl", "TEXT 0 - 0"},
      {"progress", "TEXT 0 - 0"},
      {"bagid", "TEXT 0 - 0"},
      {"param1", "TEXT 0 0 0"},
      {"param2", "TEXT 0 0 0"}}},
    {"searchList", {{"id", "INTEGER 0 - 1"}, {"title", "TEXT 1 - 0"}}},
    {"booktag",
     {{"id", "INTEGER 0 - 1"},
      {"bookid", "TEXT 1 - 0"},
      {"bookname", "TEXT 1 - 0"},
      {"chapterid", "TEXT 1 - 0"},
      {"chaptername", "TEXT 1 - 0"},
      {"createtime", "TEXT 1 - 0"},
      {"type", "INTEGER 0 0 0"},
      {"bagid", "TEXT 0 - 0"},
      {"chapterfile", "TEXT 0 - 0"},
      {"description", "TEXT 1 - 0"},
      {"wordindex", "INTEGER 0 0 0"}}},
    {"subscriptiontable",
     {{"id", "INTEGER 0 - 1"},
      {"userid", "TEXT 1 - 0"},
      {"bookid", "TEXT 1 - 0"},
      {"createtime", "INTEGER 0 0 0"},
      {"subscriptionId", "TEXT 1 - 0"},
      {"type", "TEXT 0 - 0"}}},
};

TEST_F(SchemaTest, CreatesTheFiveTablesWithTheirColumnsInDocuments) {
    store_.initDataBase_fromFunc("AppDelegate");
    EXPECT_EQ(store_.dataFilePath(), (fnd::Paths::documents() / "bookmark.sqlite3").string());
    // The store reports no open database once an operation has ended, whether or not it succeeded.
    // Tests throughout repeat this check.
    EXPECT_EQ(store_.database(), nullptr);
    for (const auto& t : kTables) {
        // "notnull" is quoted because NOTNULL is also an SQLite operator. ifnull turns a missing
        // default into "-", which keeps each value non-null for the dereferencing below. Sorting
        // by cid gives declaration order, so the comparison also fixes the order of the columns.
        auto rows =
            query("SELECT name, type, \"notnull\", ifnull(dflt_value, '-'), pk FROM pragma_table_info('" +
                  t.table + "') ORDER BY cid");
        // Has to stop the test on a mismatch, since the loop indexes both lists with the same i.
        ASSERT_EQ(rows.size(), t.columns.size()) << t.table;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i][0], t.columns[i].first) << t.table;
            std::string got = *rows[i][1] + " " + *rows[i][2] + " " + *rows[i][3] + " " + *rows[i][4];
            std::string want = t.columns[i].second;
            // The table list gives types in upper case; the declared spelling is checked below.
            for (char& c : want) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(got, want) << t.table << "." << t.columns[i].first;
        }
    }
    // sqlite_master keeps the text of the CREATE statement, so it shows the lower-case "text" that
    // the table list loses. An INTEGER PRIMARY KEY in this form is the rowid itself, which is why
    // it adds no index to the count below.
    auto bagSql = query("SELECT sql FROM sqlite_master WHERE name = 'bookbag'");
    ASSERT_EQ(bagSql.size(), 1u);
    EXPECT_NE(bagSql[0][0]->find("bookname text,"), std::string::npos);
    EXPECT_NE(bagSql[0][0]->find("id INTEGER PRIMARY KEY ASC"), std::string::npos);
    // The only indexes are those of the lookups by book and kind and by book and chapter.
    auto indexes = query("SELECT tbl_name, sql FROM sqlite_master WHERE type = 'index' ORDER BY name");
    // Sorted by index name, bookmark_1_bookid_type comes before booktag_bookid_chapterid, so
    // positions 0 and 1 are fixed.
    ASSERT_EQ(indexes.size(), 2u);
    EXPECT_EQ(*indexes[0][0], "bookmark_1");
    EXPECT_NE(indexes[0][1]->find("(bookid, type)"), std::string::npos);
    EXPECT_EQ(*indexes[1][0], "booktag");
    EXPECT_NE(indexes[1][1]->find("(bookid, chapterid)"), std::string::npos);
}

// Saving a position and reading a chapter's bookmarks look rows up by index, not by scanning the history;
// a database made before the indexes gains them at the next launch with its rows kept.
TEST_F(SchemaTest, LookupsByBookUseTheIndexesWhichAnOlderDatabaseGains) {
    store_.initDataBase_fromFunc("AppDelegate");
    store_.addItemToSearchlist("abc");
    // Dropping both indexes turns the new database into one made before they existed. The search
    // term stored above stands for the rows that must survive when they are added again.
    exec("DROP INDEX bookmark_1_bookid_type");
    exec("DROP INDEX booktag_bookid_chapterid");
    ASSERT_TRUE(query("SELECT name FROM sqlite_master WHERE type = 'index'").empty());
    store_.initDataBase_fromFunc("AppDelegate");
    EXPECT_EQ(query("SELECT name FROM sqlite_master WHERE type = 'index'").size(), 2u);
    ASSERT_EQ(store_.selectAllFromSearchlist().size(), 1u);
    // EXPLAIN QUERY PLAN only describes how a statement would run, so the DELETE removes nothing.
    // Both statements filter on the columns of an index; the second also has conditions the index
    // doesn't cover, which must not push SQLite into a scan.
    for (const char* sql :
         {"EXPLAIN QUERY PLAN DELETE FROM bookmark_1 WHERE bookid = '1' AND type = 1",
          "EXPLAIN QUERY PLAN SELECT id FROM booktag WHERE bookid = '1' AND chapterid = '2' "
          "AND type = 1 AND wordindex >= 0"}) {
        auto plan = query(sql);
        // plan.back().back() below needs at least one row. It takes the last column of the last
        // step, where SQLite puts the readable description.
        ASSERT_FALSE(plan.empty()) << sql;
        // "USING INDEX" or "USING COVERING INDEX": either way the index, not a scan of the table.
        const std::string& step = *plan.back().back();
        EXPECT_TRUE(step.find("USING INDEX") != std::string::npos ||
                    step.find("USING COVERING INDEX") != std::string::npos)
            << step;
    }
}

// Setup runs at every launch, so a second run has to leave tables and rows alone. Creating the
// tables anew would lose the term.
TEST_F(SchemaTest, CreationKeepsExistingTablesAndRows) {
    store_.initDataBase_fromFunc("AppDelegate");
    store_.addItemToSearchlist("abc");
    store_.initDataBase_fromFunc("AppDelegate");
    auto terms = store_.selectAllFromSearchlist();
    ASSERT_EQ(terms.size(), 1u);
    EXPECT_EQ(terms[0]->itemTitle(), "abc");
}

// Goes through setup, both migrations, the writes and the reads with a path that can't be opened.
// Each call has to return its empty answer: an empty list, a null bookmark, false or "".
TEST_F(SchemaTest, AnUnopenableDatabaseGivesEmptyResultsAndNoCrash) {
    // Puts a directory where the database file belongs, as the last line of the test confirms, so
    // that opening fails each time.
    blockDatabase();
    store_.initDataBase_fromFunc("AppDelegate");
    store_.makeCompatibleWithNil_fromFunc("AppDelegate");
    store_.makeCompatibleWithYes_fromFunc("AppDelegate");
    store_
        .saveOnlineBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndUseridAndImgurlAndProgressAndParam1AndParam2FromFunc(
            "1", "b", "c", "n", "a", "", "", "0", 1, 2, "t");
    store_.addItemToSearchlist("abc");
    store_.insertIntoBookBagBookidBagidBagnameAuthornameUrlState("b", "1", "1", "l", "a", "", "0");

    EXPECT_EQ(store_.openDatabase(), false);
    EXPECT_EQ(store_.database(), nullptr);
    EXPECT_TRUE(store_.getAllFromBookmark_FromFunc("t").empty());
    EXPECT_TRUE(store_.getAllBookMarkOfBookidFromFunc("1", "t").empty());
    EXPECT_EQ(store_.checkBookmarkOfBookidAndTypeFromFunc("1", 1, "t"), nullptr);
    EXPECT_TRUE(store_.getAllBooktagsOfBookidIsLocal("1", false).empty());
    EXPECT_FALSE(store_.isTagOfBookidAndChapteridAndTypeFromTo("1", "c", 1, 0, 100));
    EXPECT_TRUE(store_.getAllFromBookBag().empty());
    // Dereferenced without a check on purpose: even now the lookup has to return a record, with
    // its fields absent.
    EXPECT_FALSE(store_.getDataFromBookBagOfBookidBagid("1", "1")->bagname().has_value());
    // With no rows to read, both calls answer 6, the same as for an unknown package while there is
    // room.
    EXPECT_EQ(store_.isLoadOfBookidBagid("1", "1"), 6);
    EXPECT_EQ(store_.isOfBookidBagid("1", "1"), 6);
    EXPECT_FALSE(store_.deleteFromBookBagOfBookidBagid("1", "1"));
    EXPECT_FALSE(store_.deleteOldBag());
    EXPECT_TRUE(store_.selectAllFromSearchlist().empty());
    EXPECT_EQ(store_.getRealDataWithBookIdAndUserId("1", "8000000"), "");
    EXPECT_EQ(store_.getRealCollectionDataWithBookIdAndUserId("1", "8000000"), "");
    EXPECT_EQ(store_.database(), nullptr);
    // The directory is still there, so no call removed it or put a file in its place.
    EXPECT_TRUE(std::filesystem::is_directory(dbPath()));
}

// ---- Migrations ----

TEST_F(SchemaMigrationTest, OnAFreshInstallTheFirstMigrationFindsNoOldTableAndCopiesNothing) {
    store_.initDataBase_fromFunc("AppDelegate");
    store_.makeCompatibleWithNil_fromFunc("AppDelegate");
    store_.makeCompatibleWithYes_fromFunc("AppDelegate");
    EXPECT_EQ(store_.database(), nullptr);
    EXPECT_TRUE(store_.getAllFromBookBag().empty());
    EXPECT_TRUE(store_.getAllFromBookmark_FromFunc("AppDelegate").empty());
}

// Packages come from BookBagTab. History comes from tb_book, where isLocalOrNot "0" gives an
// online bookmark of type 1, and "1" or "2" a package bookmark of type 2. Rows that can't be
// placed are skipped without stopping the rest, so five of the nine history rows arrive.
TEST_F(SchemaMigrationTest, FirstMigrationCopiesPackagesAndBothKindsOfHistory) {
    exec(
        "CREATE TABLE BookBagTab (BOOKNAME TEXT, BOOKID TEXT, BAGID TEXT, BAGNAME TEXT, AUTHORNAME TEXT, "
        "STATE INTEGER)");
    exec("INSERT INTO BookBagTab VALUES ('书''一', '101', '2', '第31-60章', '作者甲', 2)");
    // The missing texts arrive as "", unlike a direct insert, where an absent author becomes
    // "(null)".
    exec("INSERT INTO BookBagTab VALUES (NULL, '102', '1', NULL, NULL, 3)");
    exec(
        "CREATE TABLE tb_book (bookid TEXT, bookname TEXT, chapterid TEXT, chaptername TEXT, percent TEXT, "
        "isLocalOrNot TEXT, ChapterFileName TEXT, FileName TEXT)");
    // Online rows.
    exec("INSERT INTO tb_book VALUES ('1', '书一', 'c1', '第一章', '0.5', '0', NULL, NULL)");
    exec("INSERT INTO tb_book VALUES ('2', NULL, 'c2', NULL, NULL, '0', NULL, NULL)");
    // Has no chapter id, which an online bookmark needs, so it is left out.
    exec("INSERT INTO tb_book VALUES ('3', '书三', NULL, '无章', '0.5', '0', NULL, NULL)");
    // 0.57 * 100 in double precision falls just short of 57, so cutting off that product would
    // give 56. The expected value is 57.
    exec("INSERT INTO tb_book VALUES ('4', '书四', 'c4', '章', '0.57', '0', NULL, NULL)");
    // Package rows.
    exec(
        "INSERT INTO tb_book VALUES ('11', '包一', NULL, '章甲', '0.25x', '1', '11_1_30/25.xml', '11_1_25')");
    // The smallest row that still counts: the names and the percent become "" and 0, and chapters
    // 61 to 90 make package 3.
    exec("INSERT INTO tb_book VALUES ('12', NULL, NULL, NULL, NULL, '2', '12_61_90/90.xml', '12_61_90')");
    // Left out: neither column names a first and a last chapter. The next two rows lack the
    // chapter file and the FileName, and are left out too.
    exec("INSERT INTO tb_book VALUES ('13', '包三', NULL, '章', '1', '1', '13.xml', '13_1')");
    exec("INSERT INTO tb_book VALUES ('14', '包四', NULL, '章', '1', '1', NULL, '14_1_30')");
    exec("INSERT INTO tb_book VALUES ('15', '包五', NULL, '章', '1', '1', '15.xml', NULL)");

    store_.initDataBase_fromFunc("AppDelegate");
    store_.makeCompatibleWithNil_fromFunc("AppDelegate");
    EXPECT_EQ(store_.database(), nullptr);

    // The old STATE is an integer and arrives as text, and the time is that of the migration
    // because the old table had none. The doubled quote in the first name is SQL escaping for a
    // single one.
    auto bags = query(
        "SELECT bookname, bookid, bagid, bagname, authorname, url, state, time, other, other1, other2 "
        "FROM bookbag ORDER BY id");
    std::vector<Row> expectedBags = {
        {"书'一", "101", "2", "第31-60章", "作者甲", "", "2", "1766016000.25", "", std::nullopt,
         std::nullopt},
        {"", "102", "1", "", "", "", "3", "1766016000.25", "", std::nullopt, std::nullopt},
    };
    EXPECT_EQ(bags, expectedBags);

    // The two kinds differ in their unused columns. Online rows have an empty userid and imgurl,
    // progress "0" and no package. Package rows leave those three NULL, take ChapterFileName as
    // chapter id and get a package number. param1 out of param2 is the position, so "0.25x"
    // becomes 25 of 100, with the trailing letter ignored.
    auto marks = query(
        "SELECT bookid, bookname, chapterid, chaptername, chapternumber, author, type, createtime, "
        "isupdate, userid, imgurl, progress, bagid, param1, param2 FROM bookmark_1 ORDER BY id");
    const std::string now = "1766016000.25";
    std::vector<Row> expectedMarks = {
        {"1", "书一", "c1", "第一章", "0", "", "1", now, "0", "", "", "0", std::nullopt, "50", "100"},
        {"2", "", "c2", "", "0", "", "1", now, "0", "", "", "0", std::nullopt, "0", "100"},
        {"4", "书四", "c4", "章", "0", "", "1", now, "0", "", "", "0", std::nullopt, "57", "100"},
        {"11", "包一", "11_1_30/25.xml", "章甲", "0", "", "2", now, "0", std::nullopt, std::nullopt,
         std::nullopt, "1", "25", "100"},
        {"12", "", "12_61_90/90.xml", "", "0", "", "2", now, "0", std::nullopt, std::nullopt, std::nullopt,
         "3", "0", "100"},
    };
    EXPECT_EQ(marks, expectedMarks);

    // All five rows share one createtime, so time alone can't order them. The row copied last,
    // book 12, comes first.
    auto history = store_.getAllFromBookmark_FromFunc("AppDelegate");
    ASSERT_EQ(history.size(), 5u);
    EXPECT_EQ(history[0]->bookid, "12");
    EXPECT_EQ(history[0]->type, 2);
    EXPECT_EQ(history[0]->bagid, "3");
    EXPECT_EQ(history[4]->bookid, "1");
    EXPECT_EQ(history[4]->param1, 50);
    EXPECT_EQ(history[4]->param2, 100);
}

// The two copies don't depend on each other: the absence of BookBagTab must not end the migration
// before the history is read.
TEST_F(SchemaMigrationTest, FirstMigrationGoesOnWhenThePackageTableIsMissing) {
    exec(
        "CREATE TABLE tb_book (bookid TEXT, bookname TEXT, chapterid TEXT, chaptername TEXT, percent TEXT, "
        "isLocalOrNot TEXT, ChapterFileName TEXT, FileName TEXT)");
    exec("INSERT INTO tb_book VALUES ('1', '书一', 'c1', '第一章', '0.5', '0', NULL, NULL)");
    store_.initDataBase_fromFunc("AppDelegate");
    store_.makeCompatibleWithNil_fromFunc("AppDelegate");
    EXPECT_TRUE(store_.getAllFromBookBag().empty());
    EXPECT_EQ(store_.getAllFromBookmark_FromFunc("AppDelegate").size(), 1u);
}

// In this older table some columns hold something other than their name says: pageindex has the
// author, other2 the image address and FileName the progress. "no" marks an online row and "yes" a
// package row; any other value, such as "maybe", is skipped.
TEST_F(SchemaMigrationTest, SecondMigrationCopiesOnlyRowsMarkedNoOrYes) {
    exec(
        "CREATE TABLE bookmark (bookid TEXT, bookname TEXT, chapterid TEXT, chaptername TEXT, pageindex "
        "TEXT, "
        "other2 TEXT, FileName TEXT, percent TEXT, isLocalOrNot TEXT, ChapterFileName TEXT)");
    exec(
        "INSERT INTO bookmark VALUES ('5', '书五', 'c5', '章五', '作者五', 'http://i/5.jpg', '12%', '0.75', "
        "'no', "
        "NULL)");
    // The author is the text "(null)", which is turned into "" here, the same as a real NULL. The
    // missing progress becomes "0".
    exec("INSERT INTO bookmark VALUES ('6', NULL, 'c6', NULL, '(null)', NULL, NULL, NULL, 'no', NULL)");
    exec("INSERT INTO bookmark VALUES ('7', '书七', NULL, '章', 'a', NULL, NULL, '1', 'no', NULL)");
    // Its chapter id "3" is replaced by the chapter file, and the package number 3 comes from the
    // 61_90 in that path. Author, image and progress are not taken over for a package row.
    exec(
        "INSERT INTO bookmark VALUES ('8', '书八', '3', '章八', 'x', 'y', 'z', '1', 'yes', "
        "'8_61_90/61.xml')");
    // Left out because "9.xml" has no folder naming the chapters, and the row after it because it
    // has no chapter file at all.
    exec("INSERT INTO bookmark VALUES ('9', '书九', NULL, '章', 'x', 'y', 'z', '1', 'yes', '9.xml')");
    exec("INSERT INTO bookmark VALUES ('10', '书十', '1', '章', 'x', 'y', 'z', '1', 'yes', NULL)");
    exec("INSERT INTO bookmark VALUES ('11', '书十一', 'c', '章', 'x', 'y', 'z', '1', 'maybe', 'f.xml')");

    store_.initDataBase_fromFunc("AppDelegate");
    store_.makeCompatibleWithYes_fromFunc("AppDelegate");

    auto marks = query(
        "SELECT bookid, bookname, chapterid, chaptername, author, type, createtime, userid, imgurl, "
        "progress, bagid, param1, param2 FROM bookmark_1 ORDER BY id");
    const std::string now = "1766016000.25";
    std::vector<Row> expected = {
        {"5", "书五", "c5", "章五", "作者五", "1", now, "", "http://i/5.jpg", "12%", std::nullopt, "75",
         "100"},
        {"6", "", "c6", "", "", "1", now, "", "", "0", std::nullopt, "0", "100"},
        {"8", "书八", "8_61_90/61.xml", "章八", "", "2", now, std::nullopt, std::nullopt, std::nullopt, "3",
         "100", "100"},
    };
    EXPECT_EQ(marks, expected);
    // Only history is copied here; the older bookmark table says nothing about packages in the
    // table of downloads.
    EXPECT_TRUE(store_.getAllFromBookBag().empty());
}

// Having the new tables is not enough to produce rows: without the old bookmark table there is no
// source to read.
TEST_F(SchemaMigrationTest, SecondMigrationWithoutTheOldTableCopiesNothing) {
    store_.initDataBase_fromFunc("AppDelegate");
    store_.makeCompatibleWithYes_fromFunc("AppDelegate");
    EXPECT_TRUE(query("SELECT id FROM bookmark_1").empty());
    EXPECT_EQ(store_.database(), nullptr);
}

// percent is a plain pointer so that NULL and an empty or unreadable text stay different inputs.
struct PercentCase {
    const char* percent;  // nullptr: NULL
    int param1;
};

class SchemaPercentConversionTest : public StoreTestHome,
                                    public ::testing::WithParamInterface<PercentCase> {};

// Runs the second migration on a single online row, so that param1 is the only thing that varies.
// param2 stays 100 whatever the percent was, even when it could not be read.
TEST_P(SchemaPercentConversionTest, OldPercentBecomesParam1) {
    exec(
        "CREATE TABLE bookmark (bookid TEXT, bookname TEXT, chapterid TEXT, chaptername TEXT, pageindex "
        "TEXT, "
        "other2 TEXT, FileName TEXT, percent TEXT, isLocalOrNot TEXT, ChapterFileName TEXT)");
    const char* p = GetParam().percent;
    // A null pointer has to become the bare word NULL. Putting quotes around it would store a
    // four-letter text and test something else.
    exec(std::string("INSERT INTO bookmark VALUES ('1', 'b', 'c', 'n', '', '', '', ") +
         (p ? "'" + std::string(p) + "'" : "NULL") + ", 'no', NULL)");
    store_.initDataBase_fromFunc("AppDelegate");
    store_.makeCompatibleWithYes_fromFunc("AppDelegate");
    auto history = store_.getAllFromBookmark_FromFunc("AppDelegate");
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]->param1, GetParam().param1);
    EXPECT_EQ(history[0]->param2, 100);
}

// The fraction is multiplied by 100 and cut towards zero: -0.019 gives -1.9 and then -1, where
// rounding would give -2. Leading blanks are accepted, text that is no number gives 0, and 1e30
// stops at the largest int instead of overflowing.
INSTANTIATE_TEST_SUITE_P(Cases, SchemaPercentConversionTest,
                         ::testing::Values(PercentCase{"0.5", 50}, PercentCase{nullptr, 0},
                                           PercentCase{"abc", 0}, PercentCase{"0.57", 57},
                                           PercentCase{" 0.333", 33}, PercentCase{"-0.019", -1},
                                           PercentCase{"1e30", 2147483647}));

// A new database's tables, indexes and triggers are made in one transaction, so the file is synced
// once rather than once a statement; setting up the schema a database already has writes nothing.
TEST_F(SchemaTest, ANewDatabaseIsSetUpInOneTransaction) {
    // Comes before the first setup because SQLite ties a connection to its VFS when it opens; a
    // connection opened earlier would not be counted.
    folia::test::SyncCountingVfs vfs;
    store_.initDataBase_fromFunc("AppDelegate");
    EXPECT_EQ(vfs.databaseSyncs(), 1);
    // Six names, one more than the tables compared column by column above: bookmark_1_changes is
    // created along with them. Without this check a setup that made only some tables could also
    // pass with one sync.
    EXPECT_EQ(query("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('bookbag', "
                    "'bookmark_1', 'searchList', 'booktag', 'subscriptiontable', 'bookmark_1_changes')"),
              std::vector<Row>{{"6"}});
    store_.initDataBase_fromFunc("AppDelegate");
    // The count covers both setups, so staying at 1 means the second added no sync.
    EXPECT_EQ(vfs.databaseSyncs(), 1);
}

}  // namespace

namespace {

// An operation goes on with the connection the one before it ended with: a file removed or replaced in
// between must be read as it now is, not through the connection to the file that is gone.
TEST_F(SchemaTest, AnOperationAfterTheFileWasRemovedOrReplacedReadsTheFileAtItsPath) {
    // Reads through store_ each time, because the store's own connection is what is being tested
    // here.
    auto titles = [this] {
        std::vector<std::string> list;
        for (const auto& item : store_.selectAllFromSearchlist())
            list.push_back(item->itemTitle().value_or(""));
        return list;
    };
    store_.initDataBase_fromFunc("AppDelegate");
    store_.addItemToSearchlist("kept");
    // Also makes the store read the original file before it is replaced, so there is an earlier
    // connection that could be out of date.
    ASSERT_EQ(titles(), std::vector<std::string>{"kept"});

    // A copy with another history, moved over the file.
    const auto copy = home_ / "copy.sqlite3";
    std::filesystem::copy_file(dbPath(), copy);
    // The copy is changed through SQLite directly, so the store gets no hint that anything
    // happened.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(copy.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "UPDATE searchList SET title = 'moved in'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the move so that the changed file is complete and no connection still holds it
    // under its old name.
    sqlite3_close(db);
    // The rename puts a different file at the same path. A connection to the old one would go on
    // working and still answer "kept", so an open connection is no proof that the path is
    // unchanged.
    std::filesystem::rename(copy, dbPath());
    EXPECT_EQ(titles(), std::vector<std::string>{"moved in"});

    // Now the path is empty, and setup has to create the tables in a new file. Finding no titles
    // shows that it didn't go on in the removed one.
    std::filesystem::remove(dbPath());
    store_.initDataBase_fromFunc("AppDelegate");
    EXPECT_EQ(titles(), std::vector<std::string>{});
    store_.addItemToSearchlist("new");
    EXPECT_EQ(query("SELECT title FROM searchList"), std::vector<Row>{{"new"}});
}

}  // namespace
