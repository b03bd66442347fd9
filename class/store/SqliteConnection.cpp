#include "store/SqliteConnection.h"

#include <sqlite3.h>

#include <utility>

SqliteConnection::~SqliteConnection() {
    close();
}

bool SqliteConnection::open(const std::string& path) {
    close();
    sqlite3* db = nullptr;
    // A connection serves one store object on one thread and is closed at the end of its operation, so
    // SQLite need not lock it on every step and column read (a long read makes thousands of them).
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite hands back a handle even when the open fails; it must still be closed.
        sqlite3_close(db);
        return false;
    }
    // Kept reading positions are written on a thread of their own: a statement that meets its lock
    // waits for the write to end instead of failing.
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    handle_ = db;
    path_ = path;
    return true;
}

void SqliteConnection::close() {
    if (handle_ != nullptr) {
        sqlite3_close_v2(handle_);
        handle_ = nullptr;
        path_.clear();
    }
}

bool SqliteConnection::fileReplaced() const {
    int moved = 0;
    return handle_ == nullptr ||
           sqlite3_file_control(handle_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved != 0;
}

void SqliteConnection::moveTo(SqliteConnection& other) {
    if (&other == this) return;
    other.close();
    other.handle_ = std::exchange(handle_, nullptr);
    other.path_ = std::exchange(path_, std::string());
}

bool SqliteConnection::execute(const char* sql) {
    if (handle_ == nullptr) return false;
    return sqlite3_exec(handle_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}
