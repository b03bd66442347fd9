#include "store/data.h"

#include <cmath>
#include <limits>

#include "foundation/Clock.h"
#include "foundation/Defaults.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/TextValue.h"
#include "service/BreadcrumbScope.h"
#include "store/SqliteStatement.h"
#include "store/SqliteTransaction.h"

namespace {

constexpr const char* kDatabaseFile = "bookmark.sqlite3";
constexpr const char* kDownloadsFolder = "Foliadownloads";

constexpr const char* kCreateTables[] = {
    "CREATE TABLE IF NOT EXISTS bookbag (id INTEGER PRIMARY KEY ASC, bookname text, bookid text, bagid text, "
    "bagname text, authorname text, url text, state text, time text, other text, other1 text, other2 text)",
    "CREATE TABLE IF NOT EXISTS bookmark_1 (id INTEGER PRIMARY KEY ASC, bookid TEXT NOT NULL, bookname TEXT "
    "NOT "
    "NULL, chapterid TEXT NOT NULL, chaptername TEXT NOT NULL, chapternumber INTEGER DEFAULT 0, author TEXT "
    "NOT "
    "NULL, type INTEGER DEFAULT 0, createtime TEXT NOT NULL, isupdate INTEGER DEFAULT 0, isdelete INTEGER "
    "DEFAULT "
    "0, userid TEXT, imgurl TEXT, progress TEXT, bagid TEXT, param1 TEXT DEFAULT 0, param2 TEXT DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS searchList (id INTEGER PRIMARY KEY ASC, title TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS booktag (id INTEGER PRIMARY KEY ASC, bookid TEXT NOT NULL, bookname TEXT NOT "
    "NULL, chapterid TEXT NOT NULL, chaptername TEXT NOT NULL, createtime TEXT NOT NULL, type INTEGER "
    "DEFAULT 0, "
    "bagid TEXT, chapterfile TEXT, description TEXT NOT NULL, wordindex INTEGER DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS subscriptiontable (id INTEGER PRIMARY KEY ASC, userid TEXT NOT NULL, bookid "
    "TEXT "
    "NOT NULL, createtime INTEGER DEFAULT 0, subscriptionId TEXT NOT NULL, type TEXT)",
};

constexpr const char* kInsertOnlineBookmark =
    "INSERT INTO bookmark_1 (bookid, bookname, chapterid, chaptername, author, type, createtime, userid, "
    "imgurl, "
    "progress, param1, param2) VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?)";
constexpr const char* kInsertLocalBookmark =
    "INSERT INTO bookmark_1 (bookid, bookname, chapterid, chaptername, author, type, createtime, bagid, "
    "param1, "
    "param2) VALUES (?, ?, ?, ?, ?, 2, ?, ?, ?, ?)";
constexpr const char* kBookmarkColumns =
    "SELECT bookid, bookname, chapterid, chaptername, chapternumber, type, createtime, isupdate, author, "
    "imgurl, "
    "progress, bagid, param1, param2 FROM bookmark_1";
constexpr const char* kInsertPackage =
    "INSERT INTO bookbag (bookname, bookid, bagid, bagname, authorname, url, state, time, other) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '')";

void storeLog(const std::string& line) {
    fnd::Log::write(fnd::LogLevel::Info, line);
}

// The time of a write as the store keeps it: seconds since 1970 with two decimals.
std::string nowText() {
    return fnd::format("%.2f", fnd::Clock::current().wallNow());
}

// The whole seconds of the stored time text.
int64_t wholeSeconds(const std::string& timeText) {
    return fnd::intValue(timeText);
}

std::string orEmpty(const std::optional<std::string>& text) {
    return text ? *text : std::string();
}

// An old reading position: the percent text read as a number, times 100 in single precision, truncated.
// Values that do not fit an integer are held at its ends.
int percentTimes100(const std::optional<std::string>& percent) {
    if (!percent) return 0;
    float value = static_cast<float>(fnd::floatValue(*percent)) * 100.0f;
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0f) return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// An id that can be used as part of a file name inside the downloads folder.
bool isSafeId(const std::optional<std::string>& id) {
    if (!id) return false;
    for (char c : *id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-';
        if (!ok) return false;
    }
    return true;
}

// A phone or an e-mail address is bound to the account.
bool isMember() {
    auto& defaults = fnd::Defaults::standard();
    auto mobile = defaults.stringForKey("mobile");
    if (mobile && !mobile->empty()) return true;
    auto email = defaults.stringForKey("email");
    return email && !email->empty();
}

// Closes the operation's connection on every way out.
class OperationScope {
public:
    explicit OperationScope(SqliteConnection& connection) : connection_(connection) {}
    ~OperationScope() { connection_.close(); }
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

private:
    SqliteConnection& connection_;
};

std::shared_ptr<Item> packageItem(const SqliteStatement& row) {
    auto item = std::make_shared<Item>();
    item->setItemTitle(row.columnText(0));
    item->setItemId(row.columnText(1));
    item->setBagid(row.columnText(2));
    item->setBagname(row.columnText(3));
    item->setAuthorname(row.columnText(4));
    item->setState(row.columnText(5));
    return item;
}

}  // namespace

