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

bool isSymlink(const unz_file_info64& info) {
    const unsigned long host = info.version >> 8;
    const bool unixModes = host == 3 || host == 19;
    return unixModes && ((info.external_fa >> 16) & 0170000) == 0120000;
}

// Where an entry's data is in an archive in memory, found while planning, so that any thread can
// inflate it without a minizip handle of its own.
struct MemoryEntry {
    static constexpr uint64_t kUnreadable = ~uint64_t{0};
    uint64_t dataOffset = kUnreadable;  // its local header is damaged or its data is out of the archive
    uint64_t packedSize = 0;
    uint32_t crc = 0;
    bool stored = false;
};

// Checks every entry before anything is written. With `inMemory`, also finds each entry's data
// through its local header, checked as minizip checks it on opening; an entry whose header cannot be
// read is only marked, and fails when its turn comes, as it does when read in order.
UnzipResult plan(unzFile zip, const UnzipLimits& limits, std::vector<PlannedEntry>& entries,
                 std::optional<std::string_view> inMemory, std::vector<MemoryEntry>& located) {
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
        const bool isFolder = !name.empty() && name.back() == '/';
        const auto relative = safeRelativePath(name, isFolder);
        if (!relative || isSymlink(info)) return UnzipResult::UnsafePath;
        if ((info.flag & 1) != 0 || (info.compression_method != 0 && info.compression_method != Z_DEFLATED))
            return UnzipResult::Corrupt;
        if (info.uncompressed_size > limits.maxTotalBytes - total) return UnzipResult::TooLarge;
        total += info.uncompressed_size;
        entries.push_back({*relative, isFolder, info.uncompressed_size});
        if (inMemory) {
            MemoryEntry& entry = located.emplace_back();
            entry.packedSize = info.compressed_size;
            entry.crc = static_cast<uint32_t>(info.crc);
            entry.stored = info.compression_method == 0;
            if (!isFolder && unzOpenCurrentFile2(zip, nullptr, nullptr, 1) == UNZ_OK) {
                const uint64_t offset = unzGetCurrentFileZStreamPos64(zip);
                unzCloseCurrentFile(zip);
                if (offset <= inMemory->size() && entry.packedSize <= inMemory->size() - offset)
                    entry.dataOffset = offset;
            }
        }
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

// Writes one entry of an archive in memory, as job `job`'s file. As when read through minizip, the entry
// must give its declared size (no more is read) with the declared checksum. The file is the one made
// ahead for the job when there is one, taken only once the data is checked and ready, so that the
// unpacking thread has had the longest time to make it.
UnzipResult writeEntryFromMemory(std::string_view bytes, const PlannedEntry& planned,
                                 const MemoryEntry& entry, int folderFd, const char* name,
                                 MadeAhead& madeAhead, size_t job, std::mutex& creating, Scratch& scratch) {
    if (entry.dataOffset == MemoryEntry::kUnreadable) return UnzipResult::Corrupt;
    const char* packed = bytes.data() + entry.dataOffset;
    std::optional<Fd> fd;
    const auto write = [&](const char* data, size_t size) {
        if (!fd) {
            if (const int made = madeAhead.take(job); made >= 0) {
                fd.emplace(made);
            } else {
                // Threads that make files in the same folder take turns here, asleep, rather than
                // spin on the folder's lock in the kernel.
                std::lock_guard lock(creating);
                fd.emplace(
                    ::openat(folderFd, name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
            }
        }
        return fd->get() >= 0 && writeAll(fd->get(), data, size);
    };
    const auto finish = [&](UnzipResult result) {
        if (result == UnzipResult::Ok && (!fd || !fd->close())) result = UnzipResult::WriteFailed;
        return result;
    };

    if (planned.size == 0) {
        if (entry.crc != 0) return UnzipResult::Corrupt;
        return finish(write(nullptr, 0) ? UnzipResult::Ok : UnzipResult::WriteFailed);
    }
    if (entry.stored) {
        if (entry.packedSize < planned.size || codec::crc32(0, packed, planned.size) != entry.crc)
            return UnzipResult::Corrupt;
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
        z->next_out = reinterpret_cast<Bytef*>(out);
        z->avail_out = static_cast<uInt>(piece);
        // A piece is inflated whole even when zlib hands back control before it is full.
        for (;;) {
            const uInt in = static_cast<uInt>(std::min<uint64_t>(packedLeft, 1u << 30));
            const uInt room = z->avail_out;
            z->avail_in = in;
            const int rc = inflate(z, piece == left ? Z_FINISH : Z_NO_FLUSH);
            packedLeft -= in - z->avail_in;
            if (z->avail_out == 0) break;
            // Ended short of its size, damaged, or out of data.
            if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR)) return UnzipResult::Corrupt;
            if (packedLeft == 0 || (z->avail_in == in && z->avail_out == room)) return UnzipResult::Corrupt;
        }
        crc = codec::crc32(crc, out, piece);
        left -= piece;
        if (left == 0 && crc != entry.crc) return UnzipResult::Corrupt;
        if (!write(out, piece)) return UnzipResult::WriteFailed;
    }
    return finish(UnzipResult::Ok);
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

// One unpack's list of files, shared between the unpacking thread and any helpers that join it. A
// helper holds the crew while it works; the unpacking thread's own data is read only while a file is
// claimed, and the unpacking thread waits for every helper that has joined before it returns.
class Crew {
public:
    using Job = std::function<UnzipResult(size_t job, Scratch& scratch)>;
    // `entryOfJob` names the archive entry each job writes, so that the failure reported is that of
    // the earliest entry in the archive that failed.
    Crew(size_t jobs, Job job, std::vector<size_t> entryOfJob)
        : jobs_(jobs), job_(std::move(job)), entryOfJob_(std::move(entryOfJob)) {}

    // The unpacking thread's part: jobs until none are left, then the wait for helpers still busy.
    // Before each job it claims, `prepare` is given the number of jobs claimed so far.
    UnzipResult runAndWait(const std::function<void(size_t claimed)>& prepare) {
        Scratch scratch;
        work(scratch, &prepare);
        next_.exchange(jobs_);  // a helper that joins from now on claims nothing
        for (unsigned busy = busy_.load(); busy != 0; busy = busy_.load()) busy_.wait(busy);
        return failure_;
    }

    void help() {
        busy_.fetch_add(1);
        {
            Scratch scratch;
            work(scratch);
        }
        if (busy_.fetch_sub(1) == 1) busy_.notify_all();
    }

    // Whether a job has failed, so that work not yet started can stop.
    const std::atomic<bool>& failed() const { return failed_; }

private:
    void work(Scratch& scratch, const std::function<void(size_t)>* prepare = nullptr) {
        for (;;) {
            if (prepare != nullptr && *prepare) (*prepare)(std::min(next_.load(), jobs_));
            const size_t k = next_.fetch_add(1);
            if (k >= jobs_ || failed_.load()) break;
            const UnzipResult result = job_(k, scratch);
            if (result == UnzipResult::Ok) continue;
            std::lock_guard lock(failureMutex_);
            if (entryOfJob_[k] < failedEntry_) failedEntry_ = entryOfJob_[k], failure_ = result;
            failed_ = true;
        }
    }

    const size_t jobs_;
    const Job job_;
    const std::vector<size_t> entryOfJob_;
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
constexpr uint64_t kBytesPerHelper = 192 * 1024;
constexpr size_t kFilesPerHelper = 4;

// Unpacks an archive in memory. The folders are made first, in archive order; each path is then
// written once, by the entry that would have been written last in order (the first, without
// overwrite). The files are written by the calling thread and whatever helpers join it, one whole file
// at a time; the failure reported is that of the earliest entry in the archive that failed, and the
// others stop at their next file.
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
    std::mutex creating;
    MadeAhead madeAhead(folderFd.get(), names);
    std::vector<char> written(jobs, 0);  // each element set by the thread that wrote that job's file
    Crew::Job job = [&, jobEntries = entryOfJob](size_t k, Scratch& scratch) {
        const size_t i = jobEntries[k];
        const UnzipResult result = writeEntryFromMemory(bytes, entries[i], located[i], folderFd.get(),
                                                        names[k].c_str(), madeAhead, k, creating, scratch);
        if (result == UnzipResult::Corrupt) ::unlinkat(folderFd.get(), names[k].c_str(), 0);
        if (result == UnzipResult::Ok) written[k] = 1;
        return result;
    };
    auto crew = std::make_shared<Crew>(jobs, std::move(job), std::move(entryOfJob));
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const uint64_t helpers = std::min<uint64_t>(
        {bytesToWrite / kBytesPerHelper, jobs / kFilesPerHelper, cores - 1, Helpers::kMax});
    if (helpers > 0) Helpers::shared().offer(crew, static_cast<unsigned>(helpers));
    const UnzipResult result =
        crew->runAndWait([&](size_t claimed) { madeAhead.makeAhead(claimed, crew->failed()); });
    if (result != UnzipResult::Ok) madeAhead.removeUnwritten(written);
    return result;
}

UnzipResult unpack(unzFile zip, const fs::path& folder, bool overwrite, const UnzipLimits& limits,
                   std::optional<std::string_view> inMemory) {
    std::vector<PlannedEntry> entries;
    std::vector<MemoryEntry> located;
    if (const UnzipResult checked = plan(zip, limits, entries, inMemory, located); checked != UnzipResult::Ok)
        return checked;

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) return UnzipResult::WriteFailed;
    if (inMemory) return unpackFromMemory(*inMemory, entries, located, folder, overwrite);
    return unpackInOrder(zip, entries, folder, overwrite);
}

}  // namespace

