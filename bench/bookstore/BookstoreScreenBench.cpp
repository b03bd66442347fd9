// The home page and a category list of 40 rows from the reply's arrival to the drawn screen: the reply
// read, the screen's rows built, the window laid out and drawn at scale 2. A further page of a category
// list grown page by page to 10,000 rows is set beside its first page, and a search history of 10,000
// terms (opened by touching the field) beside one of 100, with the heap each open screen keeps
// ("heapMB") and its growth.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
#include "tests/service/ServiceTestEnv.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/Window.h"
#include "xml/XmlIndex.h"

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

// A server on loopback that takes every request and never answers: the bookstore screens ask for their
// lists themselves, and the benchmarks hand them the replies instead. A request that failed or was
// answered in the middle would empty a list or put an alert on the screen being measured. Each
// connection is read until the app closes it (a new request cancels the one before), then closed.
class SilentServer {
public:
    SilentServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 64) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~SilentServer() {
        stopping_ = true;
        if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        for (const pollfd& p : open_) ::close(p.fd);
        if (listener_ >= 0) ::close(listener_);
    }
    int port() const { return port_; }

private:
    void serve() {
        while (!stopping_) {
            std::vector<pollfd> watched{{listener_, POLLIN, 0}};
            watched.insert(watched.end(), open_.begin(), open_.end());
            if (::poll(watched.data(), watched.size(), 50) <= 0) continue;
            if (watched[0].revents & (POLLERR | POLLHUP | POLLNVAL)) break;
            if (watched[0].revents & POLLIN) {
                const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) open_.push_back({fd, POLLIN, 0});
            }
            for (size_t k = 1; k < watched.size(); ++k) {
                if (!(watched[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                char buffer[4096];
                if (::read(watched[k].fd, buffer, sizeof buffer) > 0) continue;
                ::close(watched[k].fd);
                std::erase_if(open_, [&](const pollfd& p) { return p.fd == watched[k].fd; });
            }
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::vector<pollfd> open_;  // used by the serving thread, then by the destructor after the join
    std::thread thread_;
};

// A screen of the bookstore on screen in the headless host, its requests going to the silent server.
template <class Screen>
struct OnScreen {
    folia::test::ServiceTestEnv env;
    SilentServer server;
    host::Headless headless;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<Screen> screen;
    gfx::Surface surface{320, 480, 2};

    OnScreen() {
        env.pointAt(server.port());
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

// Page `page` (from 1) of a category of 20,000 books, 40 rows as the app asks for them.
std::string sortPage(int page) {
    std::string out = "<root TotalCount=\"20000\" pageCount=\"500\">";
    for (int i = 0; i < 40; ++i)
        out += "<Book BookName=\"天火诀\" BookId=\"" + std::to_string((page - 1) * 40 + i) +
               "\" Groom=\"7\" size=\"36839\" imgurl=\"\" "
               "BookDescribe=\"程子曰：论语之书，成于有子曾子之门人，故其书独二子以子称。\"/>";
    return out + "</root>";
}

// A category list grown page by page, as a reader grows it by pulling up at its end for more: each page
// arrives as a reply of 40 rows in a buffer of the service's own (the network layer's cleaned copy,
// made untimed), is read and appended, and the list is drawn with its end on screen, where the reader
// pulled. The first page, the list emptied before it, is the anchor. A further page is measured when the
// list holds about 10,000 rows: the list is grown from empty to 9,960 rows (untimed), then each iteration
// adds a page, and after ten it is grown again, so that every page measured lands between 9,960 and
// 10,360 rows. Each reports the heap the list holds ("heapMB") beyond the screen before its first list.
class GrowingList {
public:
    explicit GrowingList(benchmark::State& state) : state_(state), before_(folia::bench::heapInUseMB()) {}

    // Empties the list as a new first page does (asking for it) and grows it to `rows` rows, untimed.
    void startOver(int rows) {
        page_.screen->reflash_View();
        fnd::RunLoop::main().runOnce(0);  // the request it makes goes out
        pages_ = 0;
        while (pages_ * 40 < rows) addPage(false);
    }
    // The next page: read, appended and drawn at the list's end, timed unless `timed` is false.
    void addPage(bool timed) {
        std::string arrived = sortPage(++pages_);
        if (timed) state_.ResumeTiming();
        page_.screen->service()->parseIndexedReply(xml::IndexedDocument::parse(std::move(arrived)));
        page_.screen->serviceFinished(SortService::kHandle);
        if (timed) {
            showEnd();
            page_.draw();
            // The loop's next pass, as the app's follows each frame: it hands the shown rows their
            // covers, which would otherwise pile up from one page to the next.
            fnd::RunLoop::main().runOnce(0);
            state_.PauseTiming();
        }
    }
    int rows() const { return pages_ * 40; }
    // Whether the list holds every row of the pages it was given, and nothing else came in between.
    bool whole() { return page_.screen->mytableview()->numberOfRowsInSection(0) == pages_ * 40; }
    void report() { state_.counters["heapMB"] = folia::bench::heapInUseMB() - before_; }

private:
    // The list scrolled to its end, where the reader's pull for more left it.
    void showEnd() {
        ui::TableView& table = *page_.screen->mytableview();
        table.layoutIfNeeded();
        const double end = table.contentSize().height - table.bounds().height();
        table.setContentOffset({0, end > 0 ? end : 0});
    }

    benchmark::State& state_;
    OnScreen<SortViewController> page_;
    const double before_;
    int pages_ = 0;
};

void BM_CategoryListFirstPage(benchmark::State& state) {
    GrowingList list(state);
    for (auto _ : state) {
        state.PauseTiming();
        list.startOver(0);
        list.addPage(true);
        if (!list.whole()) state.SkipWithError("the list lost rows");
        state.ResumeTiming();
    }
    list.report();
}
BENCHMARK(BM_CategoryListFirstPage)->Unit(benchmark::kMillisecond);

void BM_CategoryListPageAt10000Rows(benchmark::State& state) {
    GrowingList list(state);
    for (auto _ : state) {
        state.PauseTiming();
        if (list.rows() < 9960 || list.rows() >= 10360) list.startOver(9960);
        list.addPage(true);
        if (!list.whole()) state.SkipWithError("the list lost rows");
        state.ResumeTiming();
    }
    list.report();
}
BENCHMARK(BM_CategoryListPageAt10000Rows)->Unit(benchmark::kMillisecond);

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
    {"BM_CategoryListPageAt10000Rows", "BM_CategoryListFirstPage", false, "1.5 or less"},
    {"BM_CategoryListPageAt10000Rows", "BM_CategoryListFirstPage", false, "less than 10 MB", "heapMB"},
    {"BM_SearchHistoryOf10000Terms", "BM_SearchHistoryOf100Terms", false, "1.5 or less"},
    {"BM_SearchHistoryOf10000Terms", "BM_SearchHistoryOf100Terms", false, "less than 10 MB", "heapMB"},
})
