// Unpacks arbitrary bytes as an archive into a scratch folder and checks that whatever was written
// stays inside it as plain files and folders.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "codec/Zip.h"

namespace {

namespace fs = std::filesystem;

void require(bool condition) {
    if (!condition) std::abort();
}

// A folder of our own for the whole run, removed when the fuzzer exits.
class Scratch {
public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "folia-unzip-fuzz-XXXXXX").string();
        require(mkdtemp(pattern.data()) != nullptr);
        root_ = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

const fs::path& scratch() {
    static const Scratch folder;
    return folder.root();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path folder = scratch() / "out";
    const codec::UnzipLimits limits{.maxTotalBytes = 1 << 20, .maxEntries = 64};
    const codec::UnzipResult result = codec::unzipBufferTo(
        std::string_view(reinterpret_cast<const char*>(data), size), folder, true, limits);

    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(scratch(), ec)) require(entry.path() == folder);
    const bool refused = result == codec::UnzipResult::UnsafePath || result == codec::UnzipResult::TooLarge ||
                         result == codec::UnzipResult::TooManyEntries;
    require(!refused || !fs::exists(folder, ec));
    require(result != codec::UnzipResult::Ok || fs::is_directory(folder, ec));
    if (fs::exists(folder, ec)) {
        for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            const fs::file_type type = it->symlink_status(ec).type();
            require(type == fs::file_type::regular || type == fs::file_type::directory);
        }
    }
    fs::remove_all(folder, ec);
    return 0;
}