std::string data::dataFilePath() const {
    return (fnd::Paths::documents() / kDatabaseFile).string();
}

bool data::openDatabase() {
    fnd::Paths::makeFolders(fnd::Paths::documents());
    return database_.open(dataFilePath());
}

data::Text data::getDocumentPath() const {
    auto documents = fnd::Paths::documents();
    if (documents.empty()) return std::nullopt;
    return documents.string();
}

// ---- Schema and migrations ----

void data::initDataBase_fromFunc(const std::string& fromFunc) {
    BreadcrumbScope breadcrumb("data_initDataBase", fromFunc);
    if (!openDatabase()) return;
    OperationScope scope(database_);
    for (const char* sql : kCreateTables) database_.execute(sql);
}

void data::makeCompatibleWithNil_fromFunc(const std::string& fromFunc) {
    BreadcrumbScope breadcrumb("data_makeCompatibleWithNil", fromFunc);
    struct OldPackage {
        std::string bookname, bookid, bagid, bagname, authorname;
        int64_t state;
    };
    std::vector<OldPackage> packages;
    {
        if (!openDatabase()) return;
        OperationScope scope(database_);
        SqliteStatement read(database_,
                             "SELECT BOOKNAME, BOOKID, BAGID, BAGNAME, AUTHORNAME, STATE FROM BookBagTab");
        while (read.stepRow()) {
            packages.push_back({orEmpty(read.columnText(0)), orEmpty(read.columnText(1)),
                                orEmpty(read.columnText(2)), orEmpty(read.columnText(3)),
                                orEmpty(read.columnText(4)), read.columnInt64(5)});
        }
    }
    for (const auto& p : packages) {
        insertIntoBookBagBookidBagidBagnameAuthornameUrlState(
            p.bookname, p.bookid, p.bagid, p.bagname, p.authorname, std::string(), std::to_string(p.state));
    }

    if (!openDatabase()) return;
    OperationScope scope(database_);
    {
        SqliteStatement read(database_,
                             "SELECT bookid, bookname, chapterid, chaptername, percent FROM tb_book "
                             "WHERE isLocalOrNot = ?");
        read.bindText(1, "0");
        SqliteStatement insert(database_, kInsertOnlineBookmark);
        while (read.stepRow()) {
            auto bookid = read.columnText(0);
            auto chapterid = read.columnText(2);
            if (!bookid || !chapterid) continue;
            insert.reset();
            insert.bindText(1, bookid);
            insert.bindText(2, orEmpty(read.columnText(1)));
            insert.bindText(3, chapterid);
            insert.bindText(4, orEmpty(read.columnText(3)));
            insert.bindText(5, std::string());
            insert.bindText(6, nowText());
            insert.bindText(7, std::string());
            insert.bindText(8, std::string());
            insert.bindText(9, "0");
            insert.bindInt(10, percentTimes100(read.columnText(4)));
            insert.bindInt(11, 100);
            insert.run();
        }
    }
    {
        SqliteStatement read(
            database_,
            "SELECT bookid, bookname, ChapterFileName, chaptername, FileName, percent FROM tb_book "
            "WHERE isLocalOrNot != ?");
        read.bindText(1, "0");
        SqliteStatement insert(database_, kInsertLocalBookmark);
        while (read.stepRow()) {
            auto bookid = read.columnText(0);
            auto chapterFile = read.columnText(2);
            auto fileName = read.columnText(4);
            if (!bookid || !chapterFile || !fileName) continue;
            auto parts = split(*fileName, '_');
            if (parts.size() < 3) continue;
            std::string bagid = std::to_string(fnd::intValue32(parts[2]) / 30);
            if (bagid == "0") bagid = "1";
            insert.reset();
            insert.bindText(1, bookid);
            insert.bindText(2, orEmpty(read.columnText(1)));
            insert.bindText(3, chapterFile);
            insert.bindText(4, orEmpty(read.columnText(3)));
            insert.bindText(5, std::string());
            insert.bindText(6, nowText());
            insert.bindText(7, bagid);
            insert.bindInt(8, percentTimes100(read.columnText(5)));
            insert.bindInt(9, 100);
            insert.run();
        }
    }
}

