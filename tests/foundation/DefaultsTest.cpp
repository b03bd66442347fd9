/*
 * Checks fnd::Defaults, a key-value store kept in one property list under the home, for what it
 * answers from memory and for what is really on disk. Many tests set values, drop the shared store
 * and read it again from the file, which stands in for a restart. Others end a forked child
 * abruptly, put a broken file or a blocked folder in the way, or watch the inode and the write
 * count to see when the file is replaced.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Defaults.h"
#include "foundation/Paths.h"
#include "foundation/Plist.h"
#include "foundation/ScopedLogSink.h"
#include "tests/support/TempHome.h"

namespace {

using fnd::Defaults;
namespace fs = std::filesystem;

class DefaultsTest : public ::testing::Test {
protected:
    // Spelled out here rather than asked of the store, so that a change of location is noticed.
    fs::path file() const { return home_.path() / "Library" / "Preferences" / "folia.plist"; }
    std::string fileText() const {
        std::string text;
        fnd::Paths::readFile(file(), text);
        return text;
    }
    // A store read afresh from the file, as at the next start.
    Defaults& reloaded() {
        // The next standard() call builds the store from the file, so its answers were really
        // saved. After this the tests take a new reference and no longer use one they got before.
        Defaults::resetStandard();
        return Defaults::standard();
    }

    // A new fixture is made for each test, so each starts in a home of its own.
    folia::test::TempHome home_;
};

TEST_F(DefaultsTest, LivesInThePreferencesFolderOfTheHome) {
    EXPECT_EQ(Defaults::standard().file(), file());
    Defaults::standard().setString("saveUrl", "1");
    EXPECT_TRUE(fs::exists(file()));
}

TEST_F(DefaultsTest, AbsentIsNotTheSameAsEmpty) {
    auto& d = Defaults::standard();
    EXPECT_FALSE(d.hasKey("nickname"));
    // nullopt means the key is absent; an empty text or list is a stored value and must come back
    // as such, also from the file.
    EXPECT_EQ(d.stringForKey("nickname"), std::nullopt);
    EXPECT_EQ(d.arrayForKey("squaredomainsGroup"), std::nullopt);

    d.setString("nickname", "");
    d.setArray("squaredomainsGroup", {});
    auto& again = reloaded();
    EXPECT_TRUE(again.hasKey("nickname"));
    EXPECT_EQ(again.stringForKey("nickname"), "");
    EXPECT_EQ(again.arrayForKey("squaredomainsGroup"), std::vector<std::string>{});

    again.removeObjectForKey("nickname");
    // The removal has to reach the file too, without taking the other key along.
    EXPECT_FALSE(reloaded().hasKey("nickname"));
    EXPECT_TRUE(Defaults::standard().hasKey("squaredomainsGroup"));
}

TEST_F(DefaultsTest, ConversionsBetweenKinds) {
    struct Case {
        const char* what;
        // Puts one value under "k". The rows share that key, so each replaces the value of the row
        // before, and the last one removes it.
        std::function<void(Defaults&)> store;
        // Numbers and booleans have a text, with true reading as "1"; arrays, dates and absent
        // keys give nullopt.
        std::optional<std::string> text;
        // Takes the number at the start of a text, so "12abc" is 12 and "abc" is 0. Reals lose
        // their fraction, 2.5 becoming 2, and one that is too large stops at LLONG_MAX instead of
        // overflowing.
        long long integer;
        double real;
        // A text is true if it is YES or starts with a number other than zero; a number is true
        // unless it is zero.
        bool boolean;
    } cases[] = {
        {"text with digits first", [](Defaults& d) { d.setString("k", "12abc"); }, "12abc", 12, 12, true},
        {"text without digits", [](Defaults& d) { d.setString("k", "abc"); }, "abc", 0, 0, false},
        {"text of a real", [](Defaults& d) { d.setString("k", " 3.5"); }, " 3.5", 3, 3.5, true},
        {"text YES", [](Defaults& d) { d.setString("k", "YES"); }, "YES", 0, 0, true},
        {"text 0", [](Defaults& d) { d.setString("k", "0"); }, "0", 0, 0, false},
        {"integer", [](Defaults& d) { d.setInteger("k", 42); }, "42", 42, 42, true},
        {"negative integer", [](Defaults& d) { d.setInteger("k", -3); }, "-3", -3, -3, true},
        {"integer 0", [](Defaults& d) { d.setInteger("k", 0); }, "0", 0, 0, false},
        {"real", [](Defaults& d) { d.setDouble("k", 2.5); }, "2.5", 2, 2.5, true},
        {"huge real", [](Defaults& d) { d.setDouble("k", 1e300); }, "1e+300", LLONG_MAX, 1e300, true},
        {"bool true", [](Defaults& d) { d.setBool("k", true); }, "1", 1, 1, true},
        {"bool false", [](Defaults& d) { d.setBool("k", false); }, "0", 0, 0, false},
        {"array", [](Defaults& d) { d.setArray("k", {"1"}); }, std::nullopt, 0, 0, false},
        {"date", [](Defaults& d) { d.setDate("k", 1766016000); }, std::nullopt, 0, 0, false},
        {"absent", [](Defaults& d) { d.removeObjectForKey("k"); }, std::nullopt, 0, 0, false},
    };
    for (auto& c : cases) {
        c.store(Defaults::standard());
        // Both the store that was written and one read back from the file.
        for (bool fromFile : {false, true}) {
            // The second pass shows that the kind of a value survives the file, since a conversion
            // may depend on it.
            Defaults& d = fromFile ? reloaded() : Defaults::standard();
            EXPECT_EQ(d.stringForKey("k"), c.text) << c.what << (fromFile ? " (read back)" : "");
            EXPECT_EQ(d.integerForKey("k"), c.integer) << c.what;
            EXPECT_EQ(d.doubleForKey("k"), c.real) << c.what;
            EXPECT_EQ(d.boolForKey("k"), c.boolean) << c.what;
        }
    }
}

TEST_F(DefaultsTest, EveryKindSurvivesARestart) {
    auto& d = Defaults::standard();
    d.setString("nickname", "书虫小王");
    d.setInteger("FontSize", 18);
    d.setDouble("LightValue", 0.75);
    d.setBool("flag", true);
    d.setArray("squaredomainsGroup", {"a.example", "b.example"});
    d.setDate("daykey", 1766016000);
    d.setInteger("FontSize", 20);  // a second write replaces the first

    auto& r = reloaded();
    EXPECT_EQ(r.stringForKey("nickname"), "书虫小王");
    EXPECT_EQ(r.integerForKey("FontSize"), 20);
    EXPECT_EQ(r.doubleForKey("LightValue"), 0.75);
    EXPECT_TRUE(r.boolForKey("flag"));
    EXPECT_EQ(r.arrayForKey("squaredomainsGroup"), (std::vector<std::string>{"a.example", "b.example"}));
    EXPECT_EQ(r.dateForKey("daykey"), 1766016000.0);
    // A text is not turned into a date, even though the key exists.
    EXPECT_EQ(r.dateForKey("nickname"), std::nullopt);
}

TEST_F(DefaultsTest, ValueWrittenJustBeforeAKillIsThere) {
    // Stored by the parent first, to show that the child's writes keep what the file already held.
    Defaults::standard().setString("userid", "before");
    struct Ending {
        const char* what;
        std::function<void()> end;
    } endings[] = {
        {"_exit", [] { _exit(0); }},
        {"SIGKILL", [] { raise(SIGKILL); }},
    };
    for (auto& ending : endings) {
        // Differs for each ending, so a value left by the first child cannot pass for one written
        // by the second.
        std::string value = std::string("written before ") + ending.what;
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Defaults::standard().setString("session", value);
            Defaults::standard().setInteger("count", 7);
            // _exit runs no destructors or exit handlers and SIGKILL cannot be caught, so nothing
            // can be saved at this point: the setters must have done it before they returned.
            ending.end();
            // Keeps the child out of the rest of the test should the ending return.
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The parent's store in memory knows nothing of the child's writes, so it has to be read
        // afresh.
        auto& r = reloaded();
        EXPECT_EQ(r.stringForKey("session"), value) << ending.what;
        EXPECT_EQ(r.integerForKey("count"), 7) << ending.what;
        EXPECT_EQ(r.stringForKey("userid"), "before") << ending.what;
    }
}

TEST_F(DefaultsTest, FileIsPrivateAndNoTemporaryFileIsLeft) {
    auto& d = Defaults::standard();
    d.setString("token", "abc");
    // A different value, so that the file is really written a second time and a leftover from
    // replacing it would show.
    d.setString("token", "def");
    struct stat st {};
    ASSERT_EQ(stat(file().c_str(), &st), 0);
    // Masks out the file type and compares the permission bits: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(file().parent_path())) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"folia.plist"});
}

TEST_F(DefaultsTest, CorruptFileGivesAnEmptyStoreAndIsKeptUntilTheNextWrite) {
    // Text that is no property list, a valid list whose root is an array, and raw bytes. The
    // length 3 is needed because the last one begins with a zero byte, at which a plain C string
    // would end.
    const std::string cases[] = {
        "garbage <plist",
        "<plist version=\"1.0\"><array><string>not a dict</string></array></plist>",
        std::string("\0\xff\xfe", 3),
    };
    for (auto& corrupt : cases) {
        // Drops the store of the round before, so that the next use has to load the broken file.
        Defaults::resetStandard();
        ASSERT_TRUE(fnd::Paths::atomicWrite(file(), corrupt));
        std::vector<std::string> logged;
        // In place before standard() is called, so that a message from loading is caught.
        fnd::ScopedLogSink sink([&](fnd::LogLevel, std::string_view m) { logged.emplace_back(m); });

        auto& d = Defaults::standard();
        EXPECT_FALSE(d.hasKey("userid"));
        EXPECT_EQ(d.integerForKey("userid"), 0);
        // One message for the broken file, not one for each of the two lookups.
        EXPECT_EQ(logged.size(), 1u);
        EXPECT_EQ(fileText(), corrupt) << "reading must not replace the file";

        d.setString("userid", "8000000");
        // The first write replaces the broken contents with a proper dictionary.
        auto written = fnd::Plist::parse(fileText());
        ASSERT_TRUE(written && written->isDict());
        EXPECT_EQ(reloaded().stringForKey("userid"), "8000000");
    }
}

TEST_F(DefaultsTest, FailedWriteIsReportedAndTheValueIsKeptInMemory) {
    // A file where the preferences folder should be makes every write fail.
    fs::create_directories(home_.path() / "Library");
    ASSERT_TRUE(fnd::Paths::atomicWrite(home_.path() / "Library" / "Preferences", "x"));
    std::vector<std::string> logged;
    fnd::ScopedLogSink sink([&](fnd::LogLevel, std::string_view m) { logged.emplace_back(m); });

    auto& d = Defaults::standard();
    d.setString("session", "s3cr3t");
    EXPECT_FALSE(d.lastWriteSucceeded());
    EXPECT_EQ(d.stringForKey("session"), "s3cr3t");
    ASSERT_FALSE(logged.empty());
    // A log line may tell of the failure but must not contain the stored value.
    for (auto& line : logged) EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
}

// Each write replaces the file (and syncs it); a value set again as it already stands writes nothing,
// unless the last write failed, when it is written again.
TEST_F(DefaultsTest, SettingTheValueAKeyHoldsLeavesTheFileAlone) {
    auto& d = Defaults::standard();
    d.setString("FontSize", "18");
    d.setInteger("FontLevel", 2);
    struct stat first {};
    // Remembers the inode: a replaced file shows up as a different number, even if its contents
    // are the same.
    ASSERT_EQ(::stat(file().c_str(), &first), 0);
    d.setString("FontSize", "18");
    d.setInteger("FontLevel", 2);
    reloaded().setString("FontSize", "18");  // as read from the file at the next start
    struct stat again {};
    ASSERT_EQ(::stat(file().c_str(), &again), 0);
    EXPECT_EQ(again.st_ino, first.st_ino) << "the file was replaced";

    // The store holds the integer 2. Comparing by text alone would miss the change, so the kind
    // has to count too.
    Defaults::standard().setString("FontLevel", "2");  // same text, another kind: written
    struct stat changed {};
    ASSERT_EQ(::stat(file().c_str(), &changed), 0);
    EXPECT_NE(changed.st_ino, first.st_ino);
    EXPECT_EQ(reloaded().stringForKey("FontLevel"), "2");
}

TEST_F(DefaultsTest, AValueSetAgainAfterAFailedWriteIsWrittenWhenTheFileCanBeWritten) {
    fs::create_directories(home_.path() / "Library");
    const fs::path folder = home_.path() / "Library" / "Preferences";
    // A plain file takes the folder's place, so the store cannot create its own file there.
    ASSERT_TRUE(fnd::Paths::atomicWrite(folder, "x"));
    // Swallows the messages that the expected failure causes.
    fnd::ScopedLogSink sink([](fnd::LogLevel, std::string_view) {});
    auto& d = Defaults::standard();
    d.setString("userid", "42");
    ASSERT_FALSE(d.lastWriteSucceeded());
    fs::remove(folder);
    // Memory already holds "42", so a comparison with it alone would skip the write and leave
    // nothing on disk. The failed write before must override that.
    d.setString("userid", "42");
    EXPECT_TRUE(d.lastWriteSucceeded());
    EXPECT_EQ(reloaded().stringForKey("userid"), "42");
}

TEST_F(DefaultsTest, WritesFromSeveralThreadsAllArrive) {
    auto& d = Defaults::standard();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while earlier threads may still be
        // running.
        threads.emplace_back([&d, t] {
            for (int i = 0; i < 10; ++i) {
                // The forty keys are distinct, so no thread overwrites another's value, but they
                // all share one store and one file.
                d.setInteger("t" + std::to_string(t) + "_" + std::to_string(i), i);
                (void)d.integerForKey("t0_0");
            }
        });
    }
    // The threads must be done with the store before it is dropped and read again.
    for (auto& th : threads) th.join();
    auto& r = reloaded();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(r.integerForKey("t" + std::to_string(t) + "_" + std::to_string(i)), i);
}

TEST_F(DefaultsTest, SwitchingHomesSwitchesStores) {
    Defaults::standard().setString("userid", "first");
    {
        folia::test::TempHome other;
        // No reset is called here: standard() has to notice the change of home by itself and must
        // not answer from the first store.
        EXPECT_FALSE(Defaults::standard().hasKey("userid"));
        Defaults::standard().setString("userid", "second");
    }
    // Points the home back at the first folder explicitly, after the inner one has gone.
    fnd::Paths::setHome(home_.path());
    EXPECT_EQ(reloaded().stringForKey("userid"), "first");
}

// A batch keeps its changes in memory, readable at once, and its end writes them all in one write; a
// nested batch leaves the write to the outermost, and a batch that changed nothing writes nothing.
TEST_F(DefaultsTest, AWriteBatchWritesWhatChangedOnceAtItsEnd) {
    auto& d = Defaults::standard();
    d.setString("LightValue", "600");
    d.setString("zuoZheId", "9");
    // Taken after two ordinary writes, so that later counts can be compared with it.
    const auto before = d.fileWrites();
    {
        Defaults::WriteBatch outer(d);
        d.setString("saveUrl", "1");
        {
            Defaults::WriteBatch inner(d);
            d.setInteger("FontLevel", 2);
            d.removeObjectForKey("zuoZheId");
        }
        // Set after the inner batch has ended but before the outer one does, so it has to be held
        // back like the others.
        d.setArray("squaredomainsGroup", {"a.example"});
        EXPECT_EQ(d.stringForKey("saveUrl"), "1");
        EXPECT_EQ(d.integerForKey("FontLevel"), 2);
        EXPECT_FALSE(d.hasKey("zuoZheId"));
        // Still unchanged although the inner batch is over.
        EXPECT_EQ(d.fileWrites(), before);
        // A second store on the same file sees what is on disk, while d already answers with the
        // new values. The removed key is therefore still "9" here.
        Defaults onDisk(file());
        EXPECT_FALSE(onDisk.hasKey("saveUrl"));
        EXPECT_EQ(onDisk.stringForKey("zuoZheId"), "9");
    }
    // Three values set and one removed, over two nested batches, cost a single write.
    EXPECT_EQ(d.fileWrites(), before + 1);
    auto& r = reloaded();
    EXPECT_EQ(r.stringForKey("saveUrl"), "1");
    EXPECT_EQ(r.integerForKey("FontLevel"), 2);
    EXPECT_FALSE(r.hasKey("zuoZheId"));
    EXPECT_EQ(r.arrayForKey("squaredomainsGroup"), std::vector<std::string>{"a.example"});
    EXPECT_EQ(r.stringForKey("LightValue"), "600");

    const auto unchanged = r.fileWrites();
    {
        Defaults::WriteBatch batch(r);
        r.setString("LightValue", "600");  // what it holds already
    }
    EXPECT_EQ(r.fileWrites(), unchanged);
}

// What a batch held back is on the disk once the batch has ended, however the process ends after it.
TEST_F(DefaultsTest, ABatchsChangesAreStoredWhenItEnds) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        {
            // Lives in its own block so that it ends, and with it the holding back, before the
            // child kills itself.
            Defaults::WriteBatch batch(Defaults::standard());
            Defaults::standard().setString("session", "batched");
            Defaults::standard().setInteger("count", 3);
        }
        // Cannot be caught, so nothing that was still waiting could be written after this.
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(reloaded().stringForKey("session"), "batched");
    EXPECT_EQ(reloaded().integerForKey("count"), 3);
}

}  // namespace
