/*
 * Pairs BEGIN with COMMIT or ROLLBACK; commit() clears active_ first, so the destructor does not
 * roll back what has already ended.
 */
#include "store/SqliteTransaction.h"

#include "store/SqliteConnection.h"

SqliteTransaction::SqliteTransaction(SqliteConnection& connection) : connection_(connection) {
    active_ = connection_.execute("BEGIN");
}

SqliteTransaction::~SqliteTransaction() {
    if (active_) connection_.execute("ROLLBACK");
}

bool SqliteTransaction::commit() {
    if (!active_) return false;
    active_ = false;
    if (connection_.execute("COMMIT")) return true;
    connection_.execute("ROLLBACK");
    return false;
}