void data::makeCompatibleWithYes_fromFunc(const std::string& fromFunc) {
    BreadcrumbScope breadcrumb("data_makeCompatibleWithYes", fromFunc);
    if (!openDatabase()) return;
    OperationScope scope(database_);
    {
        SqliteStatement read(
            database_,
            "SELECT bookid, bookname, chapterid, chaptername, pageindex, other2, FileName, percent "
            "FROM bookmark WHERE isLocalOrNot = ?");
        read.bindText(1, "no");
        SqliteStatement insert(database_, kInsertOnlineBookmark);
        while (read.stepRow()) {
            auto bookid = read.columnText(0);
            auto chapterid = read.columnText(2);
            if (!bookid || !chapterid) continue;
            auto author = read.columnText(4);
            if (author == "(null)") author.reset();
            auto progress = read.columnText(6);
            insert.reset();
            insert.bindText(1, bookid);
            insert.bindText(2, orEmpty(read.columnText(1)));
            insert.bindText(3, chapterid);
            insert.bindText(4, orEmpty(read.columnText(3)));
            insert.bindText(5, orEmpty(author));
            insert.bindText(6, nowText());
            insert.bindText(7, std::string());
            insert.bindText(8, orEmpty(read.columnText(5)));
            insert.bindText(9, progress ? *progress : std::string("0"));
            insert.bindInt(10, percentTimes100(read.columnText(7)));
            insert.bindInt(11, 100);
            insert.run();
        }
    }
    {
        SqliteStatement read(database_,
                             "SELECT bookid, bookname, ChapterFileName, chaptername, chapterid, percent "
                             "FROM bookmark WHERE isLocalOrNot = ?");
        read.bindText(1, "yes");
        SqliteStatement insert(database_, kInsertLocalBookmark);
        while (read.stepRow()) {
            auto bookid = read.columnText(0);
            auto chapterFile = read.columnText(2);
            auto chapterid = read.columnText(4);
            if (!bookid || !chapterFile || !chapterid) continue;
            insert.reset();
            insert.bindText(1, bookid);
            insert.bindText(2, orEmpty(read.columnText(1)));
            insert.bindText(3, chapterFile);
            insert.bindText(4, orEmpty(read.columnText(3)));
            insert.bindText(5, std::string());
            insert.bindText(6, nowText());
            insert.bindText(7, chapterid);
            insert.bindInt(8, percentTimes100(read.columnText(5)));
            insert.bindInt(9, 100);
            insert.run();
        }
    }
}

// ---- Reading history ----

void data::
    saveOnlineBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndUseridAndImgurlAndProgressAndParam1AndParam2FromFunc(
        const Text& bookid, const Text& bookname, const Text& chapterid, const Text& chaptername,
        const Text& author, const Text& userid, const Text& imgurl, const Text& progress, int param1,
        int param2, const std::string& fromFunc) {
    BreadcrumbScope breadcrumb("data_saveOnlineBookmark", fromFunc);
    if (!openDatabase()) return;
    OperationScope scope(database_);
    SqliteTransaction transaction(database_);
    {
        SqliteStatement remove(database_, "DELETE FROM bookmark_1 WHERE bookid = ? AND type = 1");
        remove.bindText(1, bookid);
        remove.run();
    }
    SqliteStatement insert(database_, kInsertOnlineBookmark);
    insert.bindText(1, bookid);
    insert.bindText(2, bookname);
    insert.bindText(3, chapterid);
    insert.bindText(4, chaptername);
    insert.bindText(5, author);
    insert.bindText(6, nowText());
    insert.bindText(7, userid);
    insert.bindText(8, imgurl);
    insert.bindText(9, progress);
    insert.bindInt(10, param1);
    insert.bindInt(11, param2);
    if (insert.run()) transaction.commit();
}

