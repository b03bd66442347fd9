/*
 * Carries one SQLite statement from preparation to finalizing. A failed preparation leaves stmt_
 * null, and the bind, step and column calls test for that first. The order of use is bind, step,
 * read the current row's columns, then reset before binding anew.
 */
#include "store/SqliteStatement.h"

#include <sqlite3.h>

#include "store/SqliteConnection.h"

SqliteStatement::SqliteStatement(const SqliteConnection& connection, const char* sql) {
    if (connection.handle() == nullptr) return;
    if (sqlite3_prepare_v2(connection.handle(), sql, -1, &stmt_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

// sqlite3_finalize does nothing on null, so an unprepared statement needs no test here.
SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(stmt_);
}

void SqliteStatement::bindText(int index, const std::optional<std::string>& value) {
    if (stmt_ == nullptr) return;
    static const std::string kNil = "(null)";
    const std::string& text = value ? *value : kNil;
    // SQLITE_TRANSIENT makes SQLite copy the text at once. bindAll may pass a temporary that is
    // gone before the first step.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::bindInt(int index, int64_t value) {
    if (stmt_ == nullptr) return;
    sqlite3_bind_int64(stmt_, index, value);
}

bool SqliteStatement::stepRow() {
    return stmt_ != nullptr && sqlite3_step(stmt_) == SQLITE_ROW;
}

// Rows that do turn up are stepped over; an error or a lock that outlasts the wait ends the loop
// with false.
bool SqliteStatement::run() {
    if (stmt_ == nullptr) return false;
    int rc;
    do {
        rc = sqlite3_step(stmt_);
    } while (rc == SQLITE_ROW);
    return rc == SQLITE_DONE;
}

void SqliteStatement::reset() {
    if (stmt_ == nullptr) return;
    sqlite3_reset(stmt_);
    // sqlite3_reset keeps the old bindings; without this a parameter left unbound would reuse its
    // last value.
    sqlite3_clear_bindings(stmt_);
}

std::optional<std::string> SqliteStatement::columnText(int index) const {
    if (stmt_ == nullptr || sqlite3_column_type(stmt_, index) == SQLITE_NULL) return std::nullopt;
    const unsigned char* text = sqlite3_column_text(stmt_, index);
    if (text == nullptr) return std::nullopt;
    // The byte count is asked after the text, so it fits the UTF-8 form and keeps embedded zero
    // bytes.
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<size_t>(sqlite3_column_bytes(stmt_, index)));
}

int64_t SqliteStatement::columnInt64(int index) const {
    return stmt_ == nullptr ? 0 : sqlite3_column_int64(stmt_, index);
}

int SqliteStatement::columnInt(int index) const {
    return stmt_ == nullptr ? 0 : sqlite3_column_int(stmt_, index);
}

bool SqliteStatement::columnIsNull(int index) const {
    return stmt_ == nullptr || sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

std::string_view SqliteStatement::columnTextView(int index) const {
    if (stmt_ == nullptr) return {};
    const unsigned char* text = sqlite3_column_text(stmt_, index);
    if (text == nullptr) return {};
    return {reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt_, index))};
}
