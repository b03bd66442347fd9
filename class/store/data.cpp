#include "store/data.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <limits>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Paths.h"
#include "foundation/TextValue.h"
#include "service/BreadcrumbScope.h"
#include "service/TextSplit.h"
#include "store/SqliteStatement.h"
#include "store/SqliteTransaction.h"
#include "util/Utils.h"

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
    // Lookups of a book's history by kind and of a chapter's tags, so that saving a position or
    // reading a chapter's bookmarks does not scan every book's rows. Added beside the tables (an older
    // database gains them at the next launch); no row or column changes.
    "CREATE INDEX IF NOT EXISTS bookmark_1_bookid_type ON bookmark_1 (bookid, type)",
    "CREATE INDEX IF NOT EXISTS booktag_bookid_chapterid ON booktag (bookid, chapterid)",
    // The history's count of changes: every row added or removed, and every change of a row's book or
    // id, counts one, however it is made. The stamp tells this file from another made at the same path
    // later. The shelf's outline kept in memory (KeptOutline) is good while the count it was kept at
    // is still the file's.
    "CREATE TABLE IF NOT EXISTS bookmark_1_changes (id INTEGER PRIMARY KEY CHECK (id = 1), stamp TEXT NOT "
    "NULL, changes INTEGER NOT NULL)",
    "INSERT OR IGNORE INTO bookmark_1_changes (id, stamp, changes) VALUES (1, lower(hex(randomblob(8))), 0)",
    "CREATE TRIGGER IF NOT EXISTS bookmark_1_added AFTER INSERT ON bookmark_1 BEGIN UPDATE "
    "bookmark_1_changes "
    "SET changes = changes + 1; END",
    "CREATE TRIGGER IF NOT EXISTS bookmark_1_removed AFTER DELETE ON bookmark_1 BEGIN UPDATE "
    "bookmark_1_changes SET changes = changes + 1; END",
    "CREATE TRIGGER IF NOT EXISTS bookmark_1_moved AFTER UPDATE OF id, bookid ON bookmark_1 BEGIN UPDATE "
    "bookmark_1_changes SET changes = changes + 1; END",
};

constexpr const char* kInsertOnlineBookmark =
    "INSERT INTO bookmark_1 (bookid, bookname, chapterid, chaptername, author, type, createtime, userid, "
    "imgurl, "
    "progress, param1, param2) VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?)";
constexpr const char* kInsertLocalBookmark =
    "INSERT INTO bookmark_1 (bookid, bookname, chapterid, chaptername, author, type, createtime, bagid, "
    "param1, "
    "param2) VALUES (?, ?, ?, ?, ?, 2, ?, ?, ?, ?)";
constexpr const char* kKeepOnlinePosition =
    "UPDATE bookmark_1 SET bookname = ?, chapterid = ?, chaptername = ?, author = ?, createtime = ?, imgurl "
    "= ?, "
    "progress = ?, param1 = ?, param2 = ? WHERE bookid = ? AND type = 1";
constexpr const char* kKeepLocalPosition =
    "UPDATE bookmark_1 SET bookname = ?, chapterid = ?, chaptername = ?, author = ?, createtime = ?, bagid = "
    "?, "
    "param1 = ?, param2 = ? WHERE bookid = ? AND type = 2";
constexpr const char* kBookmarkColumns =
    "SELECT bookid, bookname, chapterid, chaptername, chapternumber, type, createtime, isupdate, author, "
    "imgurl, "
    "progress, bagid, param1, param2 FROM bookmark_1";
constexpr const char* kInsertPackage =
    "INSERT INTO bookbag (bookname, bookid, bagid, bagname, authorname, url, state, time, other) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '')";

uint64_t& booktagWrites() {
    static uint64_t count = 0;
    return count;
}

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

// The connection the thread's last operation ended with, kept open for its next one on the same file.
// A new connection reads and parses the whole schema before its first statement, which costs more than
// most operations themselves (a launch makes three in a row). A kept connection holds no transaction
// and no statement, so it locks nothing; one whose file was removed or replaced is closed, not used.
class ParkedConnection {
public:
    static ParkedConnection& forThisThread() {
        thread_local ParkedConnection parked;
        return parked;
    }

    // The operation's connection kept for the next one, in place of any kept before; closed instead
    // while it has a transaction or a statement open.
    void park(SqliteConnection& connection) {
        sqlite3* db = connection.handle();
        if (db == nullptr) return;
        if (sqlite3_get_autocommit(db) == 0 || sqlite3_next_stmt(db, nullptr) != nullptr) {
            connection.close();
            return;
        }
        connection.moveTo(kept_);
    }

    // Puts the kept connection to path into connection; false when none is kept for that file.
    bool take(SqliteConnection& connection, const std::string& path) {
        if (!kept_.isOpen()) return false;
        if (kept_.path() != path || kept_.fileReplaced()) {
            kept_.close();
            return false;
        }
        kept_.moveTo(connection);
        return true;
    }

private:
    SqliteConnection kept_;
};

