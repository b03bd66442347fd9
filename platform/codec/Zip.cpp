#include "codec/Zip.h"

#include <fcntl.h>
#include <unistd.h>
#include <unzip.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "codec/Crc32.h"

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

struct PlannedEntry {
    fs::path relative;
    bool isFolder;
    uint64_t size;
};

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

// An entry made on a system with Unix modes whose mode marks a symbolic link.
bool isSymlink(uint64_t madeBy, uint64_t externalAttributes) {
    const uint64_t host = madeBy >> 8;
    const bool unixModes = host == 3 || host == 19;
    return unixModes && ((externalAttributes >> 16) & 0170000) == 0120000;
}

// Where an entry's data is in an archive in memory, found while planning, so that any thread can
// inflate it straight from the archive's bytes.
struct MemoryEntry {
    static constexpr uint64_t kUnreadable = ~uint64_t{0};
    uint64_t dataOffset = kUnreadable;  // its local header is damaged or its data is out of the archive
    uint64_t packedSize = 0;
    uint32_t crc = 0;
    bool stored = false;
};

// One entry's central-directory record, as the checks before writing need it.
struct EntryInfo {
    uint64_t madeBy = 0;
    uint64_t flag = 0;
    uint64_t method = 0;
    uint64_t externalAttributes = 0;
    uint64_t packedSize = 0;
    uint64_t size = 0;
    uint32_t crc = 0;
};

// The checks every entry passes, in order, before anything is written; the entry is added to `entries`.
UnzipResult checkEntry(std::string_view name, const EntryInfo& info, const UnzipLimits& limits,
                       uint64_t& total, std::vector<PlannedEntry>& entries) {
    const bool isFolder = !name.empty() && name.back() == '/';
    const auto relative = safeRelativePath(name, isFolder);
    if (!relative || isSymlink(info.madeBy, info.externalAttributes)) return UnzipResult::UnsafePath;
    if ((info.flag & 1) != 0 || (info.method != 0 && info.method != Z_DEFLATED)) return UnzipResult::Corrupt;
    if (info.size > limits.maxTotalBytes - total) return UnzipResult::TooLarge;
    total += info.size;
    entries.push_back({*relative, isFolder, info.size});
    return UnzipResult::Ok;
}

