/*
 * Settles where the app's home and resource folders lie and carries out the file operations made
 * on them. Both folders are process-wide values behind one mutex; the home is worked out at its
 * first use unless setHome came before. Atomic writes and the sweep for abandoned temporaries
 * share one naming scheme: atomicWrite builds the name, and atomicWriteTarget takes it apart again
 * to find the target and the writing process. Change the two together, or the sweep stops
 * recognising what the writes leave behind.
 */
#include "foundation/Paths.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

namespace fnd {

namespace fs = std::filesystem;

namespace {
std::mutex& pathMutex() {
    static std::mutex m;
    return m;
}
// Allocated once and not freed, so the path can still be read while static objects are being
// destroyed. Callers hold pathMutex.
fs::path& homeDir() {
    static auto* p = new fs::path();
    return *p;
}
fs::path& resourceDir() {
    static auto* p = new fs::path();
    return *p;
}

// An empty variable counts as unset. XDG_DATA_HOME=/data gives /data/folia; without it,
// HOME=/home/u gives /home/u/.local/share/folia.
fs::path defaultHome() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "folia";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/share/folia";
    return fs::temp_directory_path() / "folia";
}

// The mode is narrowed just for a folder made here; one that exists already keeps the permissions
// it has.
void ensureHome(const fs::path& home) {
    std::error_code ec;
    if (!fs::exists(home, ec)) {
        fs::create_directories(home, ec);
        ::chmod(home.c_str(), 0700);
    }
}

bool syncFd(int fd) {
    return ::fsync(fd) == 0;
}

constexpr std::string_view kTemporaryMark = ".tmp";

// A decimal number as std::to_string writes one: digits only, no sign, no leading zero but in "0", at
// most ten digits (a process id and a 32-bit random number both fit).
bool decimal(std::string_view text, unsigned long long& value) {
    // Ten digits stay far below the limit of unsigned long long, so the sum below cannot overflow.
    // The tighter 32-bit ranges are checked by the caller.
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0')) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + unsigned(c - '0');
    }
    return true;
}

// The target's name when name is exactly "<target>.tmp<pid>-<n>", the process id in pid.
std::optional<std::string_view> atomicWriteTarget(std::string_view name, pid_t& pid) {
    // The last mark counts, so a target that has the mark in its own name stays whole:
    // "a.tmp.tmp12-7" gives the target "a.tmp" and the process id 12.
    const size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string_view::npos || mark == 0) return std::nullopt;
    const std::string_view tail = name.substr(mark + kTemporaryMark.size());
    const size_t dash = tail.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    unsigned long long id = 0, random = 0;
    if (!decimal(tail.substr(0, dash), id) || !decimal(tail.substr(dash + 1), random)) return std::nullopt;
    // Process id 0 must not reach kill, where it stands for the caller's whole process group. The
    // upper bound keeps the cast to pid_t from changing the value.
    if (id == 0 || id > 0x7fffffffull || random > 0xffffffffull) return std::nullopt;
    pid = pid_t(id);
    return name.substr(0, mark);
}

// Whether a process with that id runs now (one that may not be signalled runs too).
bool processRuns(pid_t pid) {
    // Signal 0 delivers nothing; kill then just checks that the process exists and may be
    // signalled.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}
}  // namespace

void Paths::setHome(const path& home) {
    std::lock_guard lock(pathMutex());
    homeDir() = home;
    ensureHome(home);
}

Paths::path Paths::home() {
    std::lock_guard lock(pathMutex());
    // An empty path means that no home is chosen yet. Once filled in, later changes of the
    // environment have no effect.
    if (homeDir().empty()) {
        homeDir() = defaultHome();
        ensureHome(homeDir());
    }
    // Copied while the lock is held, so a later setHome cannot change the path under the caller.
    return homeDir();
}

Paths::path Paths::documents() {
    return home() / "Documents";
}
Paths::path Paths::caches() {
    return home() / "Library" / "Caches";
}
Paths::path Paths::preferences() {
    return home() / "Library" / "Preferences";
}

void Paths::setResources(const path& dir) {
    std::lock_guard lock(pathMutex());
    resourceDir() = dir;
}

Paths::path Paths::resources() {
    std::lock_guard lock(pathMutex());
    if (!resourceDir().empty()) return resourceDir();
    // Read again at each call for as long as no folder has been set explicitly.
    if (const char* env = std::getenv("FOLIA_RESOURCES"); env && *env) return env;
    // The program does not move while it runs: its folder is looked up once.
    static const path besideProgram = [] {
        std::error_code ec;
        auto exe = fs::read_symlink("/proc/self/exe", ec);
        // A program at /opt/folia/bin/folia gives /opt/folia/bin/resources. When the link cannot
        // be read, the relative path depends on the working directory.
        return ec ? path("resources") : exe.parent_path() / "resources";
    }();
    return besideProgram;
}

