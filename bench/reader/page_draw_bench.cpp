// A whole frame of the reading screen as the window host draws it: the app launched headless against
// the sample server (in this process), a chapter opened from the shelf's reading history inside the
// tab shell, and the app's own window drawn at scale 2 (the tree under the shell, the faded splash
// beneath it, the status bar). Beside it, its anchor: the same lines of the same page drawn straight
// with Pango and Cairo, one layout a line, on a filled background of the same size and scale. And a
// page turned there, from the drag to the next frame.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <vector>

#include "SampleServer.h"
#include "app/AppDelegate.h"
#include "bench/Ratios.h"
#include "codec/Utf8.h"
#include "foundation/Defaults.h"
#include "foundation/Log.h"
#include "foundation/ScopedLogSink.h"
#include "gfx/PangoFonts.h"
#include "gfx/Surface.h"
#include "host/Headless.h"
#include "reader/TurnLabel.h"
#include "reader/TurnPageViewController.h"
#include "service/HostList.h"
#include "service/OperatorConfig.h"
#include "store/data.h"
#include "tests/support/TempHome.h"
#include "ui/Application.h"
#include "ui/Window.h"

namespace {

constexpr const char* kBook = "10001";

// The page's text label: the deepest one shown on the screen with lines to draw.
std::shared_ptr<TurnLabel> shownPageLabel(const std::shared_ptr<ui::View>& view, const ui::Window& window) {
    if (!view || view->isHidden()) return nullptr;
    for (const auto& sub : view->subviews())
        if (auto found = shownPageLabel(sub, window)) return found;
    auto label = std::dynamic_pointer_cast<TurnLabel>(view);
    if (!label || label->firstIndex() < 0 || !label->lineRanges()) return nullptr;
    const gfx::Point origin = label->convertPointToView({0, 0}, &window);
    return origin.x == 0 ? label : nullptr;
}

// The app launched to the reading screen on the second chapter of the sample server's first book.
class ReadingScreen {
public:
    ReadingScreen() {
        server_.log().setSink([](const std::string&) {});
        const int port = server_.start(0);
        fnd::Defaults::resetStandard();
        std::string error;
        if (auto config = OperatorConfig::fromPlistText(server_.op().configPlist(port), &error)) {
            OperatorConfig::use(*config);
            HostList::saveDefault();
        }
        // A returning reader who has seen the guide and the tips.
        auto& defaults = fnd::Defaults::standard();
        defaults.setString("six_lead", "NO");
        defaults.setString("isaddtip", "yes");
        defaults.setString("markLeader", "1");
        defaults.setString("bagLeader", "1");
        const sample::Book& book = *server_.library().book(kBook);
        const std::string chapter = server_.library().chapterTitle(book, 2);
        data().initDataBase_fromFunc("PageDrawBench");
        data()
            .saveOnlineBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndUseridAndImgurlAndProgressAndParam1AndParam2FromFunc(
                kBook, book.name, std::string(kBook) + "0002", chapter, book.author, "", "", "10%", 0, 0,
                "PageDrawBench");

        auto& app = ui::Application::shared();
        app.setDelegate(std::make_shared<AppDelegate>());
        app.launch();
        auto& driver = headless_.driver();
        driver.advance(4);
        driver.tap(gfx::Point{200, 455});  // the shelf's tab
        driver.advance(1);
        driver.tapText("阅读历史");
        driver.advance(1);
        driver.tapText(chapter);
        for (int step = 0; step < 100 && !label_; ++step) {
            driver.advance(0.1);
            if (auto window = ui::Window::keyWindow()) label_ = shownPageLabel(window, *window);
        }
        driver.advance(1);
    }
    ~ReadingScreen() {
        ui::Application::shared().terminate();
        ui::Application::shared().reset();
        server_.stop();
    }
    ReadingScreen(const ReadingScreen&) = delete;
    ReadingScreen& operator=(const ReadingScreen&) = delete;