// Hands the operation's connection on to be kept for the next operation (or closes it) on every way out.
class OperationScope {
public:
    explicit OperationScope(SqliteConnection& connection) : connection_(connection) {}
    ~OperationScope() { ParkedConnection::forThisThread().park(connection_); }
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

private:
    SqliteConnection& connection_;
};

// One statement run with its parameters bound in order; true when it succeeded.
template <typename... Values>
bool runStatement(const SqliteConnection& db, const char* sql, const Values&... values) {
    SqliteStatement statement(db, sql);
    statement.bindAll(values...);
    return statement.run();
}

// Copies the rows of an old table that match one filter value into the history: bindRow binds the
// insert's parameters from a row, or answers false for a row that cannot be kept.
template <typename BindRow>
void copyRows(const SqliteConnection& db, const char* readSql, const char* filter, const char* insertSql,
              BindRow bindRow) {
    SqliteStatement read(db, readSql);
    read.bindText(1, filter);
    SqliteStatement insert(db, insertSql);
    while (read.stepRow()) {
        insert.reset();
        if (bindRow(read, insert)) insert.run();
    }
}

// The shelf's order of the history's groups: the group with the newest row first.
bool newestFirst(const data::HistoryGroupOutline& a, const data::HistoryGroupOutline& b) {
    return a.newestId > b.newestId;
}

// Where the history's count of changes stands in one database file.
struct HistoryMark {
    std::string stamp;
    int64_t changes = 0;
};

// The file's mark; nothing when it has none (a file the schema was not yet made in).
std::optional<HistoryMark> historyMark(const SqliteConnection& db) {
    SqliteStatement read(db, "SELECT stamp, changes FROM bookmark_1_changes WHERE id = 1");
    if (!read.stepRow()) return std::nullopt;
    return HistoryMark{read.columnText(0).value_or(std::string()), read.columnInt64(1)};
}

// The shelf's outline of the history, kept for the rest of the process once read: reading it means
// a pass over every row, and opening the shelf again, most often after reading a book, would repeat
// it. The saves a reader makes keep it current (keepSave); any other change to the history (a
// deletion, a migration, another process) moves the file's count past the kept one, and the next
// outline is read from the rows again.
class KeptOutline {
public:
    static KeptOutline& shared() {
        // Never destroyed: the position writer's thread may still be saving through it while the
        // process exits, after the statics have gone.
        static auto* kept = new KeptOutline;
        return *kept;
    }

    // The outline kept for the file at that mark; nothing when none is.
    std::optional<std::vector<data::HistoryGroupOutline>> at(const std::string& path,
                                                             const HistoryMark& mark) {
        std::lock_guard lock(mutex_);
        if (!matches(path, mark)) return std::nullopt;
        return outline_;
    }

    void keep(const std::string& path, const HistoryMark& mark,
              std::vector<data::HistoryGroupOutline> outline) {
        std::lock_guard lock(mutex_);
        path_ = path;
        mark_ = mark;
        valid_ = true;
        outline_ = std::move(outline);
    }

    // Whether an outline of that file is kept at all, at whatever mark: a save reads the file's mark
    // only then.
    bool holdsFile(const std::string& path) {
        std::lock_guard lock(mutex_);
        return valid_ && path_ == path;
    }

    bool holds(const std::string& path, const HistoryMark& mark) {
        std::lock_guard lock(mutex_);
        return matches(path, mark);
    }

    // A save made at `before`, committed at `after`: the book's group, whose newest row was
    // oldNewestId (0 for a book without rows), lost `removed` rows and gained the row newId.
    void keepSave(const std::string& path, const HistoryMark& before, const HistoryMark& after,
                  int64_t oldNewestId, int removed, int64_t newId) {
        std::lock_guard lock(mutex_);
        if (!matches(path, before)) return;
        int rows = 1;
        if (oldNewestId != 0) {
            auto at = std::lower_bound(outline_.begin(), outline_.end(),
                                       data::HistoryGroupOutline{oldNewestId, 0}, newestFirst);
            if (at == outline_.end() || at->newestId != oldNewestId || at->rows < removed) {
                valid_ = false;  // not the outline of this file after all: read it again next time
                return;
            }
            rows = at->rows - removed + 1;
            outline_.erase(at);
        } else if (removed != 0) {
            valid_ = false;  // rows removed from a book that had none
            return;
        }
        const data::HistoryGroupOutline group{newId, rows};
        outline_.insert(std::upper_bound(outline_.begin(), outline_.end(), group, newestFirst), group);
        mark_ = after;
    }

private:
    bool matches(const std::string& path, const HistoryMark& mark) const {
        return valid_ && path_ == path && mark_.stamp == mark.stamp && mark_.changes == mark.changes;
    }

    std::mutex mutex_;
    bool valid_ = false;
    std::string path_;
    HistoryMark mark_;
    std::vector<data::HistoryGroupOutline> outline_;
};

