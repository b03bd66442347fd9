/*
 * Either writes the dump to the file or compares the two, first as whole texts and then line by
 * line to name the first difference.
 */
#include "tests/support/DumpFile.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "foundation/Paths.h"

namespace folia::test {

std::string compareWithDumpFile(const std::string& dump, const std::string& file) {
    const char* update = std::getenv("FOLIA_UPDATE_DUMPS");
    if (update && std::string(update) == "1")
        return fnd::Paths::atomicWrite(file, dump, 0644) ? std::string() : "cannot write " + file;
    std::string expected;
    if (!fnd::Paths::readFile(file, expected))
        return "no expected dump " + file + " (write it with FOLIA_UPDATE_DUMPS=1)";
    if (expected == dump) return {};
    std::istringstream a(expected), b(dump);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, la));
        const bool moreB = static_cast<bool>(std::getline(b, lb));
        if (!moreA && !moreB) break;
        // If one text ends early, its side is shown as (end).
        if (!moreA || !moreB || la != lb)
            return file + ":" + std::to_string(line) + ": expected\n  " + (moreA ? la : "(end)") +
                   "\nbut the screen has\n  " + (moreB ? lb : "(end)") +
                   "\n(FOLIA_UPDATE_DUMPS=1 writes the file afresh)";
    }
    // Reached when the texts differ but their lines do not, as with "a" and "a" plus a final
    // newline, which getline reads alike.
    return file + ": differs";
}

}  // namespace folia::test
