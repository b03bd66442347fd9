#include "store/SqliteTransaction.h"

#include "store/SqliteConnection.h"

SqliteTransaction::SqliteTransaction(SqliteConnection& connection) : connection_(connection) {
    active_ = connection_.execute("BEGIN");
}

SqliteTransaction::~SqliteTransaction() {
    if (active_) connection_.execute("ROLLBACK");
}

void SqliteTransaction::commit() {
    if (active_) {
        if (!connection_.execute("COMMIT")) connection_.execute("ROLLBACK");
        active_ = false;
    }
}
