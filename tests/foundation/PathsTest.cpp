// Reading files whole, and the cache folders' measuring and emptying.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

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

}  // namespace