    const std::shared_ptr<TurnLabel>& label() const { return label_; }
    host::Driver& driver() { return headless_.driver(); }
    // The page's lines, as its label draws them.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        if (!label_) return out;
        const auto& ranges = *label_->lineRanges();
        const std::u16string& text = *label_->content();
        for (int k = label_->firstIndex(); k <= label_->lastIndex() && size_t(k) < ranges.size(); ++k) {
            const auto& line = ranges[size_t(k)];
            if (line.startIndex() < 0 || line.lineLength() < 1 ||
                size_t(line.startIndex() + line.lineLength()) > text.size())
                continue;
            out.push_back(codec::utf8(
                std::u16string_view(text).substr(size_t(line.startIndex()), size_t(line.lineLength()))));
        }
        return out;
    }

private:
    fnd::ScopedLogSink quiet_{[](fnd::LogLevel, std::string_view) {}};
    folia::test::TempHome home_;
    sample::SampleServer server_;
    host::Headless headless_;
    std::shared_ptr<TurnLabel> label_;
};

void BM_DrawReadingScreenFrame(benchmark::State& state) {
    ReadingScreen screen;
    auto window = ui::Window::keyWindow();
    if (!screen.label() || !window) {
        state.SkipWithError("the reading screen did not open on a page");
        return;
    }
    gfx::Surface surface(320, 480, 2);
    int groups = 0;
    for (auto _ : state) {
        const int before = surface.canvas().transparencyLayersBegun();
        surface.clear(gfx::Color::blackColor());
        window->renderScreen(surface.canvas());
        cairo_surface_flush(surface.cairoSurface());
        benchmark::DoNotOptimize(surface.pixelAt(160, 240));
        groups = surface.canvas().transparencyLayersBegun() - before;
    }
    state.counters["lines"] = double(screen.lines().size());
    state.counters["groups"] = groups;
}
BENCHMARK(BM_DrawReadingScreenFrame)->Unit(benchmark::kMillisecond);

// A page turned as the reader turns it, and the frame after it: a drag across the page on the manual
// clock (the turn's animation runs through the driver's steps), the next page built and drawn, then
// back again, so that each turn shows another page. The position the screen keeps changes with every
// turn; its writes fall between the turns, one for each second of the clock.
void BM_TurnReadingScreenPage(benchmark::State& state) {
    ReadingScreen screen;
    auto window = ui::Window::keyWindow();
    if (!screen.label() || !window) {
        state.SkipWithError("the reading screen did not open on a page");
        return;
    }
    auto& driver = screen.driver();
    gfx::Surface surface(320, 480, 2);
    bool forward = true;
    for (auto _ : state) {
        if (forward)
            driver.drag(gfx::Point{300, 240}, gfx::Point{20, 240}, 0.3);
        else
            driver.drag(gfx::Point{20, 240}, gfx::Point{300, 240}, 0.3);
        driver.advance(0.05);
        forward = !forward;
        surface.clear(gfx::Color::blackColor());
        window->renderScreen(surface.canvas());
        cairo_surface_flush(surface.cairoSurface());
        benchmark::DoNotOptimize(surface.pixelAt(160, 240));
    }
}
BENCHMARK(BM_TurnReadingScreenPage)->Unit(benchmark::kMillisecond);

// Anchor: the same page's lines drawn straight, one Pango layout a line, in the label's font and
// places, on a filled background.
void BM_AnchorDrawLinesStraight(benchmark::State& state) {
    std::vector<std::string> lines;
    gfx::Font font = gfx::Font::systemFont(18);
    double lineHeight = 28, top = 0;
    {
        ReadingScreen screen;
        if (!screen.label()) {
            state.SkipWithError("the reading screen did not open on a page");
            return;
        }
        lines = screen.lines();
        font = screen.label()->font();
        lineHeight = screen.label()->lineHeight();
        top = screen.label()->convertPointToView({0, 0}, nullptr).y;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    gfx::pangofonts::configure(pango_layout_get_context(layout));
    PangoAttrList* attrs = gfx::pangofonts::layoutAttributes();
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    auto desc = gfx::pangofonts::describe(font);
    pango_layout_set_font_description(layout, desc.get());
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 241 / 255.0, 233 / 255.0, 210 / 255.0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 31 / 255.0, 30 / 255.0, 30 / 255.0);
        for (size_t k = 0; k < lines.size(); ++k) {
            cairo_move_to(cr, TurnLabel::kLineLeft, top + double(k) * lineHeight);
            pango_layout_set_text(layout, lines[k].data(), int(lines[k].size()));
            pango_cairo_show_layout(cr, layout);
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    state.counters["lines"] = double(lines.size());
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_AnchorDrawLinesStraight)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIOS_MAIN({
    {"BM_DrawReadingScreenFrame", "BM_AnchorDrawLinesStraight", true, "3 or less"},
})
