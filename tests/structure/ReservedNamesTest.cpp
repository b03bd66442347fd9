/*
 * Tries the scanner on short snippets, then runs it over the project's own sources and lists each
 * reserved name as path, line and name. This file is scanned too; its sample names do not count
 * because they stand in string literals.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/structure/ReservedNames.h"

namespace {

// Drops the line numbers, so the table below compares names alone.
std::vector<std::string> namesIn(std::string_view source) {
    std::vector<std::string> names;
    for (const auto& found : reservedNamesIn(source)) names.push_back(found.name);
    return names;
}

}  // namespace

TEST(ReservedNamesTest, FindsOurReservedNamesAndLetsThroughTheirs) {
    struct Case {
        const char* source;
        std::vector<std::string> found;
    };
    const std::vector<Case> cases = {
        {"std::string bookId__;", {"bookId__"}},
        {"int theNew__Item = 0;", {"theNew__Item"}},
        {"class _Private {};", {"_Private"}},
        {"int _lower = 1; int trailing_ = 2; int __;", {"__"}},
        {"// bookId__ in a comment\n/* _Block\n comment */ int ok;", {}},
        {R"src(auto s = "bookId__"; char c = '_'; auto r = R"x(pageIndex__)x";)src", {}},
        {"int n = 1'000'000; double d = 1e5;", {}},
        {"__builtin_trap(); __m128i v; [[gnu::unused]] __attribute__((unused)) int x;", {}},
        {"#if __has_include(<x>) && defined(__SSE2__)\nstruct _PangoLayout;", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(namesIn(c.source), c.found) << c.source;
    EXPECT_EQ(reservedNamesIn("int a;\n// x\n\nint b__;").at(0).line, 4);
}

TEST(ReservedNamesTest, TheTreeDeclaresNoReservedNames) {
    namespace fs = std::filesystem;
    const fs::path root = FOLIA_SOURCE_DIR;
    int files = 0;
    std::string shown;
    for (const char* folder :
         {"app", "bench", "class", "fuzz", "platform", "sample-server", "tests", "tools"}) {
        // A missing folder is passed over; the file count at the end catches a wrong root.
        if (!fs::exists(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            ++files;
            // The scanned string is a temporary, which the results may outlive because each holds
            // its own copy of the name.
            for (const auto& found : reservedNamesIn(text.str()))
                shown += fs::relative(entry.path(), root).string() + ":" + std::to_string(found.line) + " " +
                         found.name + "\n";
        }
    }
    // Without this, a scan that found no files would pass with an empty list.
    ASSERT_GT(files, 500) << "the tree was not found at " << root;
    EXPECT_TRUE(shown.empty()) << "names reserved to the implementation:\n" << shown;
}