// Checks every entry of an archive file before anything is written.
UnzipResult plan(unzFile zip, const UnzipLimits& limits, std::vector<PlannedEntry>& entries) {
    uint64_t total = 0;
    std::string name;
    int rc = unzGoToFirstFile(zip);
    while (rc == UNZ_OK) {
        if (entries.size() >= limits.maxEntries) return UnzipResult::TooManyEntries;
        unz_file_info64 info;
        name.resize(256);
        if (unzGetCurrentFileInfo64(zip, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
            return UnzipResult::Corrupt;
        if (info.size_filename > name.size()) {
            name.resize(info.size_filename);
            if (unzGetCurrentFileInfo64(zip, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) !=
                UNZ_OK)
                return UnzipResult::Corrupt;
        }
        name.resize(info.size_filename);
        const EntryInfo entry{info.version,
                              info.flag,
                              info.compression_method,
                              info.external_fa,
                              info.compressed_size,
                              info.uncompressed_size,
                              static_cast<uint32_t>(info.crc)};
        if (const UnzipResult checked = checkEntry(name, entry, limits, total, entries);
            checked != UnzipResult::Ok)
            return checked;
        rc = unzGoToNextFile(zip);
    }
    return rc == UNZ_END_OF_LIST_OF_FILE ? UnzipResult::Ok : UnzipResult::Corrupt;
}

// Little-endian fields of an archive in memory, read only where they lie wholly inside it.
class Bytes {
public:
    explicit Bytes(std::string_view bytes) : bytes_(bytes) {}
    uint64_t size() const { return bytes_.size(); }
    bool has(uint64_t at, uint64_t length) const {
        return at <= bytes_.size() && length <= bytes_.size() - at;
    }
    // The caller has checked that the field is inside.
    uint64_t get(uint64_t at, int length) const {
        uint64_t value = 0;
        for (int k = length - 1; k >= 0; --k)
            value = value << 8 |
                    static_cast<unsigned char>(bytes_[static_cast<size_t>(at) + static_cast<size_t>(k)]);
        return value;
    }
    std::string_view view(uint64_t at, uint64_t length) const {
        return bytes_.substr(static_cast<size_t>(at), static_cast<size_t>(length));
    }

private:
    std::string_view bytes_;
};

// Where an archive's central directory is and how many entries it lists.
struct CentralDirectory {
    uint64_t at = 0;  // where its first record is
    uint64_t entries = 0;
    uint64_t prefix = 0;  // bytes before the archive proper, which its offsets do not count
};

// Finds the central directory through the end record (and its 64-bit form, where there is one), as
// archive readers do: the last end record within the archive's last 64 KB; bytes before the archive
// proper (a prefix) move every offset by as much.
std::optional<CentralDirectory> findCentralDirectory(const Bytes& zip) {
    constexpr uint64_t kEndLength = 22;
    if (zip.size() < kEndLength) return std::nullopt;
    const uint64_t lowest = zip.size() > 0xFFFF ? zip.size() - 0xFFFF : 0;
    uint64_t end = zip.size() - 4;
    for (;; --end) {
        if (zip.get(end, 4) == 0x06054b50) break;
        if (end == lowest) return std::nullopt;
    }
    if (!zip.has(end, kEndLength)) return std::nullopt;
    uint64_t disk = zip.get(end + 4, 2), diskOfDirectory = zip.get(end + 6, 2);
    uint64_t entriesHere = zip.get(end + 8, 2), entries = zip.get(end + 10, 2);
    uint64_t directorySize = zip.get(end + 12, 4), directoryOffset = zip.get(end + 16, 4);
    uint64_t record = end;
    // The 64-bit end record, named by a locator just before the end record.
    if (end >= 20 && zip.get(end - 20, 4) == 0x07064b50 && zip.get(end - 16, 4) == 0 &&
        zip.get(end - 4, 4) == 1) {
        const uint64_t at = zip.get(end - 12, 8);
        if (zip.has(at, 56) && zip.get(at, 4) == 0x06064b50) {
            record = at;
            disk = zip.get(at + 16, 4);
            diskOfDirectory = zip.get(at + 20, 4);
            entriesHere = zip.get(at + 24, 8);
            entries = zip.get(at + 32, 8);
            directorySize = zip.get(at + 40, 8);
            directoryOffset = zip.get(at + 48, 8);
        }
    }
    if (disk != 0 || diskOfDirectory != 0 || entriesHere != entries) return std::nullopt;
    if (directoryOffset > record || directorySize > record - directoryOffset) return std::nullopt;
    const uint64_t prefix = record - directoryOffset - directorySize;
    return CentralDirectory{prefix + directoryOffset, entries, prefix};
}

// The data of an entry in memory, through its local header, checked against its central record: its
// signature, method and name length, and (unless they follow the data) its checksum and sizes. Nothing
// when the header is damaged or the data lies outside the archive.
std::optional<uint64_t> findEntryData(const Bytes& zip, uint64_t header, const EntryInfo& info,
                                      uint64_t nameLength) {
    constexpr uint64_t kLocalLength = 30;
    if (!zip.has(header, kLocalLength) || zip.get(header, 4) != 0x04034b50) return std::nullopt;
    const uint64_t flag = zip.get(header + 6, 2);
    if (zip.get(header + 8, 2) != info.method) return std::nullopt;
    if ((flag & 8) == 0) {
        const uint64_t crc = zip.get(header + 14, 4), packed = zip.get(header + 18, 4),
                       size = zip.get(header + 22, 4);
        if (crc != info.crc || (packed != 0xFFFFFFFF && packed != info.packedSize) ||
            (size != 0xFFFFFFFF && size != info.size))
            return std::nullopt;
    }
    if (zip.get(header + 26, 2) != nameLength) return std::nullopt;
    const uint64_t data = header + kLocalLength + nameLength + zip.get(header + 28, 2);
    if (!zip.has(data, info.packedSize)) return std::nullopt;
    return data;
}

// Checks every entry of an archive in memory before anything is written, reading its central directory
// directly, and finds each entry's data through its local header; an entry whose header cannot be
// read is only marked, and fails when its turn comes, as it does when read in order.
UnzipResult planInMemory(std::string_view bytes, const UnzipLimits& limits,
                         std::vector<PlannedEntry>& entries, std::vector<MemoryEntry>& located) {
    const Bytes zip(bytes);
    const auto directory = findCentralDirectory(zip);
    // An archive that lists no entries is not a package.
    if (!directory || directory->entries == 0) return UnzipResult::Corrupt;
    uint64_t total = 0, at = directory->at;
    for (uint64_t n = 0; n < directory->entries; ++n) {
        if (entries.size() >= limits.maxEntries) return UnzipResult::TooManyEntries;
        constexpr uint64_t kRecordLength = 46;
        if (!zip.has(at, kRecordLength) || zip.get(at, 4) != 0x02014b50) return UnzipResult::Corrupt;
        EntryInfo info;
        info.madeBy = zip.get(at + 4, 2);
        info.flag = zip.get(at + 8, 2);
        info.method = zip.get(at + 10, 2);
        info.crc = static_cast<uint32_t>(zip.get(at + 16, 4));
        info.packedSize = zip.get(at + 20, 4);
        info.size = zip.get(at + 24, 4);
        const uint64_t nameLength = zip.get(at + 28, 2), extraLength = zip.get(at + 30, 2),
                       commentLength = zip.get(at + 32, 2);
        info.externalAttributes = zip.get(at + 38, 4);
        uint64_t header = zip.get(at + 42, 4);
        const uint64_t name = at + kRecordLength, extra = name + nameLength;
        if (!zip.has(name, nameLength + extraLength + commentLength)) return UnzipResult::Corrupt;
        // 64-bit sizes and offset, in that order, for the fields marked as too large for their place.
        for (uint64_t field = extra; field + 4 <= extra + extraLength;) {
            const uint64_t id = zip.get(field, 2), length = zip.get(field + 2, 2);
            uint64_t value = field + 4;
            const uint64_t fieldEnd = value + length;
            if (fieldEnd > extra + extraLength) break;
            if (id == 0x0001) {
                for (uint64_t* wide : {&info.size, &info.packedSize, &header}) {
                    if (*wide != 0xFFFFFFFF) continue;
                    if (value + 8 > fieldEnd) return UnzipResult::Corrupt;
                    *wide = zip.get(value, 8);
                    value += 8;
                }
            }
            field = fieldEnd;
        }
        const std::string_view entryName = zip.view(name, nameLength);
        if (const UnzipResult checked = checkEntry(entryName, info, limits, total, entries);
            checked != UnzipResult::Ok)
            return checked;
        MemoryEntry& entry = located.emplace_back();
        entry.packedSize = info.packedSize;
        entry.crc = info.crc;
        entry.stored = info.method == 0;
        if (!entries.back().isFolder) {
            if (const auto data = findEntryData(zip, directory->prefix + header, info, nameLength))
                entry.dataOffset = *data;
        }
        at = extra + extraLength + commentLength;
    }
    return UnzipResult::Ok;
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

// One thread's inflater and output buffer, kept across the entries it writes.
class Scratch {
public:
    Scratch() = default;
    ~Scratch() {
        if (ready_) inflateEnd(&stream_);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    z_stream* inflater() {
        if (!ready_) {
            stream_ = z_stream{};
            if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) return nullptr;
            ready_ = true;
        } else if (inflateReset(&stream_) != Z_OK) {
            return nullptr;
        }
        return &stream_;
    }
    char* buffer(size_t size) {
        size = std::max<size_t>(size, 1);
        if (size > capacity_) {
            buffer_ = std::make_unique_for_overwrite<char[]>(size);
            capacity_ = size;
        }
        return buffer_.get();
    }

private:
    z_stream stream_{};
    bool ready_ = false;
    std::unique_ptr<char[]> buffer_;
    size_t capacity_ = 0;
};

// Output is inflated in pieces of at most this much: an entry that fits is inflated in one call,
// checked, and only then written.
constexpr size_t kPieceBytes = size_t{1} << 20;

// Files made by the unpacking thread ahead of their turn, in the order they are written, so that the
// threads writing them seldom make one themselves: making a file locks its folder in the kernel, which
// spins while another thread holds it. Each file is made only when it does not exist yet; one that
// exists (kept from before, with overwrite) is opened by its writer, and truncated only then. A writer
// that finds its file not made yet makes it itself.
class MadeAhead {
public:
    // Files are made at most this many jobs beyond the last one claimed, so that a large archive
    // holds few descriptors open at once.
    static constexpr size_t kAhead = 64;

    MadeAhead(int folderFd, const std::vector<std::string>& names)
        : folderFd_(folderFd), names_(names), slots_(names.size()), madeHere_(names.size(), 0) {
        for (auto& slot : slots_) slot.store(kNotMade, std::memory_order_relaxed);
    }
    MadeAhead(const MadeAhead&) = delete;
    MadeAhead& operator=(const MadeAhead&) = delete;
    ~MadeAhead() {
        for (size_t k = 0; k < made_; ++k)
            if (const int fd = slots_[k].exchange(kTaken); fd >= 0) ::close(fd);
    }

    // Makes the files of jobs [made so far, claimed + kAhead).
    void makeAhead(size_t claimed, const std::atomic<bool>& stop) {
        const size_t limit = std::min(names_.size(), claimed + kAhead);
        for (; made_ < limit && !stop.load(std::memory_order_relaxed); ++made_) {
            if (slots_[made_].load(std::memory_order_acquire) != kNotMade) continue;
            const int fd = ::openat(folderFd_, names_[made_].c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0) continue;  // exists, or cannot be made: its writer finds out
            madeHere_[made_] = 1;
            int expected = kNotMade;
            if (!slots_[made_].compare_exchange_strong(expected, fd, std::memory_order_acq_rel)) ::close(fd);
        }
    }

    // The file made for job k, which the caller then closes; below zero when it was not made.
    int take(size_t k) { return slots_[k].exchange(kTaken, std::memory_order_acq_rel); }

    // Once every writer has stopped: removes each file made here whose job did not write it whole.
    void removeUnwritten(const std::vector<char>& written) {
        for (size_t k = 0; k < made_; ++k)
            if (madeHere_[k] && !written[k]) ::unlinkat(folderFd_, names_[k].c_str(), 0);
    }

private:
    static constexpr int kNotMade = -1;
    static constexpr int kTaken = -2;

    const int folderFd_;
    const std::vector<std::string>& names_;
    std::vector<std::atomic<int>> slots_;  // a descriptor, or kNotMade, or kTaken
    std::vector<char> madeHere_;           // read and written by the unpacking thread only
    size_t made_ = 0;                      // jobs looked at so far
};

// Job `job`'s file, open for writing: the one made ahead for it when there is one, otherwise made now.
// Threads that make files in the same folder take turns here, asleep, rather than spin on the
// folder's lock in the kernel. Below 0 when it cannot be made.
int openJobFile(MadeAhead& madeAhead, size_t job, int folderFd, const char* name, std::mutex& creating) {
    if (const int made = madeAhead.take(job); made >= 0) return made;
    std::lock_guard lock(creating);
    return ::openat(folderFd, name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
}

// Whether a stored entry in memory gives its declared size with the declared checksum.
bool storedIsWhole(const MemoryEntry& entry, const char* packed, uint64_t size) {
    return entry.packedSize >= size && codec::crc32(0, packed, size) == entry.crc;
}

// Inflates exactly `size` bytes into `out`, going on when zlib hands back control before they are all
// there. `packedLeft` counts the entry's packed bytes from z->next_in on; `last` marks the entry's last
// piece. False when the entry ends short of them, is damaged, or runs out of data.
bool inflateExactly(z_stream* z, uint64_t& packedLeft, char* out, size_t size, bool last) {
    z->next_out = reinterpret_cast<Bytef*>(out);
    z->avail_out = static_cast<uInt>(size);
    for (;;) {
        const uInt in = static_cast<uInt>(std::min<uint64_t>(packedLeft, 1u << 30));
        const uInt room = z->avail_out;
        z->avail_in = in;
        const int rc = inflate(z, last ? Z_FINISH : Z_NO_FLUSH);
        packedLeft -= in - z->avail_in;
        if (z->avail_out == 0) return true;
        if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR)) return false;
        if (packedLeft == 0 || (z->avail_in == in && z->avail_out == room)) return false;
    }
}

// Writes one entry of an archive in memory larger than a piece, as job `job`'s file, a piece at a time.
// As when an archive file is read in order, the entry must give its declared size (no more is read)
// with the declared checksum. The file is the one made ahead for the job when there is one, taken only
// once the first piece is checked and ready, so that the unpacking thread has had the longest time to
// make it.
UnzipResult writeEntryFromMemory(std::string_view bytes, const PlannedEntry& planned,
                                 const MemoryEntry& entry, int folderFd, const char* name,
                                 MadeAhead& madeAhead, size_t job, std::mutex& creating, Scratch& scratch) {
    if (entry.dataOffset == MemoryEntry::kUnreadable) return UnzipResult::Corrupt;
    const char* packed = bytes.data() + entry.dataOffset;
    std::optional<Fd> fd;
    const auto write = [&](const char* data, size_t size) {
        if (!fd) fd.emplace(openJobFile(madeAhead, job, folderFd, name, creating));
        return fd->get() >= 0 && writeAll(fd->get(), data, size);
    };
    const auto finish = [&](UnzipResult result) {
        if (result == UnzipResult::Ok && (!fd || !fd->close())) result = UnzipResult::WriteFailed;
        return result;
    };

    if (entry.stored) {
        if (!storedIsWhole(entry, packed, planned.size)) return UnzipResult::Corrupt;
        return finish(write(packed, planned.size) ? UnzipResult::Ok : UnzipResult::WriteFailed);
    }

    z_stream* z = scratch.inflater();
    if (z == nullptr) return UnzipResult::Corrupt;
    char* out = scratch.buffer(std::min<uint64_t>(planned.size, kPieceBytes));
    z->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed));
    uint64_t packedLeft = entry.packedSize, left = planned.size;
    uint32_t crc = 0;
    while (left > 0) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(left, kPieceBytes));
        if (!inflateExactly(z, packedLeft, out, piece, piece == left)) return UnzipResult::Corrupt;
        crc = codec::crc32(crc, out, piece);
        left -= piece;
        if (left == 0 && crc != entry.crc) return UnzipResult::Corrupt;
        if (!write(out, piece)) return UnzipResult::WriteFailed;
    }
    return finish(UnzipResult::Ok);
}

