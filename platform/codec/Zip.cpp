#include "codec/Zip.h"

#include <fcntl.h>
#include <unistd.h>
#include <unzip.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>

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
        entries.push_back({*relative, isFolder, info.uncompressed_size});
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

UnzipResult unpack(unzFile zip, const fs::path& folder, bool overwrite, const UnzipLimits& limits) {
    std::vector<PlannedEntry> entries;
    if (const UnzipResult checked = plan(zip, limits, entries); checked != UnzipResult::Ok) return checked;

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) return UnzipResult::WriteFailed;

    std::vector<char> buffer(64 * 1024);
    fs::path madeFolder = folder;  // the last folder known to exist, so that each is made once
    size_t index = 0;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK && index < entries.size();
         rc = unzGoToNextFile(zip), ++index) {
        const PlannedEntry& entry = entries[index];
        const fs::path target = folder / entry.relative;
        if (entry.isFolder) {
            fs::create_directories(target, ec);
            if (ec || !fs::is_directory(target, ec)) return UnzipResult::WriteFailed;
            continue;
        }
        if (target.parent_path() != madeFolder) {
            fs::create_directories(target.parent_path(), ec);
            if (ec) return UnzipResult::WriteFailed;
            madeFolder = target.parent_path();
        }
        if (!overwrite && fs::symlink_status(target, ec).type() != fs::file_type::not_found) continue;
        const UnzipResult written = writeEntry(zip, entry, target, buffer);
        if (written != UnzipResult::Ok) {
            if (written == UnzipResult::Corrupt) fs::remove(target, ec);
            return written;
        }
    }
    return index == entries.size() ? UnzipResult::Ok : UnzipResult::Corrupt;
}

}  // namespace

UnzipResult unzipFileTo(const fs::path& zip, const fs::path& folder, bool overwrite,
                        const UnzipLimits& limits) {
    std::error_code ec;
    if (!fs::is_regular_file(zip, ec) || Fd(::open(zip.c_str(), O_RDONLY | O_CLOEXEC)).get() < 0)
        return UnzipResult::CannotOpen;
    UnzHandle handle(unzOpen64(zip.c_str()));
    if (!handle) return UnzipResult::Corrupt;
    return unpack(handle.get(), folder, overwrite, limits);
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
    return unpack(handle.get(), folder, overwrite, limits);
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