bool Paths::exists(const path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

bool Paths::isReadableFolder(const path& p) {
    std::error_code ec;
    // Listing a folder needs the read permission, reaching its entries the execute permission.
    return fs::is_directory(p, ec) && ::access(p.c_str(), R_OK | X_OK) == 0;
}

bool Paths::makeFolders(const path& p) {
    std::error_code ec;
    fs::create_directories(p, ec);
    // create_directories answers false for a folder that was there already, so the outcome is
    // judged by what exists afterwards.
    return fs::is_directory(p, ec);
}

bool Paths::removeFile(const path& p) {
    std::error_code ec;
    // The status of the link itself is taken, so a link to a folder is removed as a link while a
    // real folder is refused.
    if (fs::is_directory(fs::symlink_status(p, ec))) return false;
    return fs::remove(p, ec);
}

bool Paths::removeTree(const path& p) {
    std::error_code ec;
    fs::remove_all(p, ec);
    // A tree that was missing from the start counts as removed, since remove_all reports no error
    // for it.
    return !ec;
}

uint64_t Paths::folderSize(const path& p) {
    std::error_code ec;
    uint64_t total = 0;
    if (!fs::is_directory(p, ec)) return 0;
    for (auto it = fs::recursive_directory_iterator(p, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code e2;
        // is_regular_file follows links, hence the second test: a link to a file adds nothing.
        if (it->is_regular_file(e2) && !it->is_symlink(e2)) total += it->file_size(e2);
    }
    return total;
}

double Paths::enumeratedSize(const path& p) {
    std::error_code ec;
    double total = 0;
    if (!fs::is_directory(p, ec)) return 0;
    for (auto it = fs::recursive_directory_iterator(p, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0) total += double(st.st_size);
    }
    return total;
}

void Paths::removeContents(const path& p) {
    std::error_code ec;
    // Collected first, so that nothing is deleted from the folder while it is still being listed.
    std::vector<path> entries;
    for (auto it = fs::directory_iterator(p, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        entries.push_back(it->path());
    for (const auto& entry : entries) {
        std::error_code e2;
        fs::remove_all(entry, e2);
    }
}

bool Paths::atomicWrite(const path& p, std::string_view data, unsigned mode, Durability durability) {
    std::error_code ec;
    auto dir = p.parent_path();
    if (!dir.empty()) fs::create_directories(dir, ec);
    std::random_device rd;
    auto tmp = p;
    // The file lies in the target's own folder because rename replaces a file atomically only
    // within one file system.
    tmp += std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" + std::to_string(rd());
    // The umask can strip bits from the mode given here; the fchmod that follows sets them as
    // asked.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    ::fchmod(fd, mode);
    const char* ptr = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, ptr, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        // write may take less than it was offered, so the loop goes on from the first byte not yet
        // taken.
        ptr += n;
        left -= static_cast<size_t>(n);
    }
    const bool synced = durability == Durability::Synced;
    bool ok = !synced || syncFd(fd);
    // close stands first so that it runs even when the sync has failed.
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), p.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (!synced) return true;
    // The rename itself lives in the folder, so that is synced too. Its result does not count, as
    // the new file is already in place. A bare file name has no parent path, and "." stands in.
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        syncFd(dfd);
        ::close(dfd);
    }
    return true;
}

size_t Paths::removeAbandonedTemporaries(const path& folder,
                                         const std::function<bool(std::string_view name)>& isTarget) {
    std::error_code ec;
    std::vector<path> abandoned;
    const pid_t self = ::getpid();
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        pid_t writer = 0;
        const auto target = atomicWriteTarget(name, writer);
        if (!target || !isTarget(*target)) continue;
        std::error_code e2;
        if (!it->is_regular_file(e2) || it->is_symlink(e2)) continue;
        // Asked last, after the name, the target and the file type have matched.
        if (writer != self && processRuns(writer)) continue;
        abandoned.push_back(it->path());
    }
    size_t removed = 0;
    for (const auto& file : abandoned)
        if (removeFile(file)) ++removed;
    return removed;
}

bool Paths::readFile(const path& p, std::string& out) {
    // Read through the descriptor into room sized from the file's length, in as few reads as it takes:
    // a stream would read through a buffer of its own and grow the text a character at a time, which
    // for the many small files of a start (pictures, settings, cached covers) costs more than the reads.
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Only a regular file tells its length beforehand. Anything else starts with a buffer of one
    // byte, which doubles as it fills.
    const size_t length = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? size_t(st.st_size) : 0;
    // One byte more than the length, so that a file that grew meanwhile is read to its end as well.
    std::string text(length + 1, '\0');
    size_t filled = 0;
    for (;;) {
        if (filled == text.size()) text.resize(text.size() * 2);
        const ssize_t n = ::read(fd, text.data() + filled, text.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        // A 10-byte file gets 11 bytes of room: the first read usually brings 10, the second
        // brings 0 and ends the loop without growing the buffer.
        if (n == 0) break;
        filled += size_t(n);
    }
    ::close(fd);
    text.resize(filled);
    // The caller's string is replaced only here, so a failed read leaves it as it was.
    out = std::move(text);
    return true;
}

}  // namespace fnd