void data::
    saveLocalBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndBagidAndParam1AndParam2FromFunc(
        const Text& bookid, const Text& bookname, const Text& chapterid, const Text& chaptername,
        const Text& author, const Text& bagid, int param1, int param2, const std::string& fromFunc) {
    BreadcrumbScope breadcrumb("data_saveOnlineBookmark", fromFunc);
    if (!openDatabase()) return;
    OperationScope scope(database_);
    SqliteTransaction transaction(database_);
    {
        SqliteStatement remove(database_, "DELETE FROM bookmark_1 WHERE bookid = ? AND type = 2");
        remove.bindText(1, bookid);
        remove.run();
    }
    SqliteStatement insert(database_, kInsertLocalBookmark);
    insert.bindText(1, bookid);
    insert.bindText(2, bookname);
    insert.bindText(3, chapterid);
    insert.bindText(4, chaptername);
    insert.bindText(5, author);
    insert.bindText(6, nowText());
    insert.bindText(7, bagid);
    insert.bindInt(8, param1);
    insert.bindInt(9, param2);
    if (insert.run()) transaction.commit();
}

data::Bookmarks data::readBookmarks(const Text* bookid) {
    Bookmarks list;
    if (!openDatabase()) return list;
    OperationScope scope(database_);
    std::string sql = kBookmarkColumns;
    sql += bookid ? " WHERE bookid = ? ORDER BY id DESC" : " ORDER BY id DESC";
    SqliteStatement read(database_, sql.c_str());
    if (bookid) read.bindText(1, *bookid);
    const std::string readName = bookid ? "data_getAllBookmarkOfBookid" : "data_getAllFromBookmark";
    while (read.stepRow()) {
        if (read.columnInt(5) == 1) {
            list.push_back(
                bookMarkItem::
                    oneOnlineBookmarkWithBookidAndBooknameAndChapteridAndChapternameAndChapterNumberAndCreatetimeAndIsupdateAndAuthorAndImgurlAndProgressAndParam1AndParam2FromFunc(
                        read.columnText(0), read.columnText(1), read.columnText(2), read.columnText(3),
                        read.columnInt(4), read.columnText(6), read.columnInt(7), read.columnText(8),
                        read.columnText(9), read.columnText(10), read.columnInt(12), read.columnInt(13),
                        readName));
        } else {
            list.push_back(
                bookMarkItem::
                    oneLocalBookmarkWithBookidAndBooknameAndChapteridAndChapternameAndChapterNumberAndCreatetimeAndIsupdateAndAuthorAndBagidAndParam1AndParam2FromFunc(
                        read.columnText(0), read.columnText(1), read.columnText(2), read.columnText(3),
                        read.columnInt(4), read.columnText(6), read.columnInt(7), read.columnText(8),
                        read.columnText(11), read.columnInt(12), read.columnInt(13), readName));
        }
    }
    return list;
}

data::Bookmarks data::getAllFromBookmark_FromFunc(const std::string& fromFunc) {
    BreadcrumbScope breadcrumb("data_getAllFromBookmark", fromFunc);
    return readBookmarks(nullptr);
}

data::Bookmarks data::getAllBookMarkOfBookidFromFunc(const Text& bookid, const std::string& fromFunc) {
    BreadcrumbScope breadcrumb("data_getAllBookmarkOfBookid", fromFunc);
    return readBookmarks(&bookid);
}

void data::setIsupdateIsupdateFromFunc(const Text& bookid, int isupdate, const std::string& fromFunc) {
    BreadcrumbScope breadcrumb("data_setIsupdate", fromFunc);
    if (!openDatabase()) return;
    OperationScope scope(database_);
    SqliteStatement update(database_, "UPDATE bookmark_1 SET isupdate = ? WHERE bookid = ?");
    update.bindInt(1, isupdate);
    update.bindText(2, bookid);
    update.run();
}

