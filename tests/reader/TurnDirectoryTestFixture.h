#pragma once
// The table of contents pushed over a stand-in reading screen, on the headless host, against a fixture
// server answering "bc_chapter.php" for three books:
//   77  no volumes, 85 chapters "c1".."c85" titled "第N章";
//   88  three volumes "第N卷"; volume V holds 45 chapters "vVcN" titled "卷V第N章";
//   99  no volumes, 40 chapters.
// Any other book gets a reply without PageIndex. The server echoes the asked page.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/BaseViewControllerViewController.h"
#include "host/Headless.h"
#include "reader/TurnDirectoryReader.h"
#include "reader/TurnDirectoryViewController.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/support/FixtureServer.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace folia::test {

class ReaderStandIn : public ui::ViewController, public TurnDirectoryReader {
public:
    void reLoadByIdOrName(const std::string& idOrName) override { calls.push_back("reLoad " + idOrName); }
    void refresh() override { calls.push_back("refresh"); }
    void reLoadOnlineOfBookidAndChapteridAndWordindex(const std::string& bookid, const std::string& chapterid,
                                                      int wordindex) override {
        calls.push_back("online " + bookid + " " + chapterid + " " + std::to_string(wordindex));
    }
    void reLoadLocalOfBookidAndBagidAndChapterfileAndWordindex(const std::string& bookid,
                                                               const std::string& bagid,
                                                               const std::string& chapterfile,
                                                               int wordindex) override {
        calls.push_back("local " + bookid + " " + bagid + " " + chapterfile + " " +
                        std::to_string(wordindex));
    }
    void setAuthorLocal(const std::string& author) override { calls.push_back("author " + author); }

    std::vector<std::string> calls;
};

inline std::string catalogueReply(const FixtureRequest& request) {
    std::string bookId, vid, page = "1";
    for (const auto& [k, v] : request.queryFields) {
        if (k == "bookId") bookId = v;
        if (k == "vid") vid = v;
        if (k == "pageIndex") page = v;
    }
    std::string gather, vidAttr = "0", rows;
    int total = 0;
    auto addRows = [&](int count, auto id, auto title) {
        total = count;
        const int p = std::atoi(page.c_str());
        for (int n = (p - 1) * 40 + 1; p > 0 && n <= std::min(count, p * 40); ++n)
            rows += "<Book ChapterId=\"" + id(n) + "\" BookChapter=\"" + title(n) + "\"/>";
    };
    if (bookId == "77" || bookId == "99") {
        addRows(
            bookId == "77" ? 85 : 40, [](int n) { return "c" + std::to_string(n); },
            [](int n) { return "第" + std::to_string(n) + "章"; });
    } else if (bookId == "88" && vid.empty()) {
        gather = "g88";
        addRows(
            3, [](int n) { return std::to_string(n); },
            [](int n) { return "第" + std::to_string(n) + "卷"; });
    } else if (bookId == "88") {
        gather = "g88";
        vidAttr = vid;
        addRows(
            45, [&](int n) { return "v" + vid + "c" + std::to_string(n); },
            [&](int n) { return "卷" + vid + "第" + std::to_string(n) + "章"; });
    } else {
        return "<Chapters GatherId=\"\" Vid=\"0\" TotalCount=\"1\"><Book ChapterId=\"1\" BookChapter=\"x\"/>"
               "</Chapters>";
    }
    return "<Chapters GatherId=\"" + gather + "\" BookName=\"书\" Vid=\"" + vidAttr + "\" TotalCount=\"" +
           std::to_string(total) + "\" PageIndex=\"" + page + "\">" + rows + "</Chapters>";
}

class ContentsTest : public ::testing::Test {
protected:
    static constexpr const char* kPath = "/reader/bc_chapter.php";

    explicit ContentsTest(bool tall = false) : headless_(host::HeadlessOptions{.tall = tall}) {
        env_.pointAt(server_.port());
        server_.setHandler(kPath, [](const FixtureRequest& r) {
            return FixtureReply{200, catalogueReply(r)};
        });
        window_ = ui::make<ui::Window>(ui::Screen::main().bounds());
        window_->makeKeyAndVisible();
        reader_ = ui::make<ReaderStandIn>();
        nav_ = ui::make<ui::NavigationController>(reader_);
        nav_->setNavigationBarHiddenAnimated(true, false);
        window_->setRootViewController(nav_);
    }

    // Alerts are kept by the platform across tests; none outlives its test.
    ~ContentsTest() override {
        for (const auto& alert : ui::AlertView::openAlerts())
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        ui::Application::shared().setStatusBarHidden(true);
    }

    host::Driver& driver() { return headless_.driver(); }

    // Pushes the screen; online mode waits for the first reply.
    void openOnline(const std::string& book, const std::optional<std::string>& vid,
                    const std::optional<std::string>& zid, const std::optional<std::string>& chapId) {
        screen_ = ui::make<TurnDirectoryViewController>();
        screen_->setOnlineBookidAndVidAndZidAndChapId(book, vid, zid, chapId);
        const size_t before = server_.requestCount();
        // As the reading screen does before it pushes the contents.
        ui::Application::shared().setStatusBarHidden(false);
        nav_->pushViewControllerAnimated(screen_, false);
        settle(before);
    }

    // Taps the switch between the catalogue and the bookmarks at the right of the screen's bar.
    void tapSwitch() { driver().tap(gfx::Point{298, driver().screenRect(*screen_->view()).y() + 22}); }

    // Waits until the request sent after `before` requests has been answered and handled.
    void settle(size_t before) {
        ASSERT_TRUE(driver().waitFor([&] { return server_.requestCount() > before; }));
        ASSERT_TRUE(driver().waitFor(
            [&] { return !screen_->view()->viewWithTag(BaseViewControllerViewController::kFireWheelTag); }));
    }

    Fields lastQuery() const {
        auto fields = server_.lastRequest().queryFields;
        Fields head;
        for (const auto& f : fields)
            if (f.first == "bookId" || f.first == "vid" || f.first == "pageIndex" || f.first == "pagesize")
                head.push_back(f);
        return head;
    }

    std::shared_ptr<ui::View> tagged(int tag) const { return screen_->view()->viewWithTag(tag); }
    std::shared_ptr<ui::Label> label(const std::string& text) {
        return std::dynamic_pointer_cast<ui::Label>(driver().findByText(text));
    }
    bool popped() {
        driver().advance(0.6);
        return nav_->topViewController() == reader_;
    }

    ServiceTestEnv env_;
    FixtureServer server_;
    host::Headless headless_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ReaderStandIn> reader_;
    std::shared_ptr<ui::NavigationController> nav_;
    std::shared_ptr<TurnDirectoryViewController> screen_;
};

}  // namespace folia::test
