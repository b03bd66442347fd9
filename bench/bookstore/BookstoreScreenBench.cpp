// The home page and a category list of 40 rows from the reply's arrival to the drawn screen: the reply
// read, the screen's rows built, the window laid out and drawn at scale 2. A category list of 10,000
// rows and a search history of 10,000 terms (opened by touching the field) are set beside the same
// with 100, with the heap each open screen keeps ("heapMB") and its growth.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <utility>

#include "bench/Memory.h"
#include "bench/Ratios.h"
#include "bookstore/HomeViewController.h"
#include "bookstore/SearchViewController.h"
#include "bookstore/SortViewController.h"
#include "foundation/Defaults.h"
#include "foundation/RunLoop.h"
#include "gfx/Surface.h"
#include "host/Headless.h"
#include "store/data.h"
#include "tests/support/TempHome.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace {

std::string homeReply() {
    std::string out = "<root><Books type=\"2\" typeName=\"焦点推荐\">";
    for (int i = 0; i < 5; ++i)
        out += "<Book bid=\"" + std::to_string(i) +
               "\" title=\"北境烽烟\" artist=\"寒江雪\" imgurl=\"\" "
               "description=\"芄蘭之支，童子佩觿，雖則佩觿，能不我知。\"/>";
    out += "</Books>";
    for (const char* name : {"最新更新", "热门全本", "新书抢鲜", "大家在读"}) {
        out += std::string("<Books type=\"0\" typeName=\"") + name + "\">";
        for (int i = 0; i < 6; ++i)
            out += "<Book bid=\"" + std::to_string(100 + i) +
                   "\" title=\"云域行\" artist=\"南山客\" imgurl=\"\" "
                   "description=\"一道残阳铺水中，半江瑟瑟半江红。\" groom=\"7\" number=\"123456\" "
                   "tag=\"悬疑_冒险\" booktype=\"玄幻\"/>";
        out += "</Books>";
    }
    out += "<Books type=\"1\" typeName=\"精选书单\">";
    for (int i = 0; i < 4; ++i)
        out += "<Bookitem bid=\"L" + std::to_string(i) +
               "\" title=\"书单\" description=\"好书一起读\" number=\"12\"/>";
    return out + "</Books></root>";
}

std::string sortReply(int rows = 40) {
    std::string out = "<root TotalCount=\"300\" pageCount=\"8\">";
    for (int i = 0; i < rows; ++i)
        out += "<Book BookName=\"天火诀\" BookId=\"" + std::to_string(i) +
               "\" Groom=\"7\" size=\"36839\" imgurl=\"\" "
               "BookDescribe=\"程子曰：论语之书，成于有子曾子之门人，故其书独二子以子称。\"/>";
    return out + "</root>";
}

template <class Screen>
struct OnScreen {
    folia::test::TempHome home;
    host::Headless headless;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<Screen> screen;
    gfx::Surface surface{320, 480, 2};

    OnScreen() {
        fnd::Defaults::resetStandard();
        window = ui::make<ui::Window>(ui::Screen::main().bounds());
        window->makeKeyAndVisible();
        screen = ui::make<Screen>();
        auto nav = ui::make<ui::NavigationController>(screen);
        nav->view()->setFrame({0, 20, 320, 460});
        window->addSubview(nav->view());
        headless.driver().advance(0.1);
    }
    void draw() {
        window->layoutWindowIfNeeded();
        window->renderScreen(surface.canvas());
    }
};

void BM_HomePageFromReplyToScreen(benchmark::State& state) {
    OnScreen<HomeViewController> page;
    const std::string reply = homeReply();
    for (auto _ : state) {
        page.screen->service()->parseXML(reply);
        page.screen->serviceFinished(HomeService::kHandle);
        page.draw();
    }
}
BENCHMARK(BM_HomePageFromReplyToScreen)->Unit(benchmark::kMillisecond);

