#pragma once
// A scratch folder of a benchmark program's own.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace folia::bench {

// A folder for one benchmark program (under /tmp unless told), removed with what it holds when the
// object goes.
class ScratchFolder {
public:
    explicit ScratchFolder(const char* name, const std::filesystem::path& parent = "/tmp") {
        std::string pattern = (parent / (std::string(name) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace folia::bench
