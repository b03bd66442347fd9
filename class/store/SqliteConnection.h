#pragma once
// Owns one SQLite connection; closing happens on destruction or close(), whichever comes first.
#include <string>

struct sqlite3;

class SqliteConnection {
public:
    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Opens (creating when missing) the database file for reading and writing. On failure no handle is
    // left and the result is false. The connection is for one thread at a time.
    bool open(const std::string& path);
    // How long a statement waits for a lock another connection holds before it fails.
    static constexpr int kBusyMilliseconds = 5000;
    void close();
    bool isOpen() const { return handle_ != nullptr; }
    sqlite3* handle() const { return handle_; }
    // The path it was opened with; empty while closed.
    const std::string& path() const { return path_; }
    // Whether the file it has open is no longer the one at its path (removed, or another moved there).
    bool fileReplaced() const;
    // Hands the open connection to another object without closing it, this one left closed.
    void moveTo(SqliteConnection& other);

    // Runs a statement that takes no parameters and gives no rows; false when it fails.
    bool execute(const char* sql);

private:
    sqlite3* handle_ = nullptr;
    std::string path_;
};