void data::deleteBookmarkOfBookidAndTypeFromFunc(const Text& bookid, int type, const std::string& fromFunc) {
    BreadcrumbScope breadcrumb("data_deleteBookmark", fromFunc);
    if (!openDatabase()) return;
    OperationScope scope(database_);
    SqliteStatement remove(database_, "DELETE FROM bookmark_1 WHERE bookid = ? AND type = ?");
    remove.bindText(1, bookid);
    remove.bindInt(2, type);
    remove.run();
}

std::shared_ptr<bookMarkItem> data::checkBookmarkOfBookidAndTypeFromFunc(const Text& bookid, int type,
                                                                         const std::string& fromFunc) {
    BreadcrumbScope breadcrumb("data_checkBookmark", fromFunc);
    if (!openDatabase()) return nullptr;
    OperationScope scope(database_);
    SqliteStatement read(
        database_,
        "SELECT chapterid, bagid, param1, param2 FROM bookmark_1 WHERE bookid = ? AND type = ? "
        "ORDER BY id DESC LIMIT 1");
    read.bindText(1, bookid);
    read.bindInt(2, type);
    if (!read.stepRow()) return nullptr;
    auto item = std::make_shared<bookMarkItem>();
    item->chapterid = read.columnText(0);
    item->bagid = read.columnText(1);
    item->param1 = read.columnInt(2);
    item->param2 = read.columnInt(3);
    return item;
}

// ---- In-chapter bookmarks ----

void data::saveOnlineBookTag_BookidAndBooknameAndChapteridAndChapternameAndDescriptionAndWordindex(
    const Text& bookid, const Text& bookname, const Text& chapterid, const Text& chaptername,
    const Text& description, int wordindex) {
    if (!openDatabase()) return;
    OperationScope scope(database_);
    SqliteStatement insert(database_,
                           "INSERT INTO booktag (bookid, bookname, chapterid, chaptername, createtime, type, "
                           "description, wordindex) VALUES (?, ?, ?, ?, ?, 1, ?, ?)");
    insert.bindText(1, bookid);
    insert.bindText(2, bookname);
    insert.bindText(3, chapterid);
    insert.bindText(4, chaptername);
    insert.bindText(5, nowText());
    insert.bindText(6, description);
    insert.bindInt(7, wordindex);
    insert.run();
}

void data::
    saveLocalBookTag_BookidAndBooknameAndChapteridAndChapternameAndBagidAndChapterfileAndDescriptionAndWordindex(
        const Text& bookid, const Text& bookname, const Text& chapterid, const Text& chaptername,
        const Text& bagid, const Text& chapterfile, const Text& description, int wordindex) {
    if (!openDatabase()) return;
    OperationScope scope(database_);
    SqliteStatement insert(
        database_,
        "INSERT INTO booktag (bookid, bookname, chapterid, chaptername, createtime, type, bagid, "
        "chapterfile, description, wordindex) VALUES (?, ?, ?, ?, ?, 2, ?, ?, ?, ?)");
    insert.bindText(1, bookid);
    insert.bindText(2, bookname);
    insert.bindText(3, chapterid);
    insert.bindText(4, chaptername);
    insert.bindText(5, nowText());
    insert.bindText(6, bagid);
    insert.bindText(7, chapterfile);
    insert.bindText(8, description);
    insert.bindInt(9, wordindex);
    insert.run();
}

void data::deleteBookTag_BookidAndChapteridAndTypeFromTo(const Text& bookid, const Text& chapterid, int type,
                                                         int from, int to) {
    if (!openDatabase()) return;
    OperationScope scope(database_);
    const char* sql = to == -1 ? "DELETE FROM booktag WHERE bookid = ? AND chapterid = ? AND type = ? "
                                 "AND wordindex >= ?"
                               : "DELETE FROM booktag WHERE bookid = ? AND chapterid = ? AND type = ? "
                                 "AND wordindex >= ? AND wordindex <= ?";
    SqliteStatement remove(database_, sql);
    remove.bindText(1, bookid);
    remove.bindText(2, chapterid);
    remove.bindInt(3, type);
    remove.bindInt(4, from);
    if (to != -1) remove.bindInt(5, to);
    remove.run();
}