// The connection that saves of the reading position keep on one thread from one save to the next,
// with the statements of a save prepared on it once. Opening the file and reading its schema cost a
// save more than its statements do, and a reader saves again and again into the same file. Between
// saves it holds no lock and no transaction, so every other operation opens and closes the file as
// before; it is given up when the file at its path was removed or replaced (a new file is then
// opened there), when the path changes, and after a save that failed.
class KeptSaveConnection {
public:
    static KeptSaveConnection& forThisThread() {
        thread_local KeptSaveConnection kept;
        return kept;
    }

    // The connection to the file at path, opened (making its folder when needed) unless the one kept
    // is still that file's; null when it cannot be opened.
    SqliteConnection* open(const std::string& path, const std::filesystem::path& folder) {
        if (connection_.isOpen() && (connection_.path() != path || connection_.fileReplaced())) drop();
        if (!connection_.isOpen()) {
            if (!connection_.open(path)) {
                fnd::Paths::makeFolders(folder);
                if (!connection_.open(path)) return nullptr;
            }
        }
        return &connection_;
    }

    // The statement of sql on the kept connection, prepared the first time (sql is one of the
    // constant texts of a save), and again while it could not be (a table not made yet). The caller
    // resets it after use.
    SqliteStatement& statement(const char* sql) {
        for (auto& [text, statement] : statements_) {
            if (text != sql) continue;
            if (!statement->isPrepared()) statement = std::make_unique<SqliteStatement>(connection_, sql);
            return *statement;
        }
        statements_.emplace_back(sql, std::make_unique<SqliteStatement>(connection_, sql));
        return *statements_.back().second;
    }

    void drop() {
        statements_.clear();
        connection_.close();
    }

private:
    SqliteConnection connection_;
    // Finalized before the connection closes (drop, and destruction in reverse order).
    std::vector<std::pair<const char*, std::unique_ptr<SqliteStatement>>> statements_;
};

// Leaves a kept statement ready for its next use on every way out: reset, its parameters cleared.
class StatementUse {
public:
    explicit StatementUse(SqliteStatement& statement) : statement_(statement) {}
    ~StatementUse() { statement_.reset(); }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    SqliteStatement* operator->() { return &statement_; }

private:
    SqliteStatement& statement_;
};

constexpr const char* kHistoryMarkRead = "SELECT stamp, changes FROM bookmark_1_changes WHERE id = 1";
constexpr const char* kNewestOfBookRead = "SELECT max(id) FROM bookmark_1 WHERE bookid = ?";
constexpr const char* kRemoveBookmarkOfType = "DELETE FROM bookmark_1 WHERE bookid = ? AND type = ?";

// The file's mark read through the kept statement; nothing when it has none.
std::optional<HistoryMark> keptHistoryMark(KeptSaveConnection& kept) {
    StatementUse read(kept.statement(kHistoryMarkRead));
    if (!read->stepRow()) return std::nullopt;
    return HistoryMark{read->columnText(0).value_or(std::string()), read->columnInt64(1)};
}

// The book's history row of one type replaced by a new one, both in one transaction, on the
// connection kept for saves; the shelf's kept outline follows when it was current. A save that
// fails gives up the kept connection, so that the next one starts from the file afresh.
template <typename... Values>
void replaceBookmark(const std::string& path, const std::filesystem::path& folder, int type,
                     const char* insertSql, const std::optional<std::string>& bookid, const Values&... rest) {
    KeptSaveConnection& kept = KeptSaveConnection::forThisThread();
    SqliteConnection* db = kept.open(path, folder);
    if (db == nullptr) return;
    bool saved = false;
    {
        SqliteTransaction transaction(*db);
        const auto before = KeptOutline::shared().holdsFile(path) ? keptHistoryMark(kept) : std::nullopt;
        const bool keptOutline = before && KeptOutline::shared().holds(path, *before);
        int64_t oldNewestId = 0;
        if (keptOutline) {
            StatementUse newest(kept.statement(kNewestOfBookRead));
            newest->bindAll(bookid);
            if (newest->stepRow()) oldNewestId = newest->columnInt64(0);
        }
        {
            StatementUse remove(kept.statement(kRemoveBookmarkOfType));
            remove->bindAll(bookid, type);
            remove->run();
        }
        const int removed = sqlite3_changes(db->handle());
        bool inserted = false;
        {
            StatementUse insert(kept.statement(insertSql));
            insert->bindAll(bookid, rest...);
            inserted = insert->run();
        }
        if (inserted) {
            const int64_t newId = sqlite3_last_insert_rowid(db->handle());
            const auto after = keptOutline ? keptHistoryMark(kept) : std::nullopt;
            saved = transaction.commit();
            if (saved && after)
                KeptOutline::shared().keepSave(path, *before, *after, oldNewestId, removed, newId);
        }
    }
    if (!saved) kept.drop();
}

// The book's history row of one type changed where it stands, by one kept statement on the connection
// kept for saves: its id and book stay, so the shelf's kept outline stays current. False when the book
// has no such row or the write failed; a failure gives up the kept connection.
template <typename... Values>
bool updateBookmark(const std::string& path, const std::filesystem::path& folder, const char* updateSql,
                    const Values&... values) {
    KeptSaveConnection& kept = KeptSaveConnection::forThisThread();
    SqliteConnection* db = kept.open(path, folder);
    if (db == nullptr) return false;
    bool ran = false;
    {
        StatementUse update(kept.statement(updateSql));
        update->bindAll(values...);
        ran = update->run();
    }
    if (!ran) {
        kept.drop();
        return false;
    }
    return sqlite3_changes(db->handle()) > 0;
}

