// A frame of the cover page's catalogue tab while its list scrolls, for a book of 100,000 chapters
// (3,334 pages in the page bar) beside a book of 12 (no page bar): the list moved, the window laid
// out and drawn at scale 2.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/Ratios.h"
#include "book/DetailService.h"
#include "book/DetailViewController.h"
#include "book/DirectoryService.h"
#include "foundation/Defaults.h"
#include "foundation/Log.h"
#include "gfx/Surface.h"
#include "host/Headless.h"
#include "tests/support/TempHome.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/Window.h"

namespace {

// Builds a book's detail page in a headless window, hands it canned replies for the details and
// the catalogue, and times a small scroll step together with the redraw. Each registered case
// passes only its chapter count, which ends up in the catalogue reply. The details are delivered
// before the catalogue is opened, and the list is taken once its chapters are in, so the timed
// loop holds nothing but scrolling and drawing.
std::string cataloguePage(int total) {
    std::string out = "<root GatherId=\"\" TotalCount=\"" + std::to_string(total) + "\">";
    // One page of rows at most: a total of 12 gives 12 rows, while 100,000 gives 30 rows under a
    // TotalCount of 100000.
    for (int i = 1; i <= std::min(total, 30); ++i)
        out += "<Book ChapterId=\"c" + std::to_string(i) + "\" BookChapter=\"第" + std::to_string(i) +
               "章 风起云涌\"/>";
    return out + "</root>";
}

void scrollCatalogue(benchmark::State& state, int chapters) {
    folia::test::TempHome home;
    fnd::Log::setMinimumLevel(fnd::LogLevel::Error);
    host::Headless headless;
    fnd::Defaults::resetStandard();
    fnd::Defaults::standard().setString("ML_mark", "2000");  // the guide was seen
    auto window = ui::make<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    auto page = ui::make<DetailViewController>();
    page->setBookId("42");
    auto nav = ui::make<ui::NavigationController>(page);
    nav->view()->setFrame({0, 20, 320, 460});
    window->addSubview(nav->view());
    headless.driver().advance(0.1);
    page->service()->parseXML(
        "<Book><BookName>山海</BookName><Author>木子</Author><AuthorId>a7</AuthorId><BookId>42</BookId>"
        "<BookType>连载</BookType><ChapteridFirst>c1</ChapteridFirst><Groom>7</Groom><NickName>玄幻</"
        "NickName>"
        "<UpdateTime>2025-12-18 11:01:00</UpdateTime><LastedChapters><Chapter chaptertitle=\"最新一章\" "
        "chapterid=\"c95\" chapterindex=\"95\"/></LastedChapters></Book>");
    // The handle tells the page which of its two services has finished; the catalogue's follows
    // below.
    page->serviceFinished(DetailService::kHandle);
    page->goCatalog();
    page->directoryService()->parseXML(cataloguePage(chapters));
    page->serviceFinished(DirectoryService::kHandle);
    gfx::Surface surface(320, 480, 2);
    // Drawn once untimed, so that the cost of the first layout stays out of the frames measured.
    window->renderScreen(surface.canvas());
    // Without the bar the large case would measure much the same screen as the small one.
    if (chapters > 30 && !page->chapterScroview()) state.SkipWithError("no page bar");
    auto list = page->myTabView();
    int frame = 0;
    for (auto _ : state) {
        // Offsets run 0, 2, 4 up to 78, then return to 0, so any number of iterations stays near
        // the list's top.
        list->setContentOffset({0, 2.0 * (frame++ % 40)});
        window->renderScreen(surface.canvas());
    }
}

void BM_CatalogueFrameWhileScrollingOf12Chapters(benchmark::State& state) {
    scrollCatalogue(state, 12);
}
BENCHMARK(BM_CatalogueFrameWhileScrollingOf12Chapters)->Unit(benchmark::kMillisecond);

void BM_CatalogueFrameWhileScrollingOf100000Chapters(benchmark::State& state) {
    scrollCatalogue(state, 100000);
}
BENCHMARK(BM_CatalogueFrameWhileScrollingOf100000Chapters)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIOS_MAIN({
    {"BM_CatalogueFrameWhileScrollingOf100000Chapters", "BM_CatalogueFrameWhileScrollingOf12Chapters", false,
     "2 or less"},
})