void data::deleteBookTag_BookidAndChapteridAndTypeAndWordIndex(const Text& bookid, const Text& chapterid,
                                                               int type, int wordIndex) {
    if (!openDatabase()) return;
    OperationScope scope(database_);
    SqliteStatement remove(
        database_, "DELETE FROM booktag WHERE bookid = ? AND chapterid = ? AND type = ? AND wordindex = ?");
    remove.bindText(1, bookid);
    remove.bindText(2, chapterid);
    remove.bindInt(3, type);
    remove.bindInt(4, wordIndex);
    remove.run();
}

bool data::isTagOfBookidAndChapteridAndTypeFromTo(const Text& bookid, const Text& chapterid, int type,
                                                  int from, int to) {
    if (!openDatabase()) return false;
    OperationScope scope(database_);
    SqliteStatement read(database_,
                         "SELECT id FROM booktag WHERE bookid = ? AND chapterid = ? AND type = ? "
                         "AND wordindex >= ? AND wordindex <= ?");
    read.bindText(1, bookid);
    read.bindText(2, chapterid);
    read.bindInt(3, type);
    read.bindInt(4, from);
    read.bindInt(5, to);
    return read.stepRow();
}

data::Tags data::getAllBooktagsOfBookidIsLocal(const Text& bookid, bool isLocal) {
    Tags list;
    if (!openDatabase()) return list;
    OperationScope scope(database_);
    const char* sql =
        isLocal ? "SELECT bookid, bookname, chapterid, chaptername, createtime, type, bagid, "
                  "chapterfile, description, wordindex FROM booktag WHERE bookid = ? AND type = 2 "
                  "ORDER BY id DESC"
                : "SELECT bookid, bookname, chapterid, chaptername, createtime, type, bagid, "
                  "chapterfile, description, wordindex FROM booktag WHERE bookid = ? ORDER BY id DESC";
    SqliteStatement read(database_, sql);
    read.bindText(1, bookid);
    while (read.stepRow()) {
        auto tag = std::make_shared<BookTagInfo>();
        tag->bookid = read.columnText(0);
        tag->bookname = read.columnText(1);
        tag->chapterid = read.columnText(2);
        tag->chaptername = read.columnText(3);
        tag->createtime = read.columnText(4);
        tag->type = read.columnInt(5);
        if (tag->type == 2) {
            tag->bagid = read.columnText(6);
            tag->chapterfile = read.columnText(7);
        }
        tag->description = read.columnText(8);
        tag->wordindex = read.columnInt(9);
        list.push_back(std::move(tag));
    }
    return list;
}

// ---- Book packages ----

void data::insertIntoBookBagBookidBagidBagnameAuthornameUrlState(const Text& bookname, const Text& bookid,
                                                                 const Text& bagid, const Text& bagname,
                                                                 const Text& authorname, const Text& url,
                                                                 const Text& state) {
    if (!openDatabase()) return;
    OperationScope scope(database_);
    storeLog(std::string("sql====") + kInsertPackage);
    SqliteStatement insert(database_, kInsertPackage);
    insert.bindText(1, bookname);
    insert.bindText(2, bookid);
    insert.bindText(3, bagid);
    insert.bindText(4, bagname);
    insert.bindText(5, authorname);
    insert.bindText(6, url);
    insert.bindText(7, state);
    insert.bindText(8, nowText());
    if (insert.run()) storeLog("status2 == SQLITE_OK存书包 添加成功");
}

void data::changeBagStateBagidState(const Text& bookid, const Text& bagid, const Text& state) {
    if (!openDatabase()) return;
    OperationScope scope(database_);
    SqliteStatement update(database_, "UPDATE bookbag SET state = ? WHERE bookid = ? AND bagid = ?");
    update.bindText(1, state);
    update.bindText(2, bookid);
    update.bindText(3, bagid);
    update.run();
}

data::Items data::getAllFromBookBag() {
    Items list;
    if (!openDatabase()) return list;
    OperationScope scope(database_);
    SqliteStatement read(
        database_,
        "SELECT bookname, bookid, bagid, bagname, authorname, state FROM bookbag ORDER BY id DESC");
    while (read.stepRow()) list.push_back(packageItem(read));
    return list;
}