// A reading position handed to the position writer: what a save of its kind writes, the time included.
struct KeptPosition {
    std::string path;
    std::filesystem::path folder;
    int type = 1;
    bool inPlace = false;
    std::optional<std::string> bookid, bookname, chapterid, chaptername, author, createtime, imgurl, progress,
        bagid;
    int param1 = 0, param2 = 0;
};

// What both kinds of kept position hold, the time taken now; the caller adds its kind's own values.
KeptPosition keptPosition(std::string path, int type, bool inPlace, const data::Text& bookid,
                          const data::Text& bookname, const data::Text& chapterid,
                          const data::Text& chaptername, const data::Text& author, int param1, int param2) {
    KeptPosition p;
    p.path = std::move(path);
    p.folder = fnd::Paths::documents();
    p.type = type;
    p.inPlace = inPlace;
    p.bookid = bookid;
    p.bookname = bookname;
    p.chapterid = chapterid;
    p.chaptername = chaptername;
    p.author = author;
    p.createtime = nowText();
    p.param1 = param1;
    p.param2 = param2;
    return p;
}

void writeKeptPosition(const KeptPosition& p) {
    const int64_t param1 = p.param1, param2 = p.param2;
    if (p.type == 1) {
        if (p.inPlace &&
            updateBookmark(p.path, p.folder, kKeepOnlinePosition, p.bookname, p.chapterid, p.chaptername,
                           p.author, p.createtime, p.imgurl, p.progress, param1, param2, p.bookid))
            return;
        replaceBookmark(p.path, p.folder, 1, kInsertOnlineBookmark, p.bookid, p.bookname, p.chapterid,
                        p.chaptername, p.author, p.createtime, std::string(), p.imgurl, p.progress, param1,
                        param2);
        return;
    }
    if (p.inPlace && updateBookmark(p.path, p.folder, kKeepLocalPosition, p.bookname, p.chapterid,
                                    p.chaptername, p.author, p.createtime, p.bagid, param1, param2, p.bookid))
        return;
    replaceBookmark(p.path, p.folder, 2, kInsertLocalBookmark, p.bookid, p.bookname, p.chapterid,
                    p.chaptername, p.author, p.createtime, p.bagid, param1, param2);
}

// Writes kept reading positions on a thread of its own, started the first time one comes and then
// parked, with its own kept connection: a write waits for the disk there, not on the main thread
// between two frames. A newer position of the same book and kind replaces one still waiting.
class PositionWriter {
public:
    static PositionWriter& shared() {
        static auto* writer = new PositionWriter;  // never destroyed: its thread stays parked until exit
        return *writer;
    }

    void keep(KeptPosition position) {
        std::lock_guard lock(mutex_);
        if (!started_) {
            started_ = true;
            std::thread(&PositionWriter::run, this).detach();
        }
        for (auto& waiting : queue_)
            if (waiting.path == position.path && waiting.type == position.type &&
                waiting.bookid == position.bookid) {
                position.inPlace = position.inPlace && waiting.inPlace;
                waiting = std::move(position);
                return;
            }
        queue_.push_back(std::move(position));
        wake_.notify_one();
    }

    void wait() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !queue_.empty(); });
            KeptPosition position = std::move(queue_.front());
            queue_.pop_front();
            writing_ = true;
            lock.unlock();
            writeKeptPosition(position);
            lock.lock();
            writing_ = false;
            if (queue_.empty()) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<KeptPosition> queue_;
    bool started_ = false;
    bool writing_ = false;
};

// The package's reading-history row goes with the package.
void removePackageBookmark(const SqliteConnection& db, const std::optional<std::string>& bookid,
                           const std::optional<std::string>& bagid) {
    runStatement(db, "DELETE FROM bookmark_1 WHERE bookid = ? AND type = 2 AND bagid = ?", bookid, bagid);
}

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
    const std::string path = dataFilePath();
    if (ParkedConnection::forThisThread().take(database_, path)) return true;
    // The folder is made only when the file cannot be opened without it, not at every operation.
    if (database_.open(path)) return true;
    fnd::Paths::makeFolders(fnd::Paths::documents());
    return database_.open(path);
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
    // One transaction for the whole schema: a new file is synced once, not once a statement. A
    // statement that fails leaves the others as they are, as it would on its own.
    SqliteTransaction transaction(database_);
    for (const char* sql : kCreateTables) database_.execute(sql);
    transaction.commit();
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
    copyRows(database_,
             "SELECT bookid, bookname, chapterid, chaptername, percent FROM tb_book WHERE isLocalOrNot = ?",
             "0", kInsertOnlineBookmark, [](const SqliteStatement& read, SqliteStatement& insert) {
                 auto bookid = read.columnText(0);
                 auto chapterid = read.columnText(2);
                 if (!bookid || !chapterid) return false;
                 insert.bindAll(bookid, orEmpty(read.columnText(1)), chapterid, orEmpty(read.columnText(3)),
                                std::string(), nowText(), std::string(), std::string(), "0",
                                percentTimes100(read.columnText(4)), 100);
                 return true;
             });
    copyRows(database_,
             "SELECT bookid, bookname, ChapterFileName, chaptername, FileName, percent FROM tb_book "
             "WHERE isLocalOrNot != ?",
             "0", kInsertLocalBookmark, [](const SqliteStatement& read, SqliteStatement& insert) {
                 auto bookid = read.columnText(0);
                 auto chapterFile = read.columnText(2);
                 auto fileName = read.columnText(4);
                 if (!bookid || !chapterFile || !fileName) return false;
                 auto parts = TextSplit::at(*fileName, '_');
                 if (parts.size() < 3) return false;
                 std::string bagid = std::to_string(fnd::intValue32(parts[2]) / 30);
                 if (bagid == "0") bagid = "1";
                 insert.bindAll(bookid, orEmpty(read.columnText(1)), chapterFile, orEmpty(read.columnText(3)),
                                std::string(), nowText(), bagid, percentTimes100(read.columnText(5)), 100);
                 return true;
             });
}

