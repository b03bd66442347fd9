#include "codec/Zip.h"

#include <fcntl.h>
#include <unistd.h>
#include <unzip.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace codec {
namespace {

namespace fs = std::filesystem;

struct UnzCloser {
    void operator()(void* file) const { unzClose(file); }
};
using UnzHandle = std::unique_ptr<void, UnzCloser>;

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now so that a failed close is seen; false when closing reports an error.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A read-only stream over bytes in memory for minizip.
struct MemoryStream {
    const char* data;
    uint64_t size;
    uint64_t pos;
};

voidpf memOpen(voidpf opaque, const void*, int mode) {
    return (mode & ZLIB_FILEFUNC_MODE_WRITE) ? nullptr : opaque;
}

uLong memRead(voidpf, voidpf stream, void* buf, uLong size) {
    auto* s = static_cast<MemoryStream*>(stream);
    const uint64_t n = std::min<uint64_t>(size, s->size - s->pos);
    if (n > 0) std::memcpy(buf, s->data + s->pos, n);
    s->pos += n;
    return static_cast<uLong>(n);
}

uLong memWrite(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T memTell(voidpf, voidpf stream) {
    return static_cast<MemoryStream*>(stream)->pos;
}

long memSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* s = static_cast<MemoryStream*>(stream);
    uint64_t base;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET:
            base = 0;
            break;
        case ZLIB_FILEFUNC_SEEK_CUR:
            base = s->pos;
            break;
        case ZLIB_FILEFUNC_SEEK_END:
            base = s->size;
            break;
        default:
            return -1;
    }
    if (offset > s->size - base) return -1;
    s->pos = base + offset;
    return 0;
}

int memClose(voidpf, voidpf) {
    return 0;
}

int memError(voidpf, voidpf) {
    return 0;
}

struct PlannedEntry {
    fs::path relative;
    bool isFolder;
    uint64_t size;
    unz64_file_pos position;  // where its header is, so that another handle can go straight to it
};

// A fresh handle on the same archive, one per thread: a minizip handle is not shared between threads.
using HandleMaker = std::function<UnzHandle()>;

// The entry name as a path inside the folder, or nothing when it could reach outside it.
std::optional<fs::path> safeRelativePath(std::string_view name, bool isFolder) {
    if (name.empty() || name.find('\0') != std::string_view::npos ||
        name.find('\\') != std::string_view::npos)
        return std::nullopt;
    if (name.front() == '/') return std::nullopt;
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return std::nullopt;
    fs::path relative;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") relative /= fs::path(std::string(part));
        start = end + 1;
    }
    if (relative.empty() && !isFolder) return std::nullopt;
    return relative;
}

bool isSymlink(const unz_file_info64& info) {
    const unsigned long host = info.version >> 8;
    const bool unixModes = host == 3 || host == 19;
    return unixModes && ((info.external_fa >> 16) & 0170000) == 0120000;
}

UnzipResult plan(unzFile zip, const UnzipLimits& limits, std::vector<PlannedEntry>& entries) {
    uint64_t total = 0;
    int rc = unzGoToFirstFile(zip);
    while (rc == UNZ_OK) {
        if (entries.size() >= limits.maxEntries) return UnzipResult::TooManyEntries;
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return UnzipResult::Corrupt;
        std::string name(info.size_filename, '\0');
        if (unzGetCurrentFileInfo64(zip, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
            return UnzipResult::Corrupt;
        const bool isFolder = !name.empty() && name.back() == '/';
        const auto relative = safeRelativePath(name, isFolder);
        if (!relative || isSymlink(info)) return UnzipResult::UnsafePath;
        if ((info.flag & 1) != 0 || (info.compression_method != 0 && info.compression_method != Z_DEFLATED))
            return UnzipResult::Corrupt;
        if (info.uncompressed_size > limits.maxTotalBytes - total) return UnzipResult::TooLarge;
        total += info.uncompressed_size;
        unz64_file_pos position{};
        if (unzGetFilePos64(zip, &position) != UNZ_OK) return UnzipResult::Corrupt;
        entries.push_back({*relative, isFolder, info.uncompressed_size, position});
        rc = unzGoToNextFile(zip);
    }
    return rc == UNZ_END_OF_LIST_OF_FILE ? UnzipResult::Ok : UnzipResult::Corrupt;
}

UnzipResult writeEntry(unzFile zip, const PlannedEntry& entry, const fs::path& target,
                       std::vector<char>& buffer) {
    Fd fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.get() < 0) return UnzipResult::WriteFailed;
    if (unzOpenCurrentFile(zip) != UNZ_OK) return UnzipResult::Corrupt;
    UnzipResult result = UnzipResult::Ok;
    uint64_t written = 0;
    for (;;) {
        const int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n == 0) break;
        if (n < 0 || static_cast<uint64_t>(n) > entry.size - written) {
            result = UnzipResult::Corrupt;
            break;
        }
        if (!writeAll(fd.get(), buffer.data(), static_cast<size_t>(n))) {
            result = UnzipResult::WriteFailed;
            break;
        }
        written += static_cast<uint64_t>(n);
    }
    const int closeRc = unzCloseCurrentFile(zip);
    if (result == UnzipResult::Ok && (closeRc != UNZ_OK || written != entry.size))
        result = UnzipResult::Corrupt;
    if (!fd.close() && result == UnzipResult::Ok) result = UnzipResult::WriteFailed;
    return result;
}