std::shared_ptr<Item> data::getDataFromBookBagOfBookidBagid(const Text& bookid, const Text& bagid) {
    if (!openDatabase()) return std::make_shared<Item>();
    OperationScope scope(database_);
    SqliteStatement read(database_,
                         "SELECT bookname, bookid, bagid, bagname, authorname, state FROM bookbag "
                         "WHERE bookid = ? AND bagid = ? ORDER BY id DESC LIMIT 1");
    read.bindText(1, bookid);
    read.bindText(2, bagid);
    if (!read.stepRow()) return std::make_shared<Item>();
    return packageItem(read);
}

// The status of a package from its newest row alone: 0, 1 or 3, or -1 when there is no usable row.
int data::packageState(const Text& bookid, const Text& bagid) {
    if (!openDatabase()) return -1;
    OperationScope scope(database_);
    SqliteStatement read(
        database_,
        "SELECT bookid, state FROM bookbag WHERE bookid = ? AND bagid = ? ORDER BY id DESC LIMIT 1");
    read.bindText(1, bookid);
    read.bindText(2, bagid);
    if (!read.stepRow()) return -1;
    auto state = read.columnText(1);
    if (state == "0" || state == "1") return 0;
    if (state == "2") return 1;
    if (state == "3") return 3;
    return -1;
}

int data::isLoadOfBookidBagid(const Text& bookid, const Text& bagid) {
    int status = packageState(bookid, bagid);
    if (status >= 0) return status;
    size_t count = getAllFromBookBag().size();
    size_t quota = isMember() ? 12 : 10;
    return count < quota ? 6 : 2;
}

int data::isOfBookidBagid(const Text& bookid, const Text& bagid) {
    int status = packageState(bookid, bagid);
    return status >= 0 ? status : 6;
}

void data::deletefileBagid(const Text& bookid, const Text& bagid) {
    if (!isSafeId(bookid) || !isSafeId(bagid)) {
        storeLog("package files not removed: unusable id");
        return;
    }
    auto documents = getDocumentPath();
    if (!documents) return;
    fnd::Paths::path downloads = fnd::Paths::path(*documents) / kDownloadsFolder;
    fnd::Paths::removeFile(downloads / (*bookid + *bagid + ".flb"));
    // Computed wide: 30 times any 32-bit package number fits.
    long long n = fnd::intValue32(*bagid);
    std::string range = fnd::format("%lld_%lld", 30 * n - 29, 30 * n);
    fnd::Paths::removeTree(downloads / (*bookid + "_" + range));
}

bool data::deleteFromBookBagOfBookidBagid(const Text& bookid, const Text& bagid) {
    deletefileBagid(bookid, bagid);
    if (!openDatabase()) return false;
    OperationScope scope(database_);
    SqliteStatement remove(database_, "DELETE FROM bookbag WHERE bookid = ? AND bagid = ?");
    remove.bindText(1, bookid);
    remove.bindText(2, bagid);
    if (!remove.run()) return false;
    SqliteStatement removeBookmark(database_,
                                   "DELETE FROM bookmark_1 WHERE bookid = ? AND type = 2 AND bagid = ?");
    removeBookmark.bindText(1, bookid);
    removeBookmark.bindText(2, bagid);
    removeBookmark.run();
    return true;
}

bool data::deleteOldBag() {
    if (!openDatabase()) return false;
    OperationScope scope(database_);
    int64_t bestId = 10000000;
    bool chosen = false;
    Text bookid, bagid;
    {
        SqliteStatement read(database_, "SELECT id, bookid, bagid FROM bookbag");
        while (read.stepRow()) {
            int64_t id = read.columnInt64(0);
            if (id < bestId) {
                bestId = id;
                bookid = read.columnText(1);
                bagid = read.columnText(2);
                chosen = true;
            }
        }
    }
    if (!chosen) return false;
    deletefileBagid(bookid, bagid);
    SqliteStatement remove(database_, "DELETE FROM bookbag WHERE id = ?");
    remove.bindInt(1, bestId);
    if (!remove.run()) return false;
    SqliteStatement removeBookmark(database_,
                                   "DELETE FROM bookmark_1 WHERE bookid = ? AND type = 2 AND bagid = ?");
    removeBookmark.bindText(1, bookid);
    removeBookmark.bindText(2, bagid);
    removeBookmark.run();
    return true;
}

