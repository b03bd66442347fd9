/*
 * Builds zip archives, often damages chosen bytes in them, unpacks them into a temporary folder
 * and checks both the result code and what is left on disk. The parameterized fixture runs its
 * tests twice, once unpacking from the file and once from a buffer holding the same bytes. Most
 * cases follow one path: write entries to the archive, read it back, change it at a known offset,
 * write it again and unpack. Bad names, exceeded limits and a bad directory must leave the target
 * folder uncreated, while damage inside one entry may leave other entries behind, but whole. A
 * second fixture covers the codec's own archive writer.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "codec/Zip.h"

namespace {

namespace fs = std::filesystem;
using codec::UnzipResult;

struct Entry {
    std::string name;
    std::string data;
    unsigned unixMode = 0;  // 0: written as a plain entry
    // Method 0 stores the data as it is, which lets a test find an entry's text in the archive and
    // damage it there.
    int method = Z_DEFLATED;
    int zip64 = 0;  // 1: its local header gives its sizes in a 64-bit extra field
};

// Builds an archive with minizip's own writer, so entries can carry names and modes that zipFiles
// would never be asked for.
bool writeZip(const fs::path& path, const std::vector<Entry>& entries, const char* comment = nullptr) {
    // Creating replaces an archive already at this path, so a test can write to the same path
    // again in a loop.
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) return false;
    // Once a step fails, the remaining entries are skipped but the loop runs on to the close
    // below.
    bool ok = true;
    for (const Entry& e : entries) {
        zip_fileinfo info{};
        // A fixed date keeps the archive bytes the same from run to run. Days count from one, so
        // the day is set; the month counts from zero and stays January.
        info.tmz_date.tm_year = 2020;
        info.tmz_date.tm_mday = 1;
        // The zip format keeps a Unix mode in the upper 16 bits of the external attributes.
        info.external_fa = static_cast<uLong>(e.unixMode) << 16;
        // The high byte names the system that made the entry, and 3 is Unix; that is what gives
        // the mode above its meaning. The low byte is the format version, 3.0.
        const uLong madeBy = e.unixMode != 0 ? (3u << 8) | 30u : 0u;
        // Negative window bits ask for raw deflate data without a zlib header, which is what a zip
        // entry holds.
        ok = ok && zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                           e.method, e.method == 0 ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS,
                                           8, Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, 0, e.zip64) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // The close comes first in the condition so that the handle is released even when an entry has
    // failed.
    return zipClose(zip, comment) == ZIP_OK && ok;
}

// A file that is missing or cannot be opened reads as an empty string, so tests for empty entries
// also check that the file exists.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream closes on return, so the bytes are in the file before the caller unpacks it.
void writeAll(const fs::path& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

// Every path below root, relative to it.
std::set<std::string> tree(const fs::path& root) {
    std::set<std::string> paths;
    // Iterating over a missing folder would throw; an empty set lets the caller compare as usual.
    // Folders are listed as well as files, so dir/b.txt gives two paths.
    if (!fs::exists(root)) return paths;
    for (const auto& e : fs::recursive_directory_iterator(root))
        paths.insert(fs::relative(e.path(), root).string());
    return paths;
}

enum class Source { File, Buffer };

void PrintTo(Source source, std::ostream* out) {
    *out << (source == Source::File ? "file" : "buffer");
}

// Gives each test a new temporary folder that holds both the archive and the target, so anything
// written beside the target shows up in a listing of the root.
class ZipTest : public testing::TestWithParam<Source> {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so it needs a string it can
        // modify.
        std::string pattern = (fs::temp_directory_path() / "folia-zip-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // Set once the folder exists; if creation fails, the path stays empty and TearDown has
        // nothing to remove.
        root_ = pattern;
        archive_ = root_ / "package.zip";
        // Not created here, so a test can tell whether the unpack made it.
        folder_ = root_ / "out";
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form reports a failed removal instead of throwing out of TearDown.
        fs::remove_all(root_, ec);
    }

    // Both sources start from the file at archive_, which the buffer case reads again on each
    // call, so a change a test writes there reaches either one.
    UnzipResult unzip(bool overwrite = true, const codec::UnzipLimits& limits = {}) {
        if (GetParam() == Source::File) return codec::unzipFileTo(archive_, folder_, overwrite, limits);
        return codec::unzipBufferTo(readAll(archive_), folder_, overwrite, limits);
    }

    // The unpack fails as Corrupt and leaves no file of the failing entry; whatever else was written
    // before the others stopped is whole.
    void expectCorruptWithTheRestWhole(const std::vector<Entry>& entries, const std::string& failing) {
        EXPECT_EQ(unzip(), UnzipResult::Corrupt);
        EXPECT_FALSE(fs::exists(folder_ / failing));
        for (const Entry& e : entries) {
            if (fs::exists(folder_ / e.name)) {
                EXPECT_EQ(readAll(folder_ / e.name), e.data) << e.name;
            }
        }
    }

    fs::path root_;
    fs::path archive_;
    fs::path folder_;
};

TEST_P(ZipTest, UnpacksIntoSubFoldersAndOverwrites) {
    ASSERT_TRUE(writeZip(archive_, {{"chapterinfo.xml", "<?xml version=\"1.0\"?><a/>"},
                                    {"chapters/", ""},
                                    {"chapters/1.xml", "第一章"},
                                    {"deep/er/2.xml", std::string("\0bin\xFF", 5)},
                                    {"stored.txt", "kept as is", 0, 0},
                                    {"./dot/empty.txt", ""}}));
    fs::create_directories(folder_);
    // The old text is longer than the new one, so a file that was overwritten without being cut to
    // length would keep a tail and fail the comparison.
    writeAll(folder_ / "chapterinfo.xml", "an older and much longer table of contents");
    writeAll(folder_ / "other.txt", "untouched");

    ASSERT_EQ(unzip(), UnzipResult::Ok);
    EXPECT_EQ(readAll(folder_ / "chapterinfo.xml"), "<?xml version=\"1.0\"?><a/>");
    EXPECT_EQ(readAll(folder_ / "chapters/1.xml"), "第一章");
    EXPECT_EQ(readAll(folder_ / "deep/er/2.xml"), std::string("\0bin\xFF", 5));
    EXPECT_EQ(readAll(folder_ / "stored.txt"), "kept as is");
    // The leading ./ in the entry name drops out, and an entry without data still makes a file.
    EXPECT_TRUE(fs::is_regular_file(folder_ / "dot/empty.txt"));
    EXPECT_EQ(readAll(folder_ / "other.txt"), "untouched");
}

TEST_P(ZipTest, WithoutOverwriteKeepsExistingFiles) {
    ASSERT_TRUE(writeZip(archive_, {{"a.txt", "new a"}, {"b.txt", "new b"}}));
    fs::create_directories(folder_);
    writeAll(folder_ / "a.txt", "old a");

    // A file that is already there is skipped, not treated as an error, so the result is still Ok
    // and b.txt is written.
    ASSERT_EQ(unzip(false), UnzipResult::Ok);
    EXPECT_EQ(readAll(folder_ / "a.txt"), "old a");
    EXPECT_EQ(readAll(folder_ / "b.txt"), "new b");
}

TEST_P(ZipTest, RefusedEntryWritesNothingAnywhere) {
    // The name a/../b would stay inside the folder and is refused all the same, because of its
    // dot-dot part. The last row has an ordinary name but the mode 0120777, a symbolic link whose
    // data is its target.
    const std::vector<Entry> bad = {
        {"../x", "escaped"},       {"a/../../x", "escaped"},  {"a/../b", "dot-dot"},
        {"/tmp/x", "absolute"},    {"a\\..\\x", "backslash"}, {"C:/x", "drive"},
        {"c:x", "drive relative"}, {"", "no name"},           {"link", "/etc/passwd", 0120777},
    };
    for (const Entry& entry : bad) {
        SCOPED_TRACE(entry.name);
        // The bad entry comes after two good ones, so an untouched disk shows that the entries are
        // checked before the first file is written.
        ASSERT_TRUE(writeZip(archive_, {{"ok.txt", "fine"}, {"sub/ok.txt", "fine"}, entry}));
        EXPECT_EQ(unzip(), UnzipResult::UnsafePath);
        EXPECT_FALSE(fs::exists(folder_));
        EXPECT_EQ(tree(root_), std::set<std::string>{"package.zip"});
    }
}

TEST_P(ZipTest, RegularUnixModesAreAccepted) {
    // Octal 040755 is a folder and 0100644 a regular file. These modes pass where the symbolic
    // link mode is refused.
    ASSERT_TRUE(writeZip(archive_, {{"dir/", "", 040755}, {"dir/file", "x", 0100644}}));
    ASSERT_EQ(unzip(), UnzipResult::Ok);
    EXPECT_EQ(readAll(folder_ / "dir/file"), "x");
}

TEST_P(ZipTest, LimitsCountDeclaredBytesAndEntries) {
    // The data adds up to 600 + 400 = 1000 bytes, and the folder counts as the third entry.
    ASSERT_TRUE(writeZip(archive_, {{"a", std::string(600, 'a')}, {"b", std::string(400, 'b')}, {"c/", ""}}));
    EXPECT_EQ(unzip(true, {.maxTotalBytes = 999, .maxEntries = 10}), UnzipResult::TooLarge);
    EXPECT_EQ(unzip(true, {.maxTotalBytes = 1000, .maxEntries = 2}), UnzipResult::TooManyEntries);
    EXPECT_FALSE(fs::exists(folder_));
    // Both limits are inclusive: exactly 1000 bytes and exactly 3 entries are accepted.
    EXPECT_EQ(unzip(true, {.maxTotalBytes = 1000, .maxEntries = 3}), UnzipResult::Ok);
    EXPECT_EQ(fs::file_size(folder_ / "a") + fs::file_size(folder_ / "b"), 1000u);
}

TEST_P(ZipTest, DamagedArchivesAreCorrupt) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not an archive", "<html>404 Not Found</html>"},
        {"local header only", std::string("PK\x03\x04", 4) + std::string(100, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(archive_, c.bytes);
        EXPECT_EQ(unzip(), UnzipResult::Corrupt);
        EXPECT_FALSE(fs::exists(folder_));
    }

    ASSERT_TRUE(writeZip(archive_, {{"a.txt", "x"}, {"b.txt", std::string(5000, 'b')}}));
    const std::string whole = readAll(archive_);
    // The end record sits in the last bytes of the archive, so keeping the first half loses it and
    // with it the way to the directory.
    writeAll(archive_, whole.substr(0, whole.size() / 2));
    EXPECT_EQ(unzip(), UnzipResult::Corrupt);
}

TEST_P(ZipTest, BadChecksumStopsAndRemovesTheDamagedFile) {
    // Both entries are stored, so the text to damage appears in the archive exactly as written
    // here.
    ASSERT_TRUE(writeZip(archive_, {{"first.txt", "good", 0, 0}, {"second.txt", "payload-to-damage", 0, 0}}));
    std::string bytes = readAll(archive_);
    const size_t at = bytes.find("payload-to-damage");
    ASSERT_NE(at, std::string::npos);
    // Changing one letter keeps the size right and leaves the checksum as the one thing that no
    // longer fits.
    bytes[at] = 'P';
    writeAll(archive_, bytes);

    EXPECT_EQ(unzip(), UnzipResult::Corrupt);
    EXPECT_EQ(readAll(folder_ / "first.txt"), "good");
    EXPECT_FALSE(fs::exists(folder_ / "second.txt"));
}

// A book-sized archive: forty chapters of distinct text in a few folders, large enough to be unpacked
// on several threads. The name "v0/c0.xml" comes twice, the second time with other text.
std::vector<Entry> bookSizedEntries(int method = Z_DEFLATED) {
    std::vector<Entry> entries;
    // The seed is fixed, so the text and the offsets that tests derive from it are the same on
    // each run.
    std::mt19937 random(7);
    for (int k = 0; k < 40; ++k) {
        std::string text;
        // Random letters compress only in part, so a deflated entry stays thousands of bytes long
        // and has room for damage well inside its data.
        for (int i = 0; i < 6000; ++i) text.push_back(static_cast<char>('a' + random() % 26));
        entries.push_back({"v" + std::to_string(k % 3) + "/c" + std::to_string(k) + ".xml", text, 0, method});
    }
    entries.push_back({"v0/c0.xml", "the later copy", 0, method});
    return entries;
}

TEST_P(ZipTest, ABookSizedArchiveUnpacksWholeAndEachPathOnce) {
    const auto entries = bookSizedEntries();
    ASSERT_TRUE(writeZip(archive_, entries));
    for (bool overwrite : {true, false}) {
        SCOPED_TRACE(overwrite ? "overwrite" : "keep");
        fs::remove_all(folder_);
        ASSERT_EQ(unzip(overwrite), UnzipResult::Ok);
        std::set<std::string> expected;
        for (size_t k = 0; k < entries.size(); ++k) {
            // The set merges repeated parents: 40 distinct files and the folders v0, v1 and v2
            // make 43 paths.
            expected.insert(fs::path(entries[k].name).parent_path().string());
            expected.insert(entries[k].name);
            // The first and last entries share one path, so neither can be checked on its own
            // here; the check after the loop covers them.
            if (k > 0 && k + 1 < entries.size()) {
                EXPECT_EQ(readAll(folder_ / entries[k].name), entries[k].data) << entries[k].name;
            }
        }
        EXPECT_EQ(tree(folder_), expected);
        // In order the later copy overwrites the first; without overwrite the first is kept.
        EXPECT_EQ(readAll(folder_ / "v0/c0.xml"), overwrite ? "the later copy" : entries[0].data);
    }
}

TEST_P(ZipTest, ABookSizedArchiveWithOneDamagedEntryIsCorruptAndDropsThatFile) {
    // Stored entries make the text findable. The duplicate is then removed, because the helper
    // compares each file with its own entry and two texts for one path could not both match.
    auto entries = bookSizedEntries(0);
    entries.pop_back();
    ASSERT_TRUE(writeZip(archive_, entries));
    std::string bytes = readAll(archive_);
    const size_t at = bytes.find(entries[20].data);
    ASSERT_NE(at, std::string::npos);
    // Flips one bit 100 bytes into the text; the length stays the same and the checksum no longer
    // matches.
    bytes[at + 100] ^= 1;
    writeAll(archive_, bytes);

    expectCorruptWithTheRestWhole(entries, entries[20].name);
}

TEST_P(ZipTest, UnwritableTargetIsWriteFailed) {
    // The first entry makes a regular file named a, so the folder that a/b needs cannot be
    // created.
    ASSERT_TRUE(writeZip(archive_, {{"a", "file"}, {"a/b", "needs a to be a folder"}}));
    EXPECT_EQ(unzip(), UnzipResult::WriteFailed);

    writeAll(root_ / "plain", "a file where the folder should be");
    ASSERT_TRUE(writeZip(archive_, {{"x", "y"}}));
    // Here the target folder itself is a regular file; the unpack must fail and leave its text
    // alone.
    folder_ = root_ / "plain";
    EXPECT_EQ(unzip(), UnzipResult::WriteFailed);
    EXPECT_EQ(readAll(root_ / "plain"), "a file where the folder should be");
}

// The offset of the local header of the entry with the given name, found through its name after the
// header's fixed 30 bytes.
size_t localHeaderOf(const std::string& bytes, const std::string& name) {
    // The signature bytes can also turn up inside packed data, so a hit counts only when the name
    // follows it. The comparison covers just the length of the name given: pass one that is not
    // the start of an earlier entry's name.
    for (size_t at = bytes.find("PK\x03\x04"); at != std::string::npos;
         at = bytes.find("PK\x03\x04", at + 4)) {
        if (bytes.compare(at + 30, name.size(), name) == 0) return at;
    }
    return std::string::npos;
}

TEST_P(ZipTest, AnEntryDamagedPartWayThroughABookFailsAtItsTurn) {
    // Deflated entries whose data is changed, and one whose local header no longer reads as one: each
    // fails as Corrupt, leaves no file of its own, and whatever else was written is whole.
    enum class Where { Signature, Data, EndOfData };
    const struct {
        const char* what;
        Where where;
    } cases[] = {
        {"local header signature", Where::Signature},
        {"deflated data", Where::Data},
        {"end of the deflated data", Where::EndOfData},
    };
    auto entries = bookSizedEntries();
    entries.pop_back();
    ASSERT_TRUE(writeZip(archive_, entries));
    const std::string whole = readAll(archive_);
    const size_t header = localHeaderOf(whole, entries[20].name);
    // Entry 21 begins where entry 20 ends, so its header marks the end of the data to damage.
    const size_t next = localHeaderOf(whole, entries[21].name);
    ASSERT_NE(header, std::string::npos);
    ASSERT_NE(next, std::string::npos);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = whole;
        // The name v2/c20.xml has 10 characters, so the second case lands 30 + 10 + 200 = 240
        // bytes after the start of the header. The third lands in the last bytes of the packed
        // data.
        const size_t at = c.where == Where::Signature ? header
                          : c.where == Where::Data    ? header + 30 + entries[20].name.size() + 200
                                                      : next - 40;
        // An exclusive or with a nonzero value changes each of the four bytes, whatever it held.
        for (size_t i = 0; i < 4; ++i) bytes[at + i] ^= 0x5a;
        writeAll(archive_, bytes);
        // Files left by the previous case could hide what this one writes or removes.
        fs::remove_all(folder_);

        expectCorruptWithTheRestWhole(entries, entries[20].name);
    }
}

TEST_P(ZipTest, LocalHeadersThatDisagreeWithTheDirectoryAreCorrupt) {
    // A local header whose method, name length, checksum or sizes differ from its entry's record in
    // the central directory: that entry fails as Corrupt and leaves no file; whatever else was
    // written is whole.
    const struct {
        const char* what;
        size_t field;  // offset in the local header
    } cases[] = {
        {"method", 8}, {"checksum", 14}, {"packed size", 18}, {"size", 22}, {"name length", 26},
    };
    auto entries = bookSizedEntries();
    entries.pop_back();
    ASSERT_TRUE(writeZip(archive_, entries));
    const std::string whole = readAll(archive_);
    const size_t header = localHeaderOf(whole, entries[20].name);
    ASSERT_NE(header, std::string::npos);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = whole;
        // One bit changes in the low byte of the field. The method goes from 8, deflated, to 0,
        // stored; the name length goes from 10 to 2.
        bytes[header + c.field] ^= 0x08;
        writeAll(archive_, bytes);
        fs::remove_all(folder_);

        expectCorruptWithTheRestWhole(entries, entries[20].name);
    }
}

TEST_P(ZipTest, TheDirectoryIsFoundBehindAPrefixAndBeforeAComment) {
    // Bytes before the archive proper move every offset in it; an archive comment follows the end
    // record. Entries whose local headers give their sizes in 64-bit fields read the same.
    std::vector<Entry> entries = {{"a.txt", std::string(3000, 'a')},
                                  {"dir/b.txt", "bee", 0, 0},
                                  {"c.txt", std::string(2000, 'c'), 0, Z_DEFLATED, 1},
                                  {"d.txt", "dee", 0, 0, 1}};
    ASSERT_TRUE(writeZip(archive_, entries, "a comment after the end record, PK"));
    // The argument is built in full before writeAll truncates the file it was read from. The
    // prefix ends in a false end-record signature and the comment in a bare PK, so the search must
    // settle on the real record between them. Offsets in the archive are now 1004 bytes too low.
    writeAll(archive_, std::string(1000, '\x7f') + "PK\x05\x06" + readAll(archive_));

    ASSERT_EQ(unzip(), UnzipResult::Ok);
    for (const Entry& e : entries) EXPECT_EQ(readAll(folder_ / e.name), e.data) << e.name;
    EXPECT_EQ(tree(folder_), (std::set<std::string>{"a.txt", "dir", "dir/b.txt", "c.txt", "d.txt"}));
}

TEST_P(ZipTest, DamagedCentralDirectoriesWriteNothing) {
    ASSERT_TRUE(writeZip(archive_, {{"a.txt", "first"}, {"b.txt", std::string(4000, 'b')}}));
    const std::string whole = readAll(archive_);
    // The end record comes last, so the search runs backwards; the first directory record is found
    // from the front.
    const size_t end = whole.rfind("PK\x05\x06");
    const size_t directory = whole.find("PK\x01\x02");
    ASSERT_NE(end, std::string::npos);
    ASSERT_NE(directory, std::string::npos);
    // The archive with one added to the byte at each offset given.
    const auto changed = [&](std::initializer_list<size_t> offsets) {
        std::string bytes = whole;
        for (size_t at : offsets) bytes[at] = static_cast<char>(bytes[at] + 1);
        return bytes;
    };
    // In the end record, offsets 8 and 10 hold the two entry counts, 12 the directory size and 16
    // its offset. Raising both counts claims three entries where two are recorded. The cut row
    // keeps 30 bytes of a record whose fixed part takes 46. The last row is a complete 22-byte end
    // record with zero counts, and it too must come out as Corrupt.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"more entries listed than recorded", changed({end + 8, end + 10})},
        {"entry counts that disagree", changed({end + 10})},
        {"directory offset past its start", changed({end + 16})},
        {"directory size past the end record", changed({end + 12})},
        {"record signature", changed({directory + 1})},
        {"record cut short by the end", whole.substr(0, directory + 30)},
        {"no entries", std::string("PK\x05\x06", 4) + std::string(18, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(archive_, c.bytes);
        EXPECT_EQ(unzip(), UnzipResult::Corrupt);
        EXPECT_FALSE(fs::exists(folder_));
    }
}

TEST_P(ZipTest, EmptyAndLargeEntriesUnpackWhole) {
    // Large entries are inflated and written in pieces; empty ones are files all the same.
    std::mt19937 random(11);
    // Five megabytes drawn from 16 letters need about four bits a letter, so the packed entry is
    // still around half that size.
    std::string letters(5 << 20, '\0');
    for (char& c : letters) c = static_cast<char>('a' + random() % 16);
    const std::vector<Entry> entries = {
        {"empty.xml", ""},
        {"empty-stored.xml", "", 0, 0},
        {"large.xml", letters},
        {"large-stored.bin", letters.substr(0, 3 << 20), 0, 0},
        {"after.xml", "the last one"},
    };
    ASSERT_TRUE(writeZip(archive_, entries));
    ASSERT_EQ(unzip(), UnzipResult::Ok);
    for (const Entry& e : entries) {
        // An empty file and a missing one read the same, so existence is asserted before the
        // contents are compared.
        ASSERT_TRUE(fs::is_regular_file(folder_ / e.name)) << e.name;
        // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of text.
        EXPECT_TRUE(readAll(folder_ / e.name) == e.data) << e.name;
    }

    // Damage near the end of the large entry is found once its pieces before it are written: the
    // part-written file is removed.
    std::string bytes = readAll(archive_);
    const size_t header = localHeaderOf(bytes, "large.xml");
    const size_t next = localHeaderOf(bytes, "large-stored.bin");
    ASSERT_NE(header, std::string::npos);
    ASSERT_NE(next, std::string::npos);
    // Makes sure that 400 bytes before the next header still lies well within this entry's data.
    ASSERT_GT(next - header, 1000u);
    for (size_t i = next - 400; i < next - 396; ++i) bytes[i] ^= 0x21;
    writeAll(archive_, bytes);
    fs::remove_all(folder_);
    EXPECT_EQ(unzip(), UnzipResult::Corrupt);
    EXPECT_FALSE(fs::exists(folder_ / "large.xml"));
    for (const Entry& e : entries) {
        if (fs::exists(folder_ / e.name)) {
            EXPECT_TRUE(readAll(folder_ / e.name) == e.data) << e.name;
        }
    }
}

TEST_P(ZipTest, ManyEntriesDamagedPartWayLeaveNoEmptyOrPartFiles) {
    // Far more files than are made ahead of their turn at once, a few of them already in the folder.
    // Whole, every file has its entry's text; damaged part-way, the damaged file is gone, every file
    // this unpack made is whole or gone, and a file that was there before holds its old text or its
    // entry's, never less.
    std::vector<Entry> entries;
    std::mt19937 random(5);
    for (int k = 0; k < 300; ++k) {
        std::string text;
        for (int i = 0; i < 1500; ++i) text.push_back(static_cast<char>('a' + random() % 26));
        entries.push_back({"c" + std::to_string(k) + ".xml", text});
    }
    // One of these comes before the entry damaged below, number 120, and two come after it.
    const std::set<int> existing = {3, 150, 290};
    const auto seed = [&] {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        for (int k : existing) writeAll(folder_ / entries[size_t(k)].name, "kept from before");
    };
    ASSERT_TRUE(writeZip(archive_, entries));
    // Seeding empties the folder first, so the count of 300 files that follows shows that nothing
    // was added beside the entries.
    seed();
    ASSERT_EQ(unzip(), UnzipResult::Ok);
    EXPECT_EQ(tree(folder_).size(), entries.size());
    for (const Entry& e : entries) EXPECT_EQ(readAll(folder_ / e.name), e.data) << e.name;

    std::string bytes = readAll(archive_);
    const size_t header = localHeaderOf(bytes, entries[120].name);
    ASSERT_NE(header, std::string::npos);
    // Past the 30 fixed bytes and the 8 of c120.xml, this changes four bytes starting 100 into the
    // packed data.
    for (size_t i = 0; i < 4; ++i) bytes[header + 30 + entries[120].name.size() + 100 + i] ^= 0x5a;
    writeAll(archive_, bytes);
    seed();
    EXPECT_EQ(unzip(), UnzipResult::Corrupt);
    EXPECT_FALSE(fs::exists(folder_ / entries[120].name));
    // Entry 120 is not among the files that existed before, so it takes the second branch and is
    // passed over because it is gone.
    for (size_t k = 0; k < entries.size(); ++k) {
        const fs::path file = folder_ / entries[k].name;
        if (existing.count(int(k)) != 0) {
            ASSERT_TRUE(fs::exists(file)) << entries[k].name;
            const std::string text = readAll(file);
            EXPECT_TRUE(text == "kept from before" || text == entries[k].data) << entries[k].name;
        } else if (fs::exists(file)) {
            EXPECT_EQ(readAll(file), entries[k].data) << entries[k].name;
        }
    }
}

TEST_P(ZipTest, UnpacksOnSeveralThreadsAtOnceStayApart) {
    // Unpacks running side by side share the helper threads; each still writes its own folder whole.
    const auto entries = bookSizedEntries();
    ASSERT_TRUE(writeZip(archive_, entries));
    const std::string bytes = readAll(archive_);
    constexpr int kThreads = 4;
    // Sized before the threads start, so no write moves the storage. Each run has its own slot, t
    // * 3 + round, and needs no lock. A slot that is not filled keeps CannotOpen and fails the
    // check for Ok.
    std::vector<UnzipResult> results(kThreads * 3, UnzipResult::CannotOpen);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop goes on changing t while the
        // thread runs.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                const fs::path folder = root_ / ("out" + std::to_string(t) + "_" + std::to_string(round));
                results[size_t(t * 3 + round)] = GetParam() == Source::File
                                                     ? codec::unzipFileTo(archive_, folder, true)
                                                     : codec::unzipBufferTo(bytes, folder, true);
            }
        });
    }
    // Joining before the checks makes the results and files complete when this thread reads them.
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE("thread " + std::to_string(t) + " round " + std::to_string(round));
            const fs::path folder = root_ / ("out" + std::to_string(t) + "_" + std::to_string(round));
            EXPECT_EQ(results[size_t(t * 3 + round)], UnzipResult::Ok);
            // The first and last entries share a path, which the next check covers with the later
            // text.
            for (size_t k = 1; k + 1 < entries.size(); ++k)
                EXPECT_EQ(readAll(folder / entries[k].name), entries[k].data) << entries[k].name;
            EXPECT_EQ(readAll(folder / "v0/c0.xml"), "the later copy");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FromFileAndBuffer, ZipTest, testing::Values(Source::File, Source::Buffer),
                         [](const testing::TestParamInfo<Source>& info) {
                             return info.param == Source::File ? "File" : "Buffer";
                         });

// Kept apart from the parameterized fixture because the tests here build archives with zipFiles
// and do not vary the source.
class ZipFilesTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "folia-zip-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path root_;
};

TEST_F(ZipFilesTest, ArchiveUnpacksToTheSameFiles) {
    std::mt19937 random(7);
    std::string noise(300 * 1024, '\0');
    // Bytes over the full range hardly compress, so this file stays about 300 KiB in the archive.
    for (char& c : noise) c = static_cast<char>(random());
    const std::vector<std::pair<std::string, std::string>> files = {
        {"chapterinfo.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root/>"},
        {"image", noise},
        {"folder/", ""},
        {"folder/12345.xml", std::string(200 * 1024, 'z')},
        {"empty", ""},
    };
    const fs::path zip = root_ / "built.zip";
    ASSERT_TRUE(codec::zipFiles(zip, files));
    ASSERT_EQ(codec::unzipFileTo(zip, root_ / "out", true), UnzipResult::Ok);
    for (const auto& [name, bytes] : files) {
        // A name ending in a slash stands for a folder, so there are no contents to compare.
        if (name.back() == '/') {
            EXPECT_TRUE(fs::is_directory(root_ / "out" / name));
        } else {
            EXPECT_EQ(readAll(root_ / "out" / name), bytes) << name;
        }
    }
    // The raw data comes to about 500 KiB. The archive can stay below 310 KiB only if the 200 KiB
    // of one repeated letter is packed down to almost nothing.
    EXPECT_LT(fs::file_size(zip), noise.size() + 10 * 1024);
}

TEST_F(ZipFilesTest, FailuresLeaveNoArchive) {
    // The parent folder does not exist and is not created for the archive, so the call returns
    // false.
    EXPECT_FALSE(codec::zipFiles(root_ / "missing" / "x.zip", {{"a", "b"}}));
    EXPECT_EQ(codec::unzipFileTo(root_ / "missing.zip", root_ / "out", true), UnzipResult::CannotOpen);
    // A folder given as the archive is reported like a missing file, and neither call creates the
    // target folder.
    EXPECT_EQ(codec::unzipFileTo(root_, root_ / "out", true), UnzipResult::CannotOpen);
    EXPECT_FALSE(fs::exists(root_ / "out"));
}

}  // namespace
