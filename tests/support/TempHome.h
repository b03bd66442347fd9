#pragma once
// A fresh home folder for one test: made under the system's temporary folder, set as fnd::Paths' home
// with the settings store read afresh from it, removed with everything in it when the object goes.
#include <filesystem>

namespace folia::test {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace folia::test