void data::makeCompatibleWithYes_fromFunc(const std::string& fromFunc) {
    BreadcrumbScope breadcrumb("data_makeCompatibleWithYes", fromFunc);
    if (!openDatabase()) return;
    OperationScope scope(database_);
    copyRows(database_,
             "SELECT bookid, bookname, chapterid, chaptername, pageindex, other2, FileName, percent "
             "FROM bookmark WHERE isLocalOrNot = ?",
             "no", kInsertOnlineBookmark, [](const SqliteStatement& read, SqliteStatement& insert) {
                 auto bookid = read.columnText(0);
                 auto chapterid = read.columnText(2);
                 if (!bookid || !chapterid) return false;
                 auto author = read.columnText(4);
                 if (author == "(null)") author.reset();
                 auto progress = read.columnText(6);
                 insert.bindAll(bookid, orEmpty(read.columnText(1)), chapterid, orEmpty(read.columnText(3)),
                                orEmpty(author), nowText(), std::string(), orEmpty(read.columnText(5)),
                                progress ? *progress : std::string("0"), percentTimes100(read.columnText(7)),
                                100);
                 return true;
             });
    copyRows(database_,
             "SELECT bookid, bookname, ChapterFileName, chaptername, chapterid, percent "
             "FROM bookmark WHERE isLocalOrNot = ?",
             "yes", kInsertLocalBookmark, [](const SqliteStatement& read, SqliteStatement& insert) {
                 auto bookid = read.columnText(0);
                 auto chapterFile = read.columnText(2);
                 auto chapterid = read.columnText(4);
                 if (!bookid || !chapterFile || !chapterid) return false;
                 insert.bindAll(bookid, orEmpty(read.columnText(1)), chapterFile, orEmpty(read.columnText(3)),
                                std::string(), nowText(), chapterid, percentTimes100(read.columnText(5)),
                                100);
                 return true;
             });
}

// ---- Reading history ----

void data::
    saveOnlineBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndUseridAndImgurlAndProgressAndParam1AndParam2FromFunc(
        const Text& bookid, const Text& bookname, const Text& chapterid, const Text& chaptername,
        const Text& author, const Text& userid, const Text& imgurl, const Text& progress, int param1,
        int param2, const std::string& fromFunc) {
    BreadcrumbScope breadcrumb("data_saveOnlineBookmark", fromFunc);
    PositionWriter::shared().wait();
    replaceBookmark(dataFilePath(), fnd::Paths::documents(), 1, kInsertOnlineBookmark, bookid, bookname,
                    chapterid, chaptername, author, nowText(), userid, imgurl, progress, param1, param2);
}

void data::
    saveLocalBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndBagidAndParam1AndParam2FromFunc(
        const Text& bookid, const Text& bookname, const Text& chapterid, const Text& chaptername,
        const Text& author, const Text& bagid, int param1, int param2, const std::string& fromFunc) {
    BreadcrumbScope breadcrumb("data_saveOnlineBookmark", fromFunc);
    PositionWriter::shared().wait();
    replaceBookmark(dataFilePath(), fnd::Paths::documents(), 2, kInsertLocalBookmark, bookid, bookname,
                    chapterid, chaptername, author, nowText(), bagid, param1, param2);
}

