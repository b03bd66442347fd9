// The shelf's reading history opened and drawn (at scale 2) with 10,000 books beside the same with 100:
// the outline of the book groups read or found kept, the rows of the groups on screen read and made,
// the window laid out and drawn. The headline is the first open after a start: the shelf's tab tapped
// in a tab shell built as the app builds it at start, with nothing the store kept before then still
// current. Beside it, the shelf opened again after a book of the history was read, with the heap the
// open shelf keeps ("heapMB") and its growth from 100 books; and, for reference, the open after a change
// the store did not make, when the outline is read from every row as the shelf opens.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/AppDelegate.h"
#include "bench/Memory.h"
#include "bench/Ratios.h"
#include "bench/ScratchFolder.h"
#include "foundation/Defaults.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "frame/BCTabBar.h"
#include "frame/BCTabBarController.h"
#include "gfx/Surface.h"
#include "host/Headless.h"
#include "shelf/MarkViewController.h"
#include "store/data.h"
#include "tests/shelf/ShelfOnScreen.h"
#include "ui/Application.h"

namespace {

// A folder for one repetition's home, in memory when the machine has a memory file system (the
// shelf's open is timed, not the disk), removed with everything in it when the object goes.
class TempFolder : public folia::bench::ScratchFolder {
public:
    TempFolder()
        : ScratchFolder("folia-shelf-bench",
                        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") {}
};

// The database of a history of that many books, each with one reading position, as a reader's saves
// made it. It is made once per process for each size: making 10,000 saves takes seconds, and every
// repetition copies it into a home of its own, so that repetitions are short and those of one size
// fall among those of the other, under the same load of the machine.
const std::filesystem::path& historyDatabase(int books) {
    static std::map<int, std::pair<std::unique_ptr<TempFolder>, std::filesystem::path>> made;
    auto& [folder, file] = made[books];
    if (folder) return file;
    folder = std::make_unique<TempFolder>();
    fnd::Log::setMinimumLevel(fnd::LogLevel::Warning);
    fnd::Paths::setHome(folder->path());
    fnd::Defaults::resetStandard();
    {
        data store;
        store.initDataBase_fromFunc("AppDelegate");
        for (int i = 0; i < books; ++i) {
            const std::string id = std::to_string(100000 + i);
            store
                .saveOnlineBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndUseridAndImgurlAndProgressAndParam1AndParam2FromFunc(
                    id, "书名" + id, "2" + id, "第一百二十章 风起云涌", "作者", "", "", "12%", i, 0,
                    "TurnPageViewController");
        }
        file = store.dataFilePath();
    }
    fnd::Defaults::resetStandard();
    return file;
}

// A home of its own for one repetition, holding a copy of the history's database.
class HistoryHome {
public:
    explicit HistoryHome(int books) {
        const std::filesystem::path source = historyDatabase(books);
        if (home_.path().empty()) return;
        fnd::Paths::setHome(home_.path());
        fnd::Defaults::resetStandard();
        fnd::Log::setMinimumLevel(fnd::LogLevel::Warning);
        fnd::Defaults::standard().setString("markLeader", "1");  // the guide was seen
        data store;
        fnd::Paths::makeFolders(fnd::Paths::documents());
        std::error_code ec;
        std::filesystem::copy_file(source, store.dataFilePath(), ec);
        // The copy is a file of its own, as one made in this home would be: nothing the store kept of
        // another copy can pass for it.
        sqlite3* db = nullptr;
        if (sqlite3_open(store.dataFilePath().c_str(), &db) == SQLITE_OK)
            sqlite3_exec(db, "UPDATE bookmark_1_changes SET stamp = lower(hex(randomblob(8)))", nullptr,
                         nullptr, nullptr);
        sqlite3_close(db);
        store.initDataBase_fromFunc("AppDelegate");
    }
    ~HistoryHome() { fnd::Defaults::resetStandard(); }

private:
    TempFolder home_;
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

// How the shelf comes on screen. After a book was read or a change the store did not make, the shelf is
// made and shown at once, as a shelf opened again during a run is. The first open after a start: the
// tab shell is built as the app builds it when its main screen comes, with the home tab selected and
// drawn, and the run loop turns for a second as it does before a reader can tap another tab (untimed);
// then the shelf's tab is chosen as a tap on it chooses it, and the window laid out and drawn. Each start
// follows a change the store did not make, so that nothing it kept from the last iteration is current, as in
// a new process.
enum class Open { Again, FirstAfterStart };

// What the clock measures, in a function of its own so that an instruction count of it alone, which the
// machine's load does not move, can be taken beside the times:
//   valgrind --tool=callgrind --toggle-collect='*openTimed*' shelf_bench --benchmark_filter=...
[[gnu::noinline]] void openTimed(Open how, AppDelegate& app, gfx::Surface& surface,
                                 std::shared_ptr<ui::Window>& window,
                                 std::shared_ptr<MarkViewController>& shelf,
                                 std::shared_ptr<ui::NavigationController>& nav,
                                 std::shared_ptr<BCTabBarController>& shell) {
    // The tab bar's answer to a tap on the shelf's tab, without the driver's frames around it.
    if (how == Open::FirstAfterStart)
        shell->tabBarDidSelectTabAtIndex(*shell->tabBar(), 2);
    else
        std::tie(window, shelf, nav, shell) = folia::test::showShelf(app);
    window->layoutWindowIfNeeded();
    window->renderScreen(surface.canvas());
}

void openHistory(benchmark::State& state, int books, BeforeOpen what, Open how) {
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
        std::shared_ptr<ui::Window> window;
        std::shared_ptr<MarkViewController> shelf;
        std::shared_ptr<ui::NavigationController> nav;
        std::shared_ptr<BCTabBarController> shell;
        if (how == Open::FirstAfterStart) {
            std::tie(window, shelf, nav, shell) = folia::test::showShelf(*app, 0);
            window->layoutWindowIfNeeded();
            window->renderScreen(surface.canvas());
            headless.driver().advance(1.0);
        }
        state.ResumeTiming();
        openTimed(how, *app, surface, window, shelf, nav, shell);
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

void BM_ShelfHistoryOf100BooksFirstOpenAfterStart(benchmark::State& state) {
    openHistory(state, 100, BeforeOpen::OutsideChange, Open::FirstAfterStart);
}
BENCHMARK(BM_ShelfHistoryOf100BooksFirstOpenAfterStart)->Unit(benchmark::kMillisecond);

void BM_ShelfHistoryOf10000BooksFirstOpenAfterStart(benchmark::State& state) {
    openHistory(state, 10000, BeforeOpen::OutsideChange, Open::FirstAfterStart);
}
BENCHMARK(BM_ShelfHistoryOf10000BooksFirstOpenAfterStart)->Unit(benchmark::kMillisecond);

void BM_ShelfHistoryOf100Books(benchmark::State& state) {
    openHistory(state, 100, BeforeOpen::BookRead, Open::Again);
}
BENCHMARK(BM_ShelfHistoryOf100Books)->Unit(benchmark::kMillisecond);

void BM_ShelfHistoryOf10000Books(benchmark::State& state) {
    openHistory(state, 10000, BeforeOpen::BookRead, Open::Again);
}
BENCHMARK(BM_ShelfHistoryOf10000Books)->Unit(benchmark::kMillisecond);

void BM_ShelfHistoryOf10000BooksAfterAnOutsideChange(benchmark::State& state) {
    openHistory(state, 10000, BeforeOpen::OutsideChange, Open::Again);
}
BENCHMARK(BM_ShelfHistoryOf10000BooksAfterAnOutsideChange)->Unit(benchmark::kMillisecond);

}  // namespace

// Unless the command line sets them, fifteen repetitions of a tenth of a second each (timed) for every
// benchmark, shuffled among the others' ones. On a shared machine one processor can run this program
// half again as fast as another for as long as it stays there, so a few long repetitions put the two
// sides of a ratio on different processors by chance; many short ones put both on the same mix.
int main(int argc, char** argv) {
    static char repetitions[] = "--benchmark_repetitions=15";
    static char minTime[] = "--benchmark_min_time=0.1";
    std::vector<char*> args(argv, argv + argc);
    if (!folia::bench::flagGiven(args, "--benchmark_repetitions")) args.push_back(repetitions);
    if (!folia::bench::flagGiven(args, "--benchmark_min_time")) args.push_back(minTime);
    return folia::bench::runWithRatios(
        static_cast<int>(args.size()), args.data(),
        {
            {"BM_ShelfHistoryOf10000BooksFirstOpenAfterStart", "BM_ShelfHistoryOf100BooksFirstOpenAfterStart",
             false, "1.5 or less"},
            {"BM_ShelfHistoryOf10000Books", "BM_ShelfHistoryOf100Books", false, "1.5 or less"},
            {"BM_ShelfHistoryOf10000Books", "BM_ShelfHistoryOf100Books", false, "less than 10 MB", "heapMB"},
            {"BM_ShelfHistoryOf10000BooksAfterAnOutsideChange", "BM_ShelfHistoryOf100Books", false,
             "for reference: the open after a change the store did not make, when every row is read"},
        });
}
