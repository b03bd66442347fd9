#pragma once
// One prepared statement, finalized on destruction. Values go in only as bound parameters.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3_stmt;
class SqliteConnection;

class SqliteStatement {
public:
    // Prepares sql on the connection; a failure (a missing table, a closed connection) leaves the
    // statement unprepared and every later call does nothing.
    SqliteStatement(const SqliteConnection& connection, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool isPrepared() const { return stmt_ != nullptr; }

    // Parameters count from 1. An absent text is bound as the text "(null)": the store never writes
    // SQL NULL.
    void bindText(int index, const std::optional<std::string>& value);
    void bindInt(int index, int64_t value);
    // Binds parameters 1, 2, ... to the values in order: texts as texts, integers as integers.
    template <typename... Values>
    void bindAll(const Values&... values) {
        int index = 0;
        (bindOne(++index, values), ...);
    }

    // One step: true while a row is available.
    bool stepRow();
    // Runs a statement that gives no rows to its end; true when it succeeded.
    bool run();
    // Makes the statement ready to run again with new parameters.
    void reset();

    // Columns count from 0. A NULL column reads as an absent text and as the integer 0.
    std::optional<std::string> columnText(int index) const;
    int64_t columnInt64(int index) const;
    int columnInt(int index) const;
    bool columnIsNull(int index) const;
    // The column's text without a copy, good until the next step; NULL reads as empty.
    std::string_view columnTextView(int index) const;

private:
    void bindOne(int index, const std::optional<std::string>& value) { bindText(index, value); }
    void bindOne(int index, int64_t value) { bindInt(index, value); }

    sqlite3_stmt* stmt_ = nullptr;
};
