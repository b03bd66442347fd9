// The shelf's reading history opened and drawn (at scale 2) with 10,000 books beside the same with 100,
// each open after a book of the history was read again: the outline of the book groups read, the rows
// of the groups on screen read and made, the window laid out and drawn. Each reports the heap the open
// shelf keeps ("heapMB"), whose growth from 100 books is printed too. A third figure opens the 10,000
// books after a change the store did not make, when the outline is read from every row.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/AppDelegate.h"
#include "bench/Memory.h"
#include "bench/Ratios.h"
#include "foundation/Defaults.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "gfx/Surface.h"
#include "host/Headless.h"
#include "store/data.h"
#include "tests/shelf/ShelfOnScreen.h"
#include "ui/Application.h"

namespace {

class HistoryHome {
public:
    explicit HistoryHome(int books) {
        std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/folia-shelf-bench-XXXXXX"
                                                                        : "/tmp/folia-shelf-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return;
        home_ = pattern;
        fnd::Paths::setHome(home_);
        fnd::Defaults::resetStandard();
        fnd::Log::setMinimumLevel(fnd::LogLevel::Warning);
        fnd::Defaults::standard().setString("markLeader", "1");  // the guide was seen
        data store;
        store.initDataBase_fromFunc("AppDelegate");
        for (int i = 0; i < books; ++i) {
            const std::string id = std::to_string(100000 + i);
            store
                .saveOnlineBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndUseridAndImgurlAndProgressAndParam1AndParam2FromFunc(
                    id, "书名" + id, "2" + id, "第一百二十章 风起云涌", "作者", "", "", "12%", i, 0,
                    "TurnPageViewController");
        }
    }
    ~HistoryHome() {
        fnd::Defaults::resetStandard();
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }

private:
    std::filesystem::path home_;
};

// What comes before each open of the shelf: a book of the history read again, which saves its place
// and moves it to the head of the history, as a reader's way back to the shelf does; or, for the
// reference figure, a change the store did not make itself (another process, an older copy of the
// app), after which the whole history is read again.
enum class BeforeOpen { BookRead, OutsideChange };

void beforeOpen(BeforeOpen what, int books, int round) {
    const std::string id = std::to_string(100000 + (round * 7919) % books);
    if (what == BeforeOpen::BookRead) {
        data store;
        store
            .saveOnlineBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndUseridAndImgurlAndProgressAndParam1AndParam2FromFunc(
                id, "书名" + id, "2" + id, "第一百二十一章 风起云涌", "作者", "", "", "13%", 0, 0,
                "TurnPageViewController");
        return;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(data().dataFilePath().c_str(), &db) == SQLITE_OK)
        sqlite3_exec(db, ("UPDATE bookmark_1 SET bookid = bookid WHERE bookid = '" + id + "'").c_str(),
                     nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void openHistory(benchmark::State& state, int books, BeforeOpen what = BeforeOpen::BookRead) {
    HistoryHome home(books);
    host::Headless headless;
    auto app = std::make_shared<AppDelegate>();
    ui::Application::shared().setDelegate(app);
    gfx::Surface surface(320, 480, 2);
    // The heap the open shelf holds beyond what the process held before it.
    const double before = folia::bench::heapInUseMB();
    double kept = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        beforeOpen(what, books, round++);
        state.ResumeTiming();
        auto [window, shelf, nav, shell] = folia::test::showShelf(*app);
        window->layoutWindowIfNeeded();
        window->renderScreen(surface.canvas());
        // The heap is read with the clock stopped: the probe walks the allocator's lists.
        state.PauseTiming();
        kept = folia::bench::heapInUseMB() - before;
        window.reset();
        shelf.reset();
        nav.reset();
        shell.reset();
        headless.driver().advance(0.1);
        state.ResumeTiming();
    }
    state.counters["heapMB"] = kept;
    ui::Application::shared().reset();
}

void BM_ShelfHistoryOf100Books(benchmark::State& state) {
    openHistory(state, 100);
}
BENCHMARK(BM_ShelfHistoryOf100Books)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_ShelfHistoryOf10000Books(benchmark::State& state) {
    openHistory(state, 10000);
}
BENCHMARK(BM_ShelfHistoryOf10000Books)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_ShelfHistoryOf10000BooksAfterAnOutsideChange(benchmark::State& state) {
    openHistory(state, 10000, BeforeOpen::OutsideChange);
}
BENCHMARK(BM_ShelfHistoryOf10000BooksAfterAnOutsideChange)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

}  // namespace

BENCH_RATIOS_MAIN({
    {"BM_ShelfHistoryOf10000Books", "BM_ShelfHistoryOf100Books", false, "1.5 or less"},
    {"BM_ShelfHistoryOf10000Books", "BM_ShelfHistoryOf100Books", false, "less than 10 MB", "heapMB"},
    {"BM_ShelfHistoryOf10000BooksAfterAnOutsideChange", "BM_ShelfHistoryOf100Books", false,
     "for reference: the first open in a process, or after a change the store did not make"},
})