UnzipResult unzipFileTo(const fs::path& zip, const fs::path& folder, bool overwrite,
                        const UnzipLimits& limits) {
    std::error_code ec;
    if (!fs::is_regular_file(zip, ec) || Fd(::open(zip.c_str(), O_RDONLY | O_CLOEXEC)).get() < 0)
        return UnzipResult::CannotOpen;
    UnzHandle handle(unzOpen64(zip.c_str()));
    if (!handle) return UnzipResult::Corrupt;
    return unpack(handle.get(), folder, overwrite, limits, std::nullopt);
}

UnzipResult unzipBufferTo(std::string_view zipBytes, const fs::path& folder, bool overwrite,
                          const UnzipLimits& limits) {
    MemoryStream stream{zipBytes.data(), zipBytes.size(), 0};
    zlib_filefunc64_def funcs{};
    funcs.zopen64_file = memOpen;
    funcs.zread_file = memRead;
    funcs.zwrite_file = memWrite;
    funcs.ztell64_file = memTell;
    funcs.zseek64_file = memSeek;
    funcs.zclose_file = memClose;
    funcs.zerror_file = memError;
    funcs.opaque = &stream;
    UnzHandle handle(unzOpen2_64("", &funcs));
    if (!handle) return UnzipResult::Corrupt;
    return unpack(handle.get(), folder, overwrite, limits, zipBytes);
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
