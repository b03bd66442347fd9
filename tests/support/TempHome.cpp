/*
 * Redirects the process-wide home and settings to a new temporary folder for the object's
 * lifetime.
 */
#include "tests/support/TempHome.h"

#include <stdlib.h>

#include <string>
#include <system_error>

#include "foundation/Defaults.h"
#include "foundation/Paths.h"

namespace folia::test {

TempHome::TempHome() {
    // mkdtemp writes the final name over the X's, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "folia-home-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) path_ = made;
    fnd::Paths::setHome(path_);
    fnd::Defaults::resetStandard();
}

TempHome::~TempHome() {
    fnd::Defaults::resetStandard();
    // With an error_code, remove_all reports file errors there instead of throwing from a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace folia::test