// Checks an entry of an archive in memory of at most a piece and gives its bytes: a stored entry's in
// the archive, a deflated one's inflated whole into `out`, which has room for its size. As when an
// archive file is read in order, the entry must give its declared size (no more is read) with the
// declared checksum.
UnzipResult readSmallEntry(std::string_view bytes, const PlannedEntry& planned, const MemoryEntry& entry,
                           Scratch& scratch, char* out, const char*& data) {
    if (entry.dataOffset == MemoryEntry::kUnreadable) return UnzipResult::Corrupt;
    const char* packed = bytes.data() + entry.dataOffset;
    const size_t size = static_cast<size_t>(planned.size);
    data = out;
    if (size == 0) return entry.crc == 0 ? UnzipResult::Ok : UnzipResult::Corrupt;
    if (entry.stored) {
        data = packed;
        return storedIsWhole(entry, packed, size) ? UnzipResult::Ok : UnzipResult::Corrupt;
    }
    z_stream* z = scratch.inflater();
    if (z == nullptr) return UnzipResult::Corrupt;
    z->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed));
    uint64_t packedLeft = entry.packedSize;
    if (!inflateExactly(z, packedLeft, out, size, true)) return UnzipResult::Corrupt;
    return codec::crc32(0, out, size) == entry.crc ? UnzipResult::Ok : UnzipResult::Corrupt;
}

