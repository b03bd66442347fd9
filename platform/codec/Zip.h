#pragma once
// Zip archives: unpacking downloaded book packages into a folder, and building archives for test
// fixtures and the sample server.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace codec {

enum class UnzipResult {
    Ok,
    CannotOpen,      // the archive file cannot be read
    Corrupt,         // not a zip archive, an entry that cannot be read, a bad checksum, encryption
    UnsafePath,      // an entry that is absolute, climbs out, has a backslash or drive letter, a symlink
    TooLarge,        // the entries' declared sizes add up to more than the limit
    TooManyEntries,  // more entries than the limit
    WriteFailed,     // a folder or file in the target folder cannot be made or written
};

struct UnzipLimits {
    uint64_t maxTotalBytes = uint64_t{256} << 20;
    size_t maxEntries = 10000;
};

// Unpacks every entry into folder (created when missing), creating sub-folders. With overwrite, an
// existing file is replaced; without it, an existing file is kept and its entry skipped.
// Every entry's name, kind and size is checked before anything is written, so an archive refused for
// its paths, size or entry count writes nothing. Data found damaged while unpacking stops the unpack
// with Corrupt: the files written before it stay, the damaged one is removed.
// An archive file is read through in order on the calling thread. An archive in memory is inflated
// straight from its bytes, on the calling thread, joined by a few parked helper threads when it is
// large enough to be worth sharing; either way the call returns once every file is written.
UnzipResult unzipFileTo(const std::filesystem::path& zip, const std::filesystem::path& folder, bool overwrite,
                        const UnzipLimits& limits = {});
UnzipResult unzipBufferTo(std::string_view zipBytes, const std::filesystem::path& folder, bool overwrite,
                          const UnzipLimits& limits = {});

// Writes a new deflated archive holding the given (entry name, bytes) pairs in order; a name ending in
// "/" is a folder entry. Names are stored as given. False (and no file left) when it cannot be written.
bool zipFiles(const std::filesystem::path& zipPath,
              const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace codec