namespace {

// The history columns of kBookmarkColumns, followed by the row id.
constexpr const char* kHistoryGroupsRead =
    "SELECT bookid, bookname, chapterid, chaptername, chapternumber, type, createtime, isupdate, author, "
    "imgurl, progress, bagid, param1, param2, id FROM bookmark_1 WHERE bookid IN "
    "(SELECT bookid FROM bookmark_1 WHERE id BETWEEN ? AND ?) ORDER BY id DESC";

// One history record from a row read with the history columns, of its kind.
std::shared_ptr<bookMarkItem> historyItem(const SqliteStatement& read, const std::string& readName) {
    if (read.columnInt(5) == 1)
        return bookMarkItem::
            oneOnlineBookmarkWithBookidAndBooknameAndChapteridAndChapternameAndChapterNumberAndCreatetimeAndIsupdateAndAuthorAndImgurlAndProgressAndParam1AndParam2FromFunc(
                read.columnText(0), read.columnText(1), read.columnText(2), read.columnText(3),
                read.columnInt(4), read.columnText(6), read.columnInt(7), read.columnText(8),
                read.columnText(9), read.columnText(10), read.columnInt(12), read.columnInt(13), readName);
    return bookMarkItem::
        oneLocalBookmarkWithBookidAndBooknameAndChapteridAndChapternameAndChapterNumberAndCreatetimeAndIsupdateAndAuthorAndBagidAndParam1AndParam2FromFunc(
            read.columnText(0), read.columnText(1), read.columnText(2), read.columnText(3), read.columnInt(4),
            read.columnText(6), read.columnInt(7), read.columnText(8), read.columnText(11),
            read.columnInt(12), read.columnInt(13), readName);
}

}  // namespace

data::Bookmarks data::readBookmarks(const Text* bookid) {
    Bookmarks list;
    if (!openDatabase()) return list;
    OperationScope scope(database_);
    std::string sql = kBookmarkColumns;
    sql += bookid ? " WHERE bookid = ? ORDER BY id DESC" : " ORDER BY id DESC";
    SqliteStatement read(database_, sql.c_str());
    if (bookid) read.bindText(1, *bookid);
    const std::string readName = bookid ? "data_getAllBookmarkOfBookid" : "data_getAllFromBookmark";
    while (read.stepRow()) list.push_back(historyItem(read, readName));
    return list;
}

void data::
    keepOnlinePosition_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndImgurlAndProgressAndParam1AndParam2InPlaceFromFunc(
        const Text& bookid, const Text& bookname, const Text& chapterid, const Text& chaptername,
        const Text& author, const Text& imgurl, const Text& progress, int param1, int param2, bool inPlace,
        const std::string& fromFunc) {
    BreadcrumbScope breadcrumb("data_keepOnlinePosition", fromFunc);
    KeptPosition position = keptPosition(dataFilePath(), 1, inPlace, bookid, bookname, chapterid, chaptername,
                                         author, param1, param2);
    position.imgurl = imgurl;
    position.progress = progress;
    PositionWriter::shared().keep(std::move(position));
}

void data::
    keepLocalPosition_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndBagidAndParam1AndParam2InPlaceFromFunc(
        const Text& bookid, const Text& bookname, const Text& chapterid, const Text& chaptername,
        const Text& author, const Text& bagid, int param1, int param2, bool inPlace,
        const std::string& fromFunc) {
    BreadcrumbScope breadcrumb("data_keepLocalPosition", fromFunc);
    KeptPosition position = keptPosition(dataFilePath(), 2, inPlace, bookid, bookname, chapterid, chaptername,
                                         author, param1, param2);
    position.bagid = bagid;
    PositionWriter::shared().keep(std::move(position));
}

void data::waitForKeptPositions() {
    PositionWriter::shared().wait();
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
    runStatement(database_, "UPDATE bookmark_1 SET isupdate = ? WHERE bookid = ?", isupdate, bookid);
}

void data::deleteBookmarkOfBookidAndTypeFromFunc(const Text& bookid, int type, const std::string& fromFunc) {
    BreadcrumbScope breadcrumb("data_deleteBookmark", fromFunc);
    if (!openDatabase()) return;
    OperationScope scope(database_);
    runStatement(database_, "DELETE FROM bookmark_1 WHERE bookid = ? AND type = ?", bookid, type);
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
    read.bindAll(bookid, type);
    if (!read.stepRow()) return nullptr;
    auto item = std::make_shared<bookMarkItem>();
    item->chapterid = read.columnText(0);
    item->bagid = read.columnText(1);
    item->param1 = read.columnInt(2);
    item->param2 = read.columnInt(3);
    return item;
}

std::vector<data::HistoryGroupOutline> data::historyOutline_FromFunc(const std::string& fromFunc) {
    BreadcrumbScope breadcrumb("data_historyOutline", fromFunc);
    std::vector<HistoryGroupOutline> outline;
    if (!openDatabase()) return outline;
    OperationScope scope(database_);
    // The mark and the rows are read in one transaction, so that the outline kept is the one of that
    // mark.
    SqliteTransaction snapshot(database_);
    const auto mark = historyMark(database_);
    const std::string path = dataFilePath();
    if (mark)
        if (auto kept = KeptOutline::shared().at(path, *mark)) return std::move(*kept);
    // Only the book and the id of each row are read, in the order of the index on the book (a small
    // read beside the rows themselves): each book's rows come together, then the groups are put newest
    // first. The shelf opens on this and reads the rows of the groups it shows.
    SqliteStatement read(database_, "SELECT bookid, id FROM bookmark_1 ORDER BY bookid, type");
    std::string book;
    while (read.stepRow()) {
        const std::string_view next = read.columnTextView(0);
        const int64_t id = read.columnInt64(1);
        if (!outline.empty() && next == book) {
            ++outline.back().rows;
            outline.back().newestId = std::max(outline.back().newestId, id);
        } else {
            outline.push_back({id, 1});
            book.assign(next);
        }
    }
    std::sort(outline.begin(), outline.end(), newestFirst);
    if (mark) KeptOutline::shared().keep(path, *mark, outline);
    return outline;
}