// The threads that help unpack archives in memory: started the first time they are wanted, then
// parked until the next unpack. Joining one is only an offer: the unpacking thread works through the
// entries itself from the start, and a helper that wakes late (a busy machine) finds nothing left.
class Crew;

class Helpers {
public:
    static constexpr unsigned kMax = 3;

    // The process-wide helpers; never destroyed, so that a parked helper never outlives them.
    static Helpers& shared() {
        static Helpers* helpers = new Helpers;
        return *helpers;
    }

    void offer(const std::shared_ptr<Crew>& crew, unsigned wanted) {
        wanted = std::min(wanted, kMax);
        {
            std::lock_guard lock(mutex_);
            crew_ = crew;
            offers_ = wanted;
            try {
                while (started_ < wanted) {
                    std::thread(&Helpers::park, this).detach();
                    ++started_;
                }
            } catch (const std::system_error&) {
                offers_ = std::min(offers_, started_);  // no thread to spare: fewer helpers
            }
        }
        // One is woken here and each wakes the next: a woken helper can take the unpacking thread's
        // processor for a while, so the unpacking thread makes one wake-up, not several.
        wake_.notify_one();
    }

private:
    void park();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::shared_ptr<Crew> crew_;  // the latest unpack that asked for help
    unsigned offers_ = 0;         // helpers it still wants
    unsigned started_ = 0;
};