// A folder entry's folder, or the folder a file goes in; `madeFolder` is the last one known to exist,
// so that each is made once.
bool makeFolders(const PlannedEntry& entry, const fs::path& target, fs::path& madeFolder) {
    std::error_code ec;
    if (entry.isFolder) {
        fs::create_directories(target, ec);
        return !ec && fs::is_directory(target, ec);
    }
    if (target.parent_path() == madeFolder) return true;
    fs::create_directories(target.parent_path(), ec);
    if (ec) return false;
    madeFolder = target.parent_path();
    return true;
}

// Entries written one after the other, in archive order, through the handle that planned them.
UnzipResult unpackInOrder(unzFile zip, const std::vector<PlannedEntry>& entries, const fs::path& folder,
                          bool overwrite) {
    std::error_code ec;
    std::vector<char> buffer(64 * 1024);
    fs::path madeFolder = folder;
    size_t index = 0;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK && index < entries.size();
         rc = unzGoToNextFile(zip), ++index) {
        const PlannedEntry& entry = entries[index];
        const fs::path target = folder / entry.relative;
        if (!makeFolders(entry, target, madeFolder)) return UnzipResult::WriteFailed;
        if (entry.isFolder) continue;
        if (!overwrite && fs::symlink_status(target, ec).type() != fs::file_type::not_found) continue;
        const UnzipResult written = writeEntry(zip, entry, target, buffer);
        if (written != UnzipResult::Ok) {
            if (written == UnzipResult::Corrupt) fs::remove(target, ec);
            return written;
        }
    }
    return index == entries.size() ? UnzipResult::Ok : UnzipResult::Corrupt;
}

// Below this much a book package unpacks faster on one thread than it takes to start others.
constexpr size_t kParallelMinFiles = 8;
constexpr uint64_t kParallelMinBytes = 128 * 1024;
constexpr unsigned kMaxWorkers = 4;

// Inflating is most of an unpack, and each entry inflates on its own: the folders are made first, then
// a few threads, each with its own handle, take the files one at a time. Each path is written once, by
// the entry that would have been written last in order (the first, without overwrite). The failure
// reported is that of the earliest entry in the archive that failed; the others stop at their next file.
UnzipResult unpackInParallel(const HandleMaker& open, const std::vector<PlannedEntry>& entries,
                             const fs::path& folder, bool overwrite, unsigned workers) {
    std::error_code ec;
    struct Job {
        size_t entry;
        fs::path target;
    };
    std::vector<Job> jobs;
    std::unordered_map<std::string, size_t> jobOfPath;
    fs::path madeFolder = folder;
    for (size_t i = 0; i < entries.size(); ++i) {
        const fs::path target = folder / entries[i].relative;
        if (!makeFolders(entries[i], target, madeFolder)) return UnzipResult::WriteFailed;
        if (entries[i].isFolder) continue;
        const auto [at, added] = jobOfPath.try_emplace(target.string(), jobs.size());
        if (!added) {
            if (overwrite) jobs[at->second].entry = i;
            continue;
        }
        if (!overwrite && fs::symlink_status(target, ec).type() != fs::file_type::not_found) continue;
        jobs.push_back({i, target});
    }

    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex failureMutex;
    size_t failedEntry = entries.size();
    UnzipResult failure = UnzipResult::Ok;
    const auto fail = [&](size_t entry, UnzipResult result) {
        std::lock_guard lock(failureMutex);
        if (entry < failedEntry) failedEntry = entry, failure = result;
        failed = true;
    };
    const auto work = [&] {
        UnzHandle zip = open();
        if (!zip) return fail(0, UnzipResult::Corrupt);
        std::vector<char> buffer(64 * 1024);
        for (size_t k = next++; k < jobs.size() && !failed; k = next++) {
            const PlannedEntry& entry = entries[jobs[k].entry];
            UnzipResult written = UnzipResult::Corrupt;
            if (unzGoToFilePos64(zip.get(), &entry.position) == UNZ_OK)
                written = writeEntry(zip.get(), entry, jobs[k].target, buffer);
            if (written != UnzipResult::Ok) {
                std::error_code removeError;
                if (written == UnzipResult::Corrupt) fs::remove(jobs[k].target, removeError);
                fail(jobs[k].entry, written);
            }
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned w = 1; w < workers; ++w) helpers.emplace_back(work);
    work();
    for (auto& t : helpers) t.join();
    return failure;
}

UnzipResult unpack(unzFile zip, const HandleMaker& open, const fs::path& folder, bool overwrite,
                   const UnzipLimits& limits) {
    std::vector<PlannedEntry> entries;
    if (const UnzipResult checked = plan(zip, limits, entries); checked != UnzipResult::Ok) return checked;

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) return UnzipResult::WriteFailed;

    size_t files = 0;
    uint64_t bytes = 0;
    for (const PlannedEntry& e : entries) {
        if (!e.isFolder) ++files, bytes += e.size;
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned workers = static_cast<unsigned>(std::min<size_t>({kMaxWorkers, cores, files / 4}));
    if (files < kParallelMinFiles || bytes < kParallelMinBytes || workers < 2)
        return unpackInOrder(zip, entries, folder, overwrite);
    return unpackInParallel(open, entries, folder, overwrite, workers);
}

}  // namespace

