// Reading files whole, the cache folders' measuring and emptying, and the sweep of what killed atomic
// writes left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/Paths.h"
#include "tests/support/TempHome.h"

namespace {

namespace fs = std::filesystem;

void writeBytes(const fs::path& file, size_t n) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << std::string(n, 'x');
}

double lstatSize(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return double(st.st_size);
}

class PathsTest : public ::testing::Test {
protected:
    folia::test::TempHome home_;
    fs::path root = fnd::Paths::caches() / "Measured";
};

TEST_F(PathsTest, EnumeratedSizeCountsEveryEntryFoldersAndLinksIncluded) {
    writeBytes(root / "a.bin", 1000);
    writeBytes(root / "sub" / "b.bin", 234);
    writeBytes(root / "sub" / "deeper" / "c.bin", 5);
    fs::create_symlink(root / "a.bin", root / "link");
    const double expected = 1000 + 234 + 5 + lstatSize(root / "sub") + lstatSize(root / "sub" / "deeper") +
                            lstatSize(root / "link");
    EXPECT_EQ(fnd::Paths::enumeratedSize(root), expected);
    EXPECT_GT(expected, 1239.0 + lstatSize(root / "link"));
    EXPECT_EQ(fnd::Paths::folderSize(root), 1239u);
}

TEST_F(PathsTest, EnumeratedSizeOfAMissingOrEmptyFolderOrAFileIsZero) {
    EXPECT_EQ(fnd::Paths::enumeratedSize(root), 0);
    fs::create_directories(root);
    EXPECT_EQ(fnd::Paths::enumeratedSize(root), 0);
    writeBytes(root / "file", 10);
    EXPECT_EQ(fnd::Paths::enumeratedSize(root / "file"), 0);
}

TEST_F(PathsTest, RemoveContentsEmptiesTheFolderAndKeepsIt) {
    writeBytes(root / "a.bin", 10);
    writeBytes(root / "sub" / "deeper" / "c.bin", 5);
    fnd::Paths::removeContents(root);
    EXPECT_TRUE(fs::is_directory(root));
    EXPECT_TRUE(fs::is_empty(root));
    fnd::Paths::removeContents(root / "missing");
    EXPECT_FALSE(fs::exists(root / "missing"));
}

// A file is read whole, whatever its length and bytes, also one whose length the system does not know
// beforehand; what is not a readable file is refused and leaves the text as it was.
TEST_F(PathsTest, ReadFileGivesEveryByteOrRefuses) {
    std::string binary(200000, '\0');
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = char(i * 7 % 251);
    fs::create_directories(root);
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {{"empty", ""}, {"one", "a"}, {"binary", binary}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        std::ofstream(root / f.name, std::ios::binary) << f.bytes;
        std::string text = "before";
        ASSERT_TRUE(fnd::Paths::readFile(root / f.name, text));
        EXPECT_EQ(text, f.bytes);
    }
    std::string status;
    ASSERT_TRUE(fnd::Paths::readFile("/proc/self/status", status));
    EXPECT_NE(status.find("VmRSS"), std::string::npos);
    for (const fs::path& refused : {root / "missing", root}) {
        std::string text = "before";
        EXPECT_FALSE(fnd::Paths::readFile(refused, text)) << refused;
        EXPECT_EQ(text, "before");
    }
}

// A process id that no process can have: ids stay below the system's maximum.
pid_t deadProcess() {
    std::ifstream in("/proc/sys/kernel/pid_max");
    long max = 0;
    in >> max;
    return pid_t(max > 0 ? max : 4194304);
}

TEST_F(PathsTest, RemoveAbandonedTemporariesTakesExactlyWhatAKilledWriteLeft) {
    const fs::path folder = fnd::Paths::preferences();
    ASSERT_TRUE(fnd::Paths::makeFolders(folder));
    const std::string dead = std::to_string(deadProcess());
    const std::string self = std::to_string(::getpid());
    // The parent of this test program runs as long as it does.
    const std::string live = std::to_string(::getppid());
    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {"folia.plist.tmp" + dead + "-1234567", true},
        {"folia.plist.tmp" + dead + "-0", true},
        {"folia.plist.tmp" + dead + "-4294967295", true},
        // An earlier process that had this one's id.
        {"folia.plist.tmp" + self + "-77", true},
        // A write under way in another running process.
        {"folia.plist.tmp" + live + "-77", false},
        {"folia.plist", false},
        {"folia.plist.tmp", false},
        {"folia.plist.tmp" + dead, false},
        {"folia.plist.tmp" + dead + "-", false},
        {"folia.plist.tmp-" + dead, false},
        {"folia.plist.tmp" + dead + "-12.bak", false},
        {"folia.plist.tmp" + dead + "-1x", false},
        {"folia.plist.tmp0" + dead + "-1", false},
        {"folia.plist.tmp" + dead + "-01", false},
        {"folia.plist.tmp" + dead + "-42949672950", false},
        {"folia.plist.tmp0-1", false},
        {"folia.plist.tmp+" + dead + "-1", false},
        {"folia.plist.TMP" + dead + "-1", false},
        {"other.plist.tmp" + dead + "-1", false},
        {"xfolia.plist.tmp" + dead + "-1", false},
        {".tmp" + dead + "-1", false},
    };
    for (const auto& c : cases) writeBytes(folder / c.name, 3);
    // Not regular files: a folder and a link of the same pattern, and what the link points to.
    ASSERT_TRUE(fnd::Paths::makeFolders(folder / ("folia.plist.tmp" + dead + "-5") / "inside"));
    writeBytes(home_.path() / "elsewhere", 3);
    fs::create_symlink(home_.path() / "elsewhere", folder / ("folia.plist.tmp" + dead + "-6"));

    const size_t removed = fnd::Paths::removeAbandonedTemporaries(
        folder, [](std::string_view target) { return target == "folia.plist"; });

    size_t expected = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(fs::exists(folder / c.name), !c.removed) << c.name;
        expected += c.removed;
    }
    EXPECT_EQ(removed, expected);
    EXPECT_TRUE(fs::exists(folder / ("folia.plist.tmp" + dead + "-5") / "inside"));
    EXPECT_TRUE(fs::is_symlink(folder / ("folia.plist.tmp" + dead + "-6")));
    EXPECT_TRUE(fs::exists(home_.path() / "elsewhere"));
    EXPECT_EQ(fnd::Paths::removeAbandonedTemporaries(home_.path() / "missing",
                                                     [](std::string_view) { return true; }),
              0u);
}

// A write killed before its rename (here by the file-size limit, halfway through its bytes) leaves its
// temporary file, and the sweep of the next start knows it for one.
TEST_F(PathsTest, WhatAKilledAtomicWriteLeftIsTakenByTheSweep) {
    const fs::path target = fnd::Paths::documents() / "url.plist";
    ASSERT_TRUE(fnd::Paths::makeFolders(target.parent_path()));
    const pid_t child = ::fork();
    if (child == 0) {
        rlimit limit{4, 4};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        fnd::Paths::atomicWrite(target, std::string(64, 'x'));
        _exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(target.parent_path()))
        left.push_back(entry.path().filename().string());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind("url.plist.tmp" + std::to_string(child) + "-", 0), 0u) << left[0];

    EXPECT_EQ(fnd::Paths::removeAbandonedTemporaries(
                  target.parent_path(), [](std::string_view name) { return name == "url.plist"; }),
              1u);
    EXPECT_TRUE(fs::is_empty(target.parent_path()));
}

}  // namespace
