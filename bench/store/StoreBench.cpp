// Cost of the store's operations on the reading history. A save of the reading position runs on the
// connection that saves keep from one to the next (as a reader's saves in one run do); listing the
// history and the small operation open and close the database file each time. Saving with 2,000 books
// of history is set beside its own statements prepared once on a held connection (the least a save
// can cost), and beside saving with 200 books (the cost should not grow with the history), all on a
// memory file system where there is one.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "bench/Ratios.h"
#include "foundation/Defaults.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "store/SqliteConnection.h"
#include "store/SqliteStatement.h"
#include "store/data.h"

namespace {

class BenchHome {
public:
    explicit BenchHome(int books) {
        std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/folia-store-bench-XXXXXX"
                                                                        : "/tmp/folia-store-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return;
        home_ = pattern;
        fnd::Paths::setHome(home_);
        fnd::Defaults::resetStandard();
        fnd::Log::setMinimumLevel(fnd::LogLevel::Warning);
        data store;
        store.initDataBase_fromFunc("AppDelegate");
        for (int i = 0; i < books; ++i) save(store, i, i);
    }
    ~BenchHome() {
        fnd::Defaults::resetStandard();
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }

    static void save(data& store, int book, int position) {
        const std::string id = std::to_string(100000 + book);
        store
            .saveOnlineBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndUseridAndImgurlAndProgressAndParam1AndParam2FromFunc(
                id, "书名" + id, "2" + id, "第一百二十章 风起云涌", "作者", "",
                "http://img.example/" + id + ".jpg", "12%", position, 0, "TurnPageViewController");
    }

private:
    std::filesystem::path home_;
};

void saveReadingPosition(benchmark::State& state, int books) {
    BenchHome home(books);
    data store;
    int n = 0;
    for (auto _ : state) {
        BenchHome::save(store, n % books, n);
        ++n;
    }
}
void BM_SaveReadingPosition(benchmark::State& state) {
    saveReadingPosition(state, 200);
}
BENCHMARK(BM_SaveReadingPosition)->Unit(benchmark::kMicrosecond);
void BM_SaveReadingPositionOf2000Books(benchmark::State& state) {
    saveReadingPosition(state, 2000);
}
BENCHMARK(BM_SaveReadingPositionOf2000Books)->Unit(benchmark::kMicrosecond);

// A save after another operation wrote to the file (an in-chapter bookmark, untimed), as saves in a
// reader's run mostly come: the kept connection then reads the pages it had cached again.
void BM_SaveReadingPositionAfterAnotherWrite(benchmark::State& state) {
    BenchHome home(2000);
    data store;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store.saveOnlineBookTag_BookidAndBooknameAndChapteridAndChapternameAndDescriptionAndWordindex(
            "100000", "书名", "2100000", "第一章", "风起云涌", n);
        state.ResumeTiming();
        BenchHome::save(store, n % 2000, n);
        ++n;
    }
}
BENCHMARK(BM_SaveReadingPositionAfterAnotherWrite)->Unit(benchmark::kMicrosecond);

// Anchor: the statements of a save (replace the book's row in one transaction) on a connection held
// open, each statement prepared once before the loop and only bound, run and reset in it: the least a
// save can cost on this file.
void BM_AnchorSaveStatementsHeldConnection(benchmark::State& state) {
    BenchHome home(2000);
    data store;
    SqliteConnection connection;
    connection.open(store.dataFilePath());
    SqliteStatement begin(connection, "BEGIN");
    SqliteStatement remove(connection, "DELETE FROM bookmark_1 WHERE bookid = ? AND type = ?");
    SqliteStatement insert(connection,
                           "INSERT INTO bookmark_1 (bookid, bookname, chapterid, chaptername, author, type, "
                           "createtime, userid, imgurl, progress, param1, param2) VALUES (?, ?, ?, ?, ?, 1, "
                           "?, ?, ?, ?, ?, ?)");
    SqliteStatement commit(connection, "COMMIT");
    if (!begin.isPrepared() || !remove.isPrepared() || !insert.isPrepared() || !commit.isPrepared())
        state.SkipWithError("statements not prepared");
    int n = 0;
    for (auto _ : state) {
        const std::string id = std::to_string(100000 + n % 2000);
        begin.run();
        begin.reset();
        remove.bindText(1, id);
        remove.bindInt(2, 1);
        remove.run();
        remove.reset();
        insert.bindAll(
            std::optional<std::string>(id), std::optional<std::string>("书名" + id),
            std::optional<std::string>("2" + id), std::optional<std::string>("第一百二十章 风起云涌"),
            std::optional<std::string>("作者"), std::optional<std::string>("1700000000.00"),
            std::optional<std::string>(""), std::optional<std::string>("http://img.example/" + id + ".jpg"),
            std::optional<std::string>("12%"), int64_t{n}, int64_t{0});
        insert.run();
        insert.reset();
        commit.run();
        commit.reset();
        ++n;
    }
}
BENCHMARK(BM_AnchorSaveStatementsHeldConnection)->Unit(benchmark::kMicrosecond);

void BM_ListHistory(benchmark::State& state) {
    BenchHome home(static_cast<int>(state.range(0)));
    data store;
    for (auto _ : state) {
        auto list = store.getAllFromBookmark_FromFunc("MarkViewController");
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_ListHistory)->Arg(200)->Unit(benchmark::kMicrosecond);

// The smallest operation (a package status over an empty package table): almost all of it is the
// open, the schema read and the close.
void BM_SmallOperationOpenAndClose(benchmark::State& state) {
    BenchHome home(200);
    data store;
    for (auto _ : state) benchmark::DoNotOptimize(store.isOfBookidBagid("1", "1"));
}
BENCHMARK(BM_SmallOperationOpenAndClose)->Unit(benchmark::kMicrosecond);

// The same query on a connection held open, for comparison.
void BM_SmallOperationHeldConnection(benchmark::State& state) {
    BenchHome home(200);
    data store;
    SqliteConnection connection;
    connection.open(store.dataFilePath());
    for (auto _ : state) {
        SqliteStatement read(
            connection,
            "SELECT bookid, state FROM bookbag WHERE bookid = ? AND bagid = ? ORDER BY id DESC LIMIT 1");
        read.bindText(1, std::string("1"));
        read.bindText(2, std::string("1"));
        benchmark::DoNotOptimize(read.stepRow());
    }
}
BENCHMARK(BM_SmallOperationHeldConnection)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_RATIOS_MAIN({
    {"BM_SaveReadingPositionOf2000Books", "BM_AnchorSaveStatementsHeldConnection", true, "3 or less"},
    {"BM_SaveReadingPositionOf2000Books", "BM_SaveReadingPosition", true, "about 1: flat as history grows"},
    {"BM_SaveReadingPositionAfterAnotherWrite", "BM_AnchorSaveStatementsHeldConnection", true,
     "for reference: the cached pages read again"},
})
