// Cost of the store's open-run-close discipline: saving a reading position and listing the history,
// each call opening and closing the database file as the app does. Saving a position with 2,000 books
// of history is set beside the same statements on a held connection, and beside saving with 200 books
// (the cost should not grow with the history), all on a memory file system where there is one.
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

// Anchor: the statements of a save (replace the book's row in one transaction), on a held connection.
void BM_AnchorSaveStatementsHeldConnection(benchmark::State& state) {
    BenchHome home(2000);
    data store;
    SqliteConnection connection;
    connection.open(store.dataFilePath());
    int n = 0;
    for (auto _ : state) {
        const std::string id = std::to_string(100000 + n % 2000);
        connection.execute("BEGIN");
        SqliteStatement remove(connection, "DELETE FROM bookmark_1 WHERE bookid = ? AND type = ?");
        remove.bindText(1, id);
        remove.bindInt(2, 1);
        remove.run();
        SqliteStatement insert(
            connection,
            "INSERT INTO bookmark_1 (bookid, bookname, chapterid, chaptername, author, type, "
            "createtime, userid, imgurl, progress, param1, param2) VALUES (?, ?, ?, ?, ?, 1, "
            "?, ?, ?, ?, ?, ?)");
        insert.bindText(1, id);
        insert.bindText(2, "书名" + id);
        insert.bindText(3, "2" + id);
        insert.bindText(4, std::string("第一百二十章 风起云涌"));
        insert.bindText(5, std::string("作者"));
        insert.bindText(6, std::string("1700000000.00"));
        insert.bindText(7, std::string(""));
        insert.bindText(8, "http://img.example/" + id + ".jpg");
        insert.bindText(9, std::string("12%"));
        insert.bindInt(10, n);
        insert.bindInt(11, 0);
        insert.run();
        connection.execute("COMMIT");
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
})
