// Cost of the store's open-run-close discipline: saving a reading position and listing the history
// with 200 books, each call opening and closing the database file as the app does.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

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
        char pattern[] = "/tmp/folia-store-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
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

void BM_SaveReadingPosition(benchmark::State& state) {
    BenchHome home(200);
    data store;
    int n = 0;
    for (auto _ : state) {
        BenchHome::save(store, n % 200, n);
        ++n;
    }
}
BENCHMARK(BM_SaveReadingPosition)->Unit(benchmark::kMicrosecond);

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

BENCHMARK_MAIN();