// One unpack's list of batches of files, shared between the unpacking thread and any helpers that join
// it. A helper holds the crew while it works; the unpacking thread's own data is read only while a
// batch is claimed, and the unpacking thread waits for every helper that has joined before it returns.
class Crew {
public:
    // A batch's work: Ok, or the failure and the archive entry it belongs to, so that the failure
    // reported is that of the earliest entry in the archive that failed.
    struct Outcome {
        UnzipResult result = UnzipResult::Ok;
        size_t entry = 0;
    };
    using Job = std::function<Outcome(size_t batch, Scratch& scratch)>;
    // Each helper takes at most `helperShare` batches.
    Crew(size_t batches, Job job, size_t helperShare)
        : batches_(batches), job_(std::move(job)), helperShare_(helperShare) {}

    // The unpacking thread's part: batches until none are left, then the wait for helpers still busy.
    // Before each batch it claims, `prepare` is given the number of batches claimed so far.
    UnzipResult runAndWait(const std::function<void(size_t claimed)>& prepare) {
        Scratch scratch;
        work(scratch, &prepare);
        next_.exchange(batches_);  // a helper that joins from now on claims nothing
        for (unsigned busy = busy_.load(); busy != 0; busy = busy_.load()) busy_.wait(busy);
        return failure_;
    }