void BM_CategoryListOf40FromReplyToScreen(benchmark::State& state) {
    OnScreen<SortViewController> page;
    const std::string reply = sortReply();
    for (auto _ : state) {
        page.screen->reflash_View();  // empties the list, as a new first page does
        page.screen->service()->parseXML(reply);
        page.screen->serviceFinished(SortService::kHandle);
        page.draw();
    }
}
BENCHMARK(BM_CategoryListOf40FromReplyToScreen)->Unit(benchmark::kMillisecond);

void categoryList(benchmark::State& state, int rows) {
    OnScreen<SortViewController> page;
    const std::string reply = sortReply(rows);
    // The heap the open list holds beyond what the screen held before its first list, measured once
    // the loop is over: the probe walks the allocator's lists and is not part of opening the list.
    const double before = folia::bench::heapInUseMB();
    for (auto _ : state) {
        // A reply arrives as a buffer of the service's own (the network layer's cleaned copy), handed
        // over to the list; making that buffer is the network layer's work, not timed here.
        state.PauseTiming();
        std::string arrived = reply;
        state.ResumeTiming();
        page.screen->reflash_View();
        page.screen->service()->parseOwnedXML(std::move(arrived));
        page.screen->serviceFinished(SortService::kHandle);
        page.draw();
        // The loop's next pass, as the app's follows each frame: it hands the shown rows their
        // covers, which would otherwise pile up from one round to the next.
        fnd::RunLoop::main().runOnce(0);
    }
    state.counters["heapMB"] = folia::bench::heapInUseMB() - before;
}

void BM_CategoryListOf100FromReplyToScreen(benchmark::State& state) {
    categoryList(state, 100);
}
BENCHMARK(BM_CategoryListOf100FromReplyToScreen)->Unit(benchmark::kMillisecond);

void BM_CategoryListOf10000FromReplyToScreen(benchmark::State& state) {
    categoryList(state, 10000);
}
BENCHMARK(BM_CategoryListOf10000FromReplyToScreen)->Unit(benchmark::kMillisecond);

// The store's history of `terms` terms, oldest first, written in one transaction: as many terms searched
// one after another leave it, without a write to the disk for each.
void storeSearchHistory(int terms) {
    data store;
    store.initDataBase_fromFunc("AppDelegate");
    sqlite3* db = nullptr;
    if (sqlite3_open(store.dataFilePath().c_str(), &db) == SQLITE_OK) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO searchList (title) VALUES (?)", -1, &insert, nullptr);
        for (int i = 0; i < terms; ++i) {
            const std::string term = "搜索词" + std::to_string(i);
            sqlite3_bind_text(insert, 1, term.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

void searchHistory(benchmark::State& state, int terms) {
    OnScreen<SearchViewController> page;
    storeSearchHistory(terms);
    if (data().countOfSearchlist() != terms) state.SkipWithError("the history was not stored");
    // The heap the open history holds beyond what the screen held before it opened, measured once the
    // loop is over.
    const double before = folia::bench::heapInUseMB();
    for (auto _ : state) {
        page.screen->searchEditor()->textFieldDidBeginEditing(*page.screen->textField());
        page.draw();
    }
    state.counters["heapMB"] = folia::bench::heapInUseMB() - before;
}

void BM_SearchHistoryOf100Terms(benchmark::State& state) {
    searchHistory(state, 100);
}
BENCHMARK(BM_SearchHistoryOf100Terms)->Unit(benchmark::kMillisecond);

void BM_SearchHistoryOf10000Terms(benchmark::State& state) {
    searchHistory(state, 10000);
}
BENCHMARK(BM_SearchHistoryOf10000Terms)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIOS_MAIN({
    {"BM_CategoryListOf10000FromReplyToScreen", "BM_CategoryListOf100FromReplyToScreen", false,
     "1.5 or less"},
    {"BM_CategoryListOf10000FromReplyToScreen", "BM_CategoryListOf100FromReplyToScreen", false,
     "less than 10 MB", "heapMB"},
    {"BM_SearchHistoryOf10000Terms", "BM_SearchHistoryOf100Terms", false, "1.5 or less"},
    {"BM_SearchHistoryOf10000Terms", "BM_SearchHistoryOf100Terms", false, "less than 10 MB", "heapMB"},
})
