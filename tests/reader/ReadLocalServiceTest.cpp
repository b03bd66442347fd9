/*
 * Checks how a downloaded book package goes from an encoded file to a folder of chapters. The
 * decoding tests feed in-memory streams to the decoder. The others write a package file into a
 * temporary home, call the service and look at what is left in the downloads folder. Labels, ids
 * and files are tied by naming alone, so many checks are about exact names such as 773.flb or
 * 77_1_30. The damaged archives are built here by flipping bytes in valid ones, and they must
 * leave the package file in place and no folder behind.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "foundation/Clock.h"
#include "service/SingletonState.h"
#include "tests/reader/PackageFixture.h"
#include "tests/support/TempHome.h"

namespace folia::test {
namespace {

namespace fs = std::filesystem;

std::string downloads() {
    return ReadLocalService::downloadsFolder();
}

// The name is appended without a separator, so this relies on the downloads folder's path ending
// in one.
bool exists(const std::string& name) {
    return fnd::Paths::exists(downloads() + name);
}

// The letters repeat every 26 bytes, which does not divide the 128-byte block, so a byte dropped
// or kept at the wrong place changes the text that follows.
std::string patternOf(size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) out += static_cast<char>('a' + i % 26);
    return out;
}

// Bytes that do not compress.
std::string noise(size_t length) {
    std::string out;
    // The xorshift state must not start at zero, since shifting and xoring zero gives zero for
    // good. A fixed start makes the bytes the same on each run, so a failure can be repeated.
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < length; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out += static_cast<char>(x & 0xff);
    }
    return out;
}

class ReadLocalServiceTest : public ::testing::Test {
protected:
    // Members are constructed before this body runs, so the temporary home and the manual clock
    // are in place when the database is initialised.
    ReadLocalServiceTest() { data().initDataBase_fromFunc("AppDelegate"); }

    TempHome home;
    fnd::ManualClockScope clock;
};

// The payload is cut into blocks of 128 bytes with one extra byte after a full block. With 129
// bytes the file holds 128, a filler, then 1, and the decoder must return the 129. The two cases
// of exactly 128 show that the last filler may be present or absent.
TEST(ReadLocalServiceDecodingTest, DropsOneFillerByteAfterEveryBlock) {
    const struct {
        const char* name;
        size_t payloadLength;
        bool fillerAfterFullLast;
    } cases[] = {
        {"signature only", 0, true},
        {"one byte", 1, true},
        {"just short of a block", 127, true},
        {"one full block with its filler", 128, true},
        {"one full block ending the file", 128, false},
        {"a block and a byte", 129, true},
        {"two full blocks without the last filler", 256, false},
        {"several blocks and a short one", 1000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string payload = patternOf(c.payloadLength);
        // The filler 0xff is not a letter of the pattern, so one that slipped into the result
        // would show in the comparison.
        std::istringstream in(packageBytes(payload, c.fillerAfterFullLast, '\xff'));
        EXPECT_EQ(ReadLocalService::decodePackage(in), payload);
    }
}

// After a short block there is no filler to drop. The three letters do not fill a block, so the
// "#" counts as the fourth payload byte.
TEST(ReadLocalServiceDecodingTest, ReadsAByteAfterAShortLastBlockAsPayload) {
    std::istringstream in(std::string(ReadLocalService::kSignature) + "abc" + "#");
    EXPECT_EQ(ReadLocalService::decodePackage(in), "abc#");
}

TEST(ReadLocalServiceDecodingTest, RefusesAnythingWithoutTheSignature) {
    const std::string cases[] = {
        "",
        "foliareaderbag1.",                    // one byte short
        "foliareaderbag1.1" + patternOf(200),  // another version
        "FOLIAREADERBAG1.0" + patternOf(10),   // case matters
        "PK\x03\x04" + patternOf(100),         // a bare archive
    };
    for (const auto& bytes : cases) {
        // 17 is the length of the signature, which keeps the trace short. Taking it from an empty
        // or shorter string is allowed and gives what there is.
        SCOPED_TRACE(bytes.substr(0, 17));
        std::istringstream in(bytes);
        EXPECT_FALSE(ReadLocalService::decodePackage(in));
    }
}

TEST_F(ReadLocalServiceTest, FileNamesJoinBookAndPackageAndFoldersComeFromTheLabel) {
    EXPECT_EQ(ReadLocalService::packageFilePath("77", "3"), downloads() + "773.flb");
    // The folder takes the text after 第 up to the first 章, or to the end if there is none, and
    // either dash becomes an underscore: 第31-60章 of book 77 gives 77_31_60. A label without 第, an
    // empty book id, or path parts in either argument gives no folder.
    const struct {
        const char* bookid;
        const char* label;
        std::optional<std::string> folder;
    } cases[] = {
        {"77", "第1-30章", "77_1_30"},
        {"77", "第1—30章", "77_1_30"},
        {"77", "第31-60章", "77_31_60"},
        {"77", "第1-30章第2卷", "77_1_30"},
        {"77", "第1-30", "77_1_30"},
        {"77", "第", "77_"},
        {"77", "1-30", std::nullopt},
        {"77", "", std::nullopt},
        {"", "第1-30章", std::nullopt},
        {"../77", "第1-30章", std::nullopt},
        {"77", "第1/../../30章", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bookid) + " " + c.label);
        const auto folder = ReadLocalService::getFullPathOfBookidCharpt(c.bookid, c.label);
        if (c.folder) {
            // An optional compares equal to a string only when it holds one, so a missing folder
            // fails here without being dereferenced.
            EXPECT_EQ(folder, downloads() + *c.folder);
        } else {
            EXPECT_FALSE(folder);
        }
    }
}

TEST_F(ReadLocalServiceTest, DecodesThePackageFileOfABookAndPackage) {
    const std::string payload = patternOf(300);
    writePackageFile("77", "3", packageBytes(payload));
    EXPECT_EQ(ReadLocalService::decode2Zip3OfBookidAndBagid("77", "3"), payload);
    EXPECT_FALSE(ReadLocalService::decode2Zip3OfBookidAndBagid("77", "4"));
    // The name joins the two ids as the download and the store do, so these two share a file.
    EXPECT_EQ(ReadLocalService::decode2Zip3OfBookidAndBagid("7", "73"), payload);
    EXPECT_FALSE(ReadLocalService::decode2Zip3OfBookidAndBagid("", "773"));
}

TEST_F(ReadLocalServiceTest, UnpacksIntoTheLabelledFolderAndDeletesThePackageFile) {
    installPackage("77", 2,
                   {{"chapterinfo.xml", tocXml({{"第31章", "a/31.xml"}})},
                    {"a/31.xml", chapterXml("7731", "正文", "7730", "7732")}});
    // A marker is set first so the check after the unpack can tell whether the caller's value
    // survived it.
    SingletonState::sharedStateInstance().setError_class("Caller");
    ASSERT_TRUE(ReadLocalService::getTheRealBookBagOfBookidAndBagidAndCharpt("77", "2", "第31-60章"));
    EXPECT_TRUE(fnd::Paths::isReadableFolder(downloads() + "77_31_60"));
    EXPECT_TRUE(exists("77_31_60/chapterinfo.xml"));
    EXPECT_TRUE(exists("77_31_60/a/31.xml"));
    EXPECT_FALSE(exists("772.flb"));
    EXPECT_FALSE(exists("772wahaha.zip"));
    EXPECT_FALSE(exists("77_31_60.unpacking"));
    EXPECT_FALSE(ReadLocalService::decode2Zip3OfBookidAndBagid("77", "2"));
    EXPECT_EQ(SingletonState::sharedStateInstance().error_class(), "Caller");

    // The store's delete names the same folder from the package number.
    data().deleteFromBookBagOfBookidBagid(std::string("77"), std::string("2"));
    EXPECT_FALSE(exists("77_31_60"));
}

TEST_F(ReadLocalServiceTest, AnArchiveLeftDecodedByAnEarlierVersionIsRemovedAtTheUnpack) {
    // The folder has to exist before the stale archive can be placed in it by hand.
    fnd::Paths::makeFolders(downloads());
    fnd::Paths::atomicWrite(downloads() + "771wahaha.zip", "left over");
    writePackageFile("77", "1", packageBytes(zipBytes({{"chapterinfo.xml", "new"}})));
    ASSERT_TRUE(ReadLocalService::getTheRealBookBagOfBookidAndBagidAndCharpt("77", "1", "第1-30章"));
    EXPECT_TRUE(exists("77_1_30/chapterinfo.xml"));
    EXPECT_FALSE(exists("771wahaha.zip"));
}

TEST_F(ReadLocalServiceTest, UnpackingOverwritesFilesOfAnEarlierUnpack) {
    // The target folder already exists with a file of the same name, so the unpack must replace it
    // and not stop at a folder it finds.
    fnd::Paths::makeFolders(downloads() + "77_1_30");
    fnd::Paths::atomicWrite(downloads() + "77_1_30/chapterinfo.xml", "old");
    writePackageFile("77", "1", packageBytes(zipBytes({{"chapterinfo.xml", "new"}})));
    ASSERT_TRUE(ReadLocalService::getTheRealBookBagOfBookidAndBagidAndCharpt("77", "1", "第1-30章"));
    std::string text;
    ASSERT_TRUE(fnd::Paths::readFile(downloads() + "77_1_30/chapterinfo.xml", text));
    EXPECT_EQ(text, "new");
}

// A zip whose second entry's compressed bytes are damaged: the first entry unpacks, the second fails.
std::string brokenPartWay() {
    std::string zip = zipBytes({{"one.xml", std::string(4000, 'a')}, {"two.xml", noise(4000)}});
    // Searching from offset 4 skips the first entry's header at 0. The first entry is a run of one
    // letter, so the match is the second local header.
    const size_t second = zip.find("PK\x03\x04", 4);
    if (second == std::string::npos) return zip;
    const auto u16 = [&](size_t at) {
        // Zip lengths are little-endian. The casts through unsigned char keep a byte above 127
        // from being sign-extended into the higher bits.
        return static_cast<size_t>(static_cast<unsigned char>(zip[at])) |
               static_cast<size_t>(static_cast<unsigned char>(zip[at + 1])) << 8;
    };
    // A local header has 30 fixed bytes, with the name length at 26 and the extra length at 28.
    // For two.xml with no extra field the data starts at 30 + 7 = 37 bytes past the header.
    const size_t dataAt = second + 30 + u16(second + 26) + u16(second + 28);
    for (size_t i = dataAt + 2; i < dataAt + 12 && i < zip.size(); ++i) zip[i] = static_cast<char>(~zip[i]);
    return zip;
}

// A package of thirty long chapters, large enough to be unpacked on several threads, whose fifteenth
// chapter's compressed bytes are damaged.
std::string longPackageBrokenInTheMiddle() {
    ZipEntries entries = packageEntries("77", 1, 30, 30);
    // The noise keeps the compressed chapters long, so the damage 5000 bytes into the data still
    // falls inside the fifteenth one.
    for (size_t k = 0; k < 30; ++k) entries[k].second += noise(20000 + k);
    std::string zip = zipBytes(entries);
    // The first appearance of the chapter's name is in its local header, 30 bytes in.
    const size_t name = zip.find(entries[14].first);
    if (name == std::string::npos || name < 30 || zip.compare(name - 30, 4, "PK\x03\x04") != 0) return "";
    const auto byte = [&](size_t at) { return static_cast<size_t>(static_cast<unsigned char>(zip[at])); };
    // The name starts 30 bytes into the header, so the two bytes just before it are offsets 28 and
    // 29, the length of the extra field.
    const size_t extra = byte(name - 2) | byte(name - 1) << 8;
    const size_t data = name + entries[14].first.size() + extra;
    for (size_t i = data + 5000; i < data + 5010 && i < zip.size(); ++i) zip[i] = static_cast<char>(~zip[i]);
    return zip;
}

// The cases share one book, package and home, so a leftover of one case would also show in the
// next. In the part-way case the first entry is sound, so success at the start must not leave a
// partial folder.
TEST_F(ReadLocalServiceTest, AFailedUnpackKeepsThePackageFileAndLeavesNoFolder) {
    // The archive is unpacked from memory: no decoded archive is written, whatever the outcome.
    const struct {
        const char* name;
        std::string packageFile;
    } cases[] = {
        {"signature only: an empty archive", packageBytes("")},
        {"not an archive", packageBytes(patternOf(500))},
        {"truncated archive", packageBytes(zipBytes({{"a.xml", noise(3000)}}).substr(0, 700))},
        {"damaged part-way", packageBytes(brokenPartWay())},
        {"a long package damaged in the middle", packageBytes(longPackageBrokenInTheMiddle())},
        {"an entry that climbs out", packageBytes(zipBytes({{"../evil.xml", "x"}}))},
        {"wrong signature", "foliareaderbag0.9" + zipBytes({{"a.xml", "x"}})},
        {"shorter than the signature", "foliareader"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writePackageFile("77", "1", c.packageFile);
        EXPECT_FALSE(ReadLocalService::getTheRealBookBagOfBookidAndBagidAndCharpt("77", "1", "第1-30章"));
        EXPECT_TRUE(exists("771.flb"));
        EXPECT_FALSE(exists("771wahaha.zip"));
        EXPECT_FALSE(exists("77_1_30"));
        EXPECT_FALSE(exists("77_1_30.unpacking"));
        // From a folder directly under downloads, "../evil.xml" would land here.
        EXPECT_FALSE(exists("evil.xml"));
    }
    std::string stored;
    fnd::Paths::readFile(downloads() + "771.flb", stored);
    // The last case's bytes are still there unchanged, so the failed unpack did not rewrite the
    // file it kept.
    EXPECT_EQ(stored, "foliareader");
}

// The first call has a package file but a label without 第. The second has a good label but no
// package file.
TEST_F(ReadLocalServiceTest, NothingIsUnpackedWithoutAFolderName) {
    writePackageFile("77", "1", packageBytes(zipBytes({{"a.xml", "x"}})));
    EXPECT_FALSE(ReadLocalService::getTheRealBookBagOfBookidAndBagidAndCharpt("77", "1", "1-30"));
    EXPECT_TRUE(exists("771.flb"));
    EXPECT_FALSE(exists("771wahaha.zip"));
    EXPECT_FALSE(ReadLocalService::getTheRealBookBagOfBookidAndBagidAndCharpt("77", "2", "第31-60章"));
    EXPECT_FALSE(exists("772wahaha.zip"));
}

}  // namespace
}  // namespace folia::test