    void help() {
        busy_.fetch_add(1);
        {
            Scratch scratch;
            work(scratch, nullptr, helperShare_);
        }
        if (busy_.fetch_sub(1) == 1) busy_.notify_all();
    }

    // Whether a batch has failed, so that work not yet started can stop.
    const std::atomic<bool>& failed() const { return failed_; }

private:
    void work(Scratch& scratch, const std::function<void(size_t)>* prepare = nullptr,
              size_t share = ~size_t{0}) {
        for (size_t taken = 0; taken < share; ++taken) {
            if (prepare != nullptr && *prepare) (*prepare)(std::min(next_.load(), batches_));
            const size_t k = next_.fetch_add(1);
            if (k >= batches_ || failed_.load()) break;
            const Outcome outcome = job_(k, scratch);
            if (outcome.result == UnzipResult::Ok) continue;
            std::lock_guard lock(failureMutex_);
            if (outcome.entry < failedEntry_) failedEntry_ = outcome.entry, failure_ = outcome.result;
            failed_ = true;
        }
    }

    const size_t batches_;
    const Job job_;
    const size_t helperShare_;
    std::atomic<size_t> next_{0};
    std::atomic<unsigned> busy_{0};
    std::atomic<bool> failed_{false};
    std::mutex failureMutex_;
    size_t failedEntry_ = ~size_t{0};
    UnzipResult failure_ = UnzipResult::Ok;
};

