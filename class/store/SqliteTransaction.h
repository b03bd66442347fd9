#pragma once
// Groups the statements of one write so that a failure part-way leaves the rows as they were: rolled
// back on destruction unless committed. Without a transaction (begin failed) the statements still run
// one by one.
class SqliteConnection;

class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteConnection& connection);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    // True when the statements since the constructor were committed; false without a transaction or
    // when the commit failed (the statements are then rolled back).
    bool commit();

private:
    SqliteConnection& connection_;
    bool active_ = false;
};