std::vector<data::HistoryGroup> data::historyGroupsBetween_FromFunc(int64_t newestAtLeast,
                                                                    int64_t newestAtMost,
                                                                    const std::string& fromFunc) {
    BreadcrumbScope breadcrumb("data_historyGroupsBetween", fromFunc);
    std::vector<HistoryGroup> groups;
    if (newestAtLeast > newestAtMost || !openDatabase()) return groups;
    OperationScope scope(database_);
    // Every row of each book with a row in the range; a book whose newest row lies above the range
    // belongs to an earlier part and is left out.
    SqliteStatement read(database_, kHistoryGroupsRead);
    read.bindAll(newestAtLeast, newestAtMost);
    std::unordered_map<std::string, size_t> groupOfBook;
    std::vector<bool> inRange;
    while (read.stepRow()) {
        const int64_t id = read.columnInt64(14);
        auto [at, added] = groupOfBook.try_emplace(read.columnText(0).value_or(std::string()), groups.size());
        if (added) {
            groups.push_back({id, {}});
            inRange.push_back(id >= newestAtLeast && id <= newestAtMost);
        }
        if (inRange[at->second])
            groups[at->second].rows.push_back(historyItem(read, "data_historyGroupsBetween"));
    }
    std::vector<HistoryGroup> kept;
    for (size_t i = 0; i < groups.size(); ++i)
        if (inRange[i]) kept.push_back(std::move(groups[i]));
    return kept;
}

// ---- In-chapter bookmarks ----

void data::saveOnlineBookTag_BookidAndBooknameAndChapteridAndChapternameAndDescriptionAndWordindex(
    const Text& bookid, const Text& bookname, const Text& chapterid, const Text& chaptername,
    const Text& description, int wordindex) {
    ++booktagWrites();
    if (!openDatabase()) return;
    OperationScope scope(database_);
    runStatement(database_,
                 "INSERT INTO booktag (bookid, bookname, chapterid, chaptername, createtime, type, "
                 "description, wordindex) VALUES (?, ?, ?, ?, ?, 1, ?, ?)",
                 bookid, bookname, chapterid, chaptername, nowText(), description, wordindex);
}

void data::
    saveLocalBookTag_BookidAndBooknameAndChapteridAndChapternameAndBagidAndChapterfileAndDescriptionAndWordindex(
        const Text& bookid, const Text& bookname, const Text& chapterid, const Text& chaptername,
        const Text& bagid, const Text& chapterfile, const Text& description, int wordindex) {
    ++booktagWrites();
    if (!openDatabase()) return;
    OperationScope scope(database_);
    runStatement(database_,
                 "INSERT INTO booktag (bookid, bookname, chapterid, chaptername, createtime, type, bagid, "
                 "chapterfile, description, wordindex) VALUES (?, ?, ?, ?, ?, 2, ?, ?, ?, ?)",
                 bookid, bookname, chapterid, chaptername, nowText(), bagid, chapterfile, description,
                 wordindex);
}

void data::deleteBookTag_BookidAndChapteridAndTypeFromTo(const Text& bookid, const Text& chapterid, int type,
                                                         int from, int to) {
    ++booktagWrites();
    if (!openDatabase()) return;
    OperationScope scope(database_);
    if (to == -1) {
        runStatement(database_,
                     "DELETE FROM booktag WHERE bookid = ? AND chapterid = ? AND type = ? AND wordindex >= ?",
                     bookid, chapterid, type, from);
    } else {
        runStatement(database_,
                     "DELETE FROM booktag WHERE bookid = ? AND chapterid = ? AND type = ? "
                     "AND wordindex >= ? AND wordindex <= ?",
                     bookid, chapterid, type, from, to);
    }
}

void data::deleteBookTag_BookidAndChapteridAndTypeAndWordIndex(const Text& bookid, const Text& chapterid,
                                                               int type, int wordIndex) {
    ++booktagWrites();
    if (!openDatabase()) return;
    OperationScope scope(database_);
    runStatement(database_,
                 "DELETE FROM booktag WHERE bookid = ? AND chapterid = ? AND type = ? AND wordindex = ?",
                 bookid, chapterid, type, wordIndex);
}

bool data::isTagOfBookidAndChapteridAndTypeFromTo(const Text& bookid, const Text& chapterid, int type,
                                                  int from, int to) {
    if (!openDatabase()) return false;
    OperationScope scope(database_);
    SqliteStatement read(database_,
                         "SELECT id FROM booktag WHERE bookid = ? AND chapterid = ? AND type = ? "
                         "AND wordindex >= ? AND wordindex <= ?");
    read.bindAll(bookid, chapterid, type, from, to);
    return read.stepRow();
}