void Helpers::park() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return offers_ > 0; });
        --offers_;
        std::shared_ptr<Crew> crew = crew_;
        const bool more = offers_ > 0;
        if (!more) crew_.reset();
        lock.unlock();
        if (more) wake_.notify_one();
        crew->help();
        crew.reset();
        lock.lock();
    }
}

// Helpers are worth waking for at least this much to inflate each, beyond the unpacking thread's own.
constexpr uint64_t kBytesPerHelper = 256 * 1024;
constexpr size_t kFilesPerHelper = 4;

// A thread takes consecutive files of at most a piece together, a batch of at least this much output
// (four times as much at most) and at most kBatchFiles files: it inflates and checks them one after
// another, then writes them one after another, so that inflating runs with its tables and code still in
// the processor's caches rather than between the file system's work, and the file system's work runs
// back to back too. A batch is about a quarter of an even share of the work between the threads.
constexpr uint64_t kBatchBytes = 32 * 1024;
constexpr size_t kBatchFiles = 32;

// Unpacks an archive in memory. The folders are made first, in archive order; each path is then
// written once, by the entry that would have been written last in order (the first, without
// overwrite). The files are written by the calling thread and whatever helpers join it, a batch of
// whole files at a time; the failure reported is that of the earliest entry in the archive that
// failed, and the others stop at their next batch.
UnzipResult unpackFromMemory(std::string_view bytes, const std::vector<PlannedEntry>& entries,
                             const std::vector<MemoryEntry>& located, const fs::path& folder,
                             bool overwrite) {
    std::error_code ec;
    std::vector<size_t> entryOfJob;
    std::vector<std::string> names;  // inside the folder
    std::unordered_map<std::string, size_t> jobOfPath;
    fs::path madeFolder = folder;
    uint64_t bytesToWrite = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        fs::path target = folder / entries[i].relative;
        if (!makeFolders(entries[i], target, madeFolder)) return UnzipResult::WriteFailed;
        if (entries[i].isFolder) continue;
        std::string name = entries[i].relative.string();
        const auto [at, added] = jobOfPath.try_emplace(name, entryOfJob.size());
        if (!added) {
            if (overwrite) entryOfJob[at->second] = i;
            continue;
        }
        if (!overwrite && fs::symlink_status(target, ec).type() != fs::file_type::not_found) continue;
        entryOfJob.push_back(i);
        names.push_back(std::move(name));
    }
    // Files are opened inside the folder, without walking its path each time.
    const Fd folderFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.get() < 0) return UnzipResult::WriteFailed;
    for (size_t i : entryOfJob) bytesToWrite += entries[i].size;

    const size_t jobs = entryOfJob.size();
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const uint64_t helpers = std::min<uint64_t>(
        {bytesToWrite / kBytesPerHelper, jobs / kFilesPerHelper, cores - 1, Helpers::kMax});
    const uint64_t batchBytes =
        std::clamp<uint64_t>(bytesToWrite / (4 * (helpers + 1)), kBatchBytes, 4 * kBatchBytes);

    // The first job of each batch, and `jobs` after the last. A file larger than a piece is a batch of
    // its own, inflated piece by piece as it is written.
    std::vector<size_t> batchStart;
    uint64_t batchSize = 0;
    for (size_t k = 0; k < jobs; ++k) {
        const uint64_t size = entries[entryOfJob[k]].size;
        const bool large = size > kPieceBytes;
        if (batchStart.empty() || large || batchSize + size > batchBytes ||
            k - batchStart.back() == kBatchFiles ||
            entries[entryOfJob[batchStart.back()]].size > kPieceBytes) {
            batchStart.push_back(k);
            batchSize = 0;
        }
        batchSize += size;
    }
    const size_t batches = batchStart.size();
    batchStart.push_back(jobs);

    std::mutex creating;
    MadeAhead madeAhead(folderFd.get(), names);
    std::vector<char> written(jobs, 0);  // each element set by the thread that wrote that job's file
    const auto writeFile = [&](size_t k, const char* data, size_t size) {
        Fd fd(openJobFile(madeAhead, k, folderFd.get(), names[k].c_str(), creating));
        return fd.get() >= 0 && writeAll(fd.get(), data, size) && fd.close();
    };
    Crew::Job job = [&](size_t batch, Scratch& scratch) {
        const size_t first = batchStart[batch], last = batchStart[batch + 1];
        if (entries[entryOfJob[first]].size > kPieceBytes) {
            const size_t i = entryOfJob[first];
            const UnzipResult result =
                writeEntryFromMemory(bytes, entries[i], located[i], folderFd.get(), names[first].c_str(),
                                     madeAhead, first, creating, scratch);
            if (result == UnzipResult::Corrupt) ::unlinkat(folderFd.get(), names[first].c_str(), 0);
            if (result == UnzipResult::Ok) written[first] = 1;
            return Crew::Outcome{result, i};
        }
        uint64_t total = 0;
        for (size_t k = first; k < last; ++k) total += entries[entryOfJob[k]].size;
        char* out = scratch.buffer(static_cast<size_t>(total));
        // Every file is checked before any is written; a damaged one stops the batch there.
        const char* from[kBatchFiles];
        Crew::Outcome outcome;
        size_t good = first;
        for (; good < last; ++good) {
            const size_t i = entryOfJob[good];
            const UnzipResult result =
                readSmallEntry(bytes, entries[i], located[i], scratch, out, from[good - first]);
            if (result != UnzipResult::Ok) {
                ::unlinkat(folderFd.get(), names[good].c_str(), 0);
                outcome = {result, i};
                break;
            }
            out += entries[i].size;
        }
        for (size_t k = first; k < good; ++k) {
            const size_t i = entryOfJob[k];
            if (!writeFile(k, from[k - first], static_cast<size_t>(entries[i].size)))
                return Crew::Outcome{UnzipResult::WriteFailed, i};
            written[k] = 1;
        }
        return outcome;
    };
    // Helpers take half of the batches at most, so that the calling thread, which makes the files
    // ahead and starts later, keeps at least its share.
    const size_t share = helpers > 0 ? std::max<size_t>(1, batches / (2 * helpers)) : 0;
    auto crew = std::make_shared<Crew>(batches, std::move(job), share);
    if (helpers > 0) Helpers::shared().offer(crew, static_cast<unsigned>(helpers));
    const UnzipResult result =
        crew->runAndWait([&](size_t claimed) { madeAhead.makeAhead(batchStart[claimed], crew->failed()); });
    if (result != UnzipResult::Ok) madeAhead.removeUnwritten(written);
    return result;
}

