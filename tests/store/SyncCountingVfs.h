/*
 * A pass-through layer between SQLite and its default file system. The constructor registers a
 * copy of the default sqlite3_vfs with its own open; open pairs each file handle with the real one
 * and gives it a method table that forwards every call. Only xSync does more: it adds to the
 * counters of the live instance, which it finds through a static pointer. Create the object before
 * opening the connections to be counted, and close them before it is destroyed, since they keep
 * using its vfs_.
 */
#pragma once
// Counts the syncs SQLite asks of the files it writes: a committed write transaction syncs its
// database file once (and its journal before that), so the database file's count is the number of
// transactions that reached the disk. Installed as SQLite's default file system while it lives; the
// one it wraps is the default again afterwards. One at a time.
#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace folia::test {

class SyncCountingVfs {
public:
    SyncCountingVfs() {
        // Null asks for the current default. SQLite owns that object, so real_ is never freed
        // here.
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "folia-sync-counting";
        // SQLite allocates szOsFile bytes for each handle, so this asks for room for File with the
        // real file system's own handle right behind it. Too small a size would let the real xOpen
        // write past the block.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = open;
        current() = this;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~SyncCountingVfs() {
        // Unregister first, as vfs_ is a member and SQLite must not keep it in its list.
        // Registering real_ again with 1 makes it the default once more.
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
        current() = nullptr;
    }
    SyncCountingVfs(const SyncCountingVfs&) = delete;
    SyncCountingVfs& operator=(const SyncCountingVfs&) = delete;

    int databaseSyncs() const { return databaseSyncs_; }
    int allSyncs() const { return allSyncs_; }

private:
    // base must stay the first member: SQLite knows the handle only as a sqlite3_file*, and the
    // casts back to File* rely on both having the same address.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        bool database;
    };

    // xSync receives a file but no sqlite3_vfs, so the counters are reached through this one
    // static pointer. A second instance would take it over from the first.
    static SyncCountingVfs*& current() {
        static SyncCountingVfs* vfs = nullptr;
        return vfs;
    }
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* self = static_cast<SyncCountingVfs*>(vfs->pAppData);
        auto* f = reinterpret_cast<File*>(file);
        std::memset(f, 0, sizeof(File));
        // The real handle starts directly after File, in the extra bytes the constructor asked
        // for.
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        f->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
        // The real xOpen gets real_, not vfs, whose pAppData now points at this object.
        const int rc = self->real_->xOpen(self->real_, name, f->real, flags, outFlags);
        // SQLite calls xClose whenever pMethods is set, even after a failed open. Leaving ours
        // null here, as the memset made it, means no close is forwarded to a handle without
        // methods.
        if (f->real->pMethods == nullptr) return rc;
        static sqlite3_io_methods methods = wrapped();
        // The table is filled up to xUnfetch, the last method of version 3, so no higher version
        // may be claimed: 1 stays 1, 4 becomes 3.
        methods.iVersion = f->real->pMethods->iVersion < 3 ? f->real->pMethods->iVersion : 3;
        f->base.pMethods = &methods;
        return rc;
    }

    // The lambdas capture nothing, because SQLite's table takes plain C function pointers.
    static sqlite3_io_methods wrapped() {
        sqlite3_io_methods m{};
        m.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
        m.xRead = [](sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
            return real(f)->pMethods->xRead(real(f), out, n, at);
        };
        m.xWrite = [](sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
            return real(f)->pMethods->xWrite(real(f), in, n, at);
        };
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            return real(f)->pMethods->xTruncate(real(f), size);
        };
        m.xSync = [](sqlite3_file* f, int flags) {
            // Counted before the real sync runs, so a sync that fails counts too. A journal sync
            // raises allSyncs_ only.
            if (auto* self = current()) {
                ++self->allSyncs_;
                if (reinterpret_cast<File*>(f)->database) ++self->databaseSyncs_;
            }
            return real(f)->pMethods->xSync(real(f), flags);
        };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return real(f)->pMethods->xFileSize(real(f), size);
        };
        m.xLock = [](sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); };
        m.xUnlock = [](sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); };
        m.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return real(f)->pMethods->xCheckReservedLock(real(f), out);
        };
        m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return real(f)->pMethods->xFileControl(real(f), op, arg);
        };
        m.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file* f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        m.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
            return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
        };
        m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
        };
        m.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
        m.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
            return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
        };
        m.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
            return real(f)->pMethods->xFetch(real(f), at, n, out);
        };
        m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
            return real(f)->pMethods->xUnfetch(real(f), at, p);
        };
        return m;
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    std::atomic<int> databaseSyncs_{0};
    std::atomic<int> allSyncs_{0};
};

}  // namespace folia::test