UnzipResult unzipFileTo(const fs::path& zip, const fs::path& folder, bool overwrite,
                        const UnzipLimits& limits) {
    std::error_code ec;
    if (!fs::is_regular_file(zip, ec) || Fd(::open(zip.c_str(), O_RDONLY | O_CLOEXEC)).get() < 0)
        return UnzipResult::CannotOpen;
    const HandleMaker open = [&zip] { return UnzHandle(unzOpen64(zip.c_str())); };
    UnzHandle handle = open();
    if (!handle) return UnzipResult::Corrupt;
    return unpack(handle.get(), open, folder, overwrite, limits);
}

UnzipResult unzipBufferTo(std::string_view zipBytes, const fs::path& folder, bool overwrite,
                          const UnzipLimits& limits) {
    // Each handle reads through a stream of its own over the same bytes; the list keeps the streams
    // alive until the handles are closed.
    std::mutex streamsMutex;
    std::vector<std::unique_ptr<MemoryStream>> streams;
    const HandleMaker open = [&] {
        std::lock_guard lock(streamsMutex);
        streams.push_back(std::make_unique<MemoryStream>(MemoryStream{zipBytes.data(), zipBytes.size(), 0}));
        zlib_filefunc64_def funcs{};
        funcs.zopen64_file = memOpen;
        funcs.zread_file = memRead;
        funcs.zwrite_file = memWrite;
        funcs.ztell64_file = memTell;
        funcs.zseek64_file = memSeek;
        funcs.zclose_file = memClose;
        funcs.zerror_file = memError;
        funcs.opaque = streams.back().get();
        return UnzHandle(unzOpen2_64("", &funcs));
    };
    UnzHandle handle = open();
    if (!handle) return UnzipResult::Corrupt;
    return unpack(handle.get(), open, folder, overwrite, limits);
}

bool zipFiles(const fs::path& zipPath, const std::vector<std::pair<std::string, std::string>>& files) {
    zipFile zip = zipOpen64(zipPath.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) return false;
    bool ok = true;
    for (const auto& [name, bytes] : files) {
        zip_fileinfo info{};
        info.tmz_date.tm_year = 2000;
        info.tmz_date.tm_mday = 1;
        const int large = bytes.size() >= 0xFFFFFFFFu ? 1 : 0;
        if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, large) != ZIP_OK) {
            ok = false;
            break;
        }
        size_t offset = 0;
        while (ok && offset < bytes.size()) {
            const size_t chunk = std::min<size_t>(bytes.size() - offset, 1u << 20);
            ok = zipWriteInFileInZip(zip, bytes.data() + offset, static_cast<unsigned>(chunk)) == ZIP_OK;
            offset += chunk;
        }
        if (zipCloseFileInZip(zip) != ZIP_OK) ok = false;
        if (!ok) break;
    }
    if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
    if (!ok) {
        std::error_code ec;
        fs::remove(zipPath, ec);
    }
    return ok;
}

}  // namespace codec