// Makes the target folder, which may not be there yet.
bool makeTargetFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    return !ec && fs::is_directory(folder, ec);
}

}  // namespace

UnzipResult unzipFileTo(const fs::path& zip, const fs::path& folder, bool overwrite,
                        const UnzipLimits& limits) {
    std::error_code ec;
    if (!fs::is_regular_file(zip, ec) || Fd(::open(zip.c_str(), O_RDONLY | O_CLOEXEC)).get() < 0)
        return UnzipResult::CannotOpen;
    UnzHandle handle(unzOpen64(zip.c_str()));
    if (!handle) return UnzipResult::Corrupt;
    std::vector<PlannedEntry> entries;
    if (const UnzipResult checked = plan(handle.get(), limits, entries); checked != UnzipResult::Ok)
        return checked;
    if (!makeTargetFolder(folder)) return UnzipResult::WriteFailed;
    return unpackInOrder(handle.get(), entries, folder, overwrite);
}

UnzipResult unzipBufferTo(std::string_view zipBytes, const fs::path& folder, bool overwrite,
                          const UnzipLimits& limits) {
    std::vector<PlannedEntry> entries;
    std::vector<MemoryEntry> located;
    if (const UnzipResult checked = planInMemory(zipBytes, limits, entries, located);
        checked != UnzipResult::Ok)
        return checked;
    if (!makeTargetFolder(folder)) return UnzipResult::WriteFailed;
    return unpackFromMemory(zipBytes, entries, located, folder, overwrite);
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