// ---- Search history ----

void data::addItemToSearchlist(const Text& term) {
    if (!openDatabase()) return;
    OperationScope scope(database_);
    SqliteTransaction transaction(database_);
    {
        SqliteStatement remove(database_, "DELETE FROM searchList WHERE title = ?");
        remove.bindText(1, term);
        remove.run();
    }
    SqliteStatement insert(database_, "INSERT INTO searchList (title) VALUES (?)");
    insert.bindText(1, term);
    if (insert.run()) {
        transaction.commit();
        storeLog("status2 == SQLITE_OK存历史记录 添加成功");
    }
}

data::Items data::selectAllFromSearchlist() {
    Items list;
    if (!openDatabase()) return list;
    OperationScope scope(database_);
    SqliteStatement read(database_, "SELECT title FROM searchList ORDER BY id DESC");
    while (read.stepRow()) {
        auto item = std::make_shared<Item>();
        item->setItemTitle(read.columnText(0));
        list.push_back(std::move(item));
    }
    return list;
}

void data::deleteAll() {
    if (!openDatabase()) return;
    OperationScope scope(database_);
    database_.execute("DELETE FROM searchList");
}

// ---- Follow and collect ids ----

void data::setId(const Text& bookid, const Text& userid, const Text& id, const char* type, bool logTime) {
    if (!openDatabase()) return;
    OperationScope scope(database_);
    SqliteTransaction transaction(database_);
    {
        SqliteStatement remove(database_,
                               "DELETE FROM subscriptiontable WHERE bookid = ? AND userid = ? AND type = ?");
        remove.bindText(1, bookid);
        remove.bindText(2, userid);
        remove.bindText(3, std::string(type));
        remove.run();
    }
    int64_t seconds = wholeSeconds(nowText());
    if (logTime) storeLog(fnd::format("===22===%lld", static_cast<long long>(seconds)));
    SqliteStatement insert(database_,
                           "INSERT INTO subscriptiontable (userid, bookid, createtime, subscriptionId, type) "
                           "VALUES (?, ?, ?, ?, ?)");
    insert.bindText(1, userid);
    insert.bindText(2, bookid);
    insert.bindInt(3, seconds);
    insert.bindText(4, id);
    insert.bindText(5, std::string(type));
    if (insert.run()) transaction.commit();
}

std::string data::getId(const Text& bookid, const Text& userid, const char* type) {
    if (!openDatabase()) return std::string();
    OperationScope scope(database_);
    SqliteStatement read(
        database_,
        "SELECT subscriptionId FROM subscriptiontable WHERE bookid = ? AND userid = ? AND type = ? "
        "ORDER BY id");
    read.bindText(1, bookid);
    read.bindText(2, userid);
    read.bindText(3, std::string(type));
    std::string id;
    while (read.stepRow()) id = orEmpty(read.columnText(0));
    return id;
}

void data::setBookIdUserIdWithSubscriptionId(const Text& bookid, const Text& userid,
                                             const Text& subscriptionId) {
    setId(bookid, userid, subscriptionId, "subscription", true);
}

std::string data::getRealDataWithBookIdAndUserId(const Text& bookid, const Text& userid) {
    return getId(bookid, userid, "subscription");
}

void data::setBookIdUserIdWithColId(const Text& bookid, const Text& userid, const Text& colId) {
    setId(bookid, userid, colId, "collection", false);
}

std::string data::getRealCollectionDataWithBookIdAndUserId(const Text& bookid, const Text& userid) {
    return getId(bookid, userid, "collection");
}

void data::clearSubscriptiontable() {
    int64_t cutoff = wholeSeconds(nowText()) - 86400;
    if (!openDatabase()) return;
    OperationScope scope(database_);
    std::vector<int64_t> stale;
    {
        SqliteStatement read(database_, "SELECT id, createtime FROM subscriptiontable");
        while (read.stepRow()) {
            if (read.columnInt64(1) < cutoff) stale.push_back(read.columnInt64(0));
        }
    }
    SqliteStatement remove(database_, "DELETE FROM subscriptiontable WHERE id = ?");
    for (int64_t id : stale) {
        remove.reset();
        remove.bindInt(1, id);
        remove.run();
    }
}