uint64_t data::booktagChanges() {
    return booktagWrites();
}

std::vector<int> data::tagWordIndexesOfBookidAndChapteridAndType(const Text& bookid, const Text& chapterid,
                                                                 int type) {
    std::vector<int> indexes;
    if (!openDatabase()) return indexes;
    OperationScope scope(database_);
    SqliteStatement read(database_,
                         "SELECT wordindex FROM booktag WHERE bookid = ? AND chapterid = ? AND type = ?");
    read.bindAll(bookid, chapterid, type);
    while (read.stepRow()) indexes.push_back(int(read.columnInt(0)));
    return indexes;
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
    if (runStatement(database_, kInsertPackage, bookname, bookid, bagid, bagname, authorname, url, state,
                     nowText()))
        storeLog("status2 == SQLITE_OK存书包 添加成功");
}

void data::changeBagStateBagidState(const Text& bookid, const Text& bagid, const Text& state) {
    if (!openDatabase()) return;
    OperationScope scope(database_);
    runStatement(database_, "UPDATE bookbag SET state = ? WHERE bookid = ? AND bagid = ?", state, bookid,
                 bagid);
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
    read.bindAll(bookid, bagid);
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
    read.bindAll(bookid, bagid);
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
    size_t quota = Utils::isMember() ? 12 : 10;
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
    if (!runStatement(database_, "DELETE FROM bookbag WHERE bookid = ? AND bagid = ?", bookid, bagid))
        return false;
    removePackageBookmark(database_, bookid, bagid);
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
    if (!runStatement(database_, "DELETE FROM bookbag WHERE id = ?", bestId)) return false;
    removePackageBookmark(database_, bookid, bagid);
    return true;
}

// ---- Search history ----

namespace {

// The terms a history read gives, each as an item with only its title.
data::Items searchTerms(SqliteStatement& read) {
    data::Items list;
    while (read.stepRow()) {
        auto item = std::make_shared<Item>();
        item->setItemTitle(read.columnText(0));
        list.push_back(std::move(item));
    }
    return list;
}

}  // namespace

void data::addItemToSearchlist(const Text& term) {
    bool added = false;
    {
        if (!openDatabase()) return;
        OperationScope scope(database_);
        SqliteTransaction transaction(database_);
        runStatement(database_, "DELETE FROM searchList WHERE title = ?", term);
        if (runStatement(database_, "INSERT INTO searchList (title) VALUES (?)", term)) {
            transaction.commit();
            storeLog("status2 == SQLITE_OK存历史记录 添加成功");
            added = true;
        }
    }
    if (added) fnd::NotificationCenter::defaultCenter().post(kSearchListDidChange);
}

data::Items data::selectAllFromSearchlist() {
    if (!openDatabase()) return {};
    OperationScope scope(database_);
    SqliteStatement read(database_, "SELECT title FROM searchList ORDER BY id DESC");
    return searchTerms(read);
}

void data::deleteAll() {
    {
        if (!openDatabase()) return;
        OperationScope scope(database_);
        database_.execute("DELETE FROM searchList");
    }
    fnd::NotificationCenter::defaultCenter().post(kSearchListDidChange);
}

int data::countOfSearchlist() {
    if (!openDatabase()) return 0;
    OperationScope scope(database_);
    SqliteStatement read(database_, "SELECT COUNT(*) FROM searchList");
    return read.stepRow() ? read.columnInt(0) : 0;
}

data::Items data::selectFromSearchlistOffsetLimit(int offset, int limit) {
    if (offset < 0 || limit <= 0 || !openDatabase()) return {};
    OperationScope scope(database_);
    SqliteStatement read(database_, "SELECT title FROM searchList ORDER BY id DESC LIMIT ? OFFSET ?");
    read.bindAll(int64_t{limit}, int64_t{offset});
    return searchTerms(read);
}

// ---- Follow and collect ids ----

void data::setId(const Text& bookid, const Text& userid, const Text& id, const char* type, bool logTime) {
    if (!openDatabase()) return;
    OperationScope scope(database_);
    SqliteTransaction transaction(database_);
    runStatement(database_, "DELETE FROM subscriptiontable WHERE bookid = ? AND userid = ? AND type = ?",
                 bookid, userid, type);
    int64_t seconds = wholeSeconds(nowText());
    if (logTime) storeLog(fnd::format("===22===%lld", static_cast<long long>(seconds)));
    if (runStatement(database_,
                     "INSERT INTO subscriptiontable (userid, bookid, createtime, subscriptionId, type) "
                     "VALUES (?, ?, ?, ?, ?)",
                     userid, bookid, seconds, id, type))
        transaction.commit();
}

std::string data::getId(const Text& bookid, const Text& userid, const char* type) {
    if (!openDatabase()) return std::string();
    OperationScope scope(database_);
    SqliteStatement read(
        database_,
        "SELECT subscriptionId FROM subscriptiontable WHERE bookid = ? AND userid = ? AND type = ? "
        "ORDER BY id");
    read.bindAll(bookid, userid, type);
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
