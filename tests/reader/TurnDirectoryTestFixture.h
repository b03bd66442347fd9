#pragma once
// The table of contents opened from the reading screen in the tab shell, on the headless host, against
// a fixture server answering "bc_chapter.php" for three books:
//   77  no volumes, 85 chapters "c1".."c85" titled "第N章";
//   88  three volumes "第N卷"; volume V holds 45 chapters "vVcN" titled "卷V第N章";
//   99  no volumes, 40 chapters.
// Any other book gets a reply without PageIndex. The server echoes the asked page.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/Headless.h"
#include "reader/ReadOnLineService.h"
#include "reader/TurnDirectoryViewController.h"
#include "reader/TurnPageViewController.h"
#include "tests/reader/ReaderInShell.h"
#include "tests/reader/ReadingBookFixture.h"
#include "tests/support/FixtureServer.h"
#include "ui/Label.h"

namespace folia::test {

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
        const long long p = std::atoll(page.c_str());
        for (long long n = (p - 1) * 40 + 1; p > 0 && n <= std::min<long long>(count, p * 40); ++n)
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

// The chapter service's reply for any chapter of the three books, as the catalogue names them: cN is
// chapter N of book 77 or 99 ("第N章"), vVcN chapter N of volume V of book 88 ("卷V第N章"), linked
// within their book or volume. Each holds the reading book's thirty lines of chapter 1: three pages.
// `zid` replaces the sequence number the reply carries; "-" leaves the element out.
inline FixtureReply contentsChapterReply(const FixtureRequest& request, const std::string& zid = "") {
    std::string book, id;
    for (const auto& [k, v] : request.queryFields) {
        if (k == "bookId") book = v;
        if (k == "chapterid") id = v;
    }
    int volume = 0, number = 0, count = book == "77" ? 85 : book == "99" ? 40 : book == "88" ? 45 : 0;
    if (book == "88" && std::sscanf(id.c_str(), "v%dc%d", &volume, &number) != 2) number = 0;
    if (book != "88" && std::sscanf(id.c_str(), "c%d", &number) != 1) number = 0;
    if (number < 1 || number > count || (book == "88" && (volume < 1 || volume > 3))) return {404, ""};
    const std::string prefix = book == "88" ? "v" + std::to_string(volume) + "c" : "c";
    const auto idOf = [&](int n) {
        return n >= 1 && n <= count ? prefix + std::to_string(n) : std::string();
    };
    const std::string name =
        (book == "88" ? "卷" + std::to_string(volume) : std::string()) + "第" + std::to_string(number) + "章";
    const std::string sequence = zid.empty() ? std::to_string(number) : zid;
    const std::string body =
        (sequence == "-" ? std::string() : "<ChapterZid>" + sequence + "</ChapterZid>") + "<ChapterVid>" +
        std::to_string(volume) + "</ChapterVid><ChapterId>" + id +
        "</ChapterId><Percent>1%</Percent><Author>李白</Author><ChapterName>" + name +
        "</ChapterName><BookId>" + book + "</BookId><BookName>唐诗</BookName><PreChapterId>" +
        idOf(number - 1) + "</PreChapterId><NextChapterId>" + idOf(number + 1) +
        "</NextChapterId><NumChapter>" + std::to_string(count) +
        "</NumChapter><ImageUrl></ImageUrl><ChapterContent>" +
        ReadOnLineService::ROT13(readingbook::base64(readingbook::chapterText(1))) + "</ChapterContent>";
    return {200, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Chapter isread=\"1\">" + body + "</Chapter>"};
}

// The table of contents as a reader reaches it: a row of the shelf's reading history opens the reading
// screen in the tab shell, and the contents button of its top bar opens the contents over it.
class ContentsTest : public ReaderInShellTest {
protected:
    static constexpr const char* kPath = "/reader/bc_chapter.php";

    explicit ContentsTest(bool tall = false) : ReaderInShellTest(host::HeadlessOptions{.tall = tall}) {
        server_.setHandler(kPath, [](const FixtureRequest& r) {
            return FixtureReply{200, catalogueReply(r)};
        });
        server_.setHandler(readingbook::kChapterPath,
                           [this](const FixtureRequest& r) { return contentsChapterReply(r, zid_); });
    }

    // The reading screen opened on the chapter from a history row at the given position, then the
    // contents over it; online mode waits for the first catalogue reply.
    void openOnline(const std::string& book, const std::string& chapter, int param1 = 0) {
        ASSERT_NO_FATAL_FAILURE(openReader(book, chapter, param1));
        ASSERT_NO_FATAL_FAILURE(openContentsOverReader());
    }

    void openReader(const std::string& book, const std::string& chapter, int param1 = 0) {
        nameOfRow_ = "历史" + book + chapter;
        saveOnlineToHistory(book, chapter, nameOfRow_, param1, 0);
        showShelf();
        ASSERT_NO_FATAL_FAILURE(openFromShelfRow(nameOfRow_));
        reader_ = reader();
        ASSERT_TRUE(reader_);
    }

    void openContentsOverReader() {
        catalogueBefore_ = catalogueRequests();
        screen_ = openContents();
        ASSERT_TRUE(screen_) << driver().dump();
    }

    // Back from the contents by its back button, then from the reader to the shelf by the top bar's.
    void backToTheShelf() {
        if (nav_->topViewController() == screen_) tapBack();
        ASSERT_EQ(nav_->topViewController(), reader_);
        driver().tap(gfx::Point{160, 290});
        driver().advance(0.5);
        ASSERT_TRUE(driver().tap(reader_->topMenu()->subviews()[0]));
        driver().advance(1);
        ASSERT_EQ(nav_->topViewController(), shelf_);
    }

    // The contents' back button, below the status bar.
    void tapBack() {
        driver().tap(gfx::Point{22, driver().screenRect(*screen_->view()).y() + 22});
        driver().advance(0.6);
    }

    // Taps the switch between the catalogue and the bookmarks at the right of the screen's bar.
    void tapSwitch() { driver().tap(gfx::Point{298, driver().screenRect(*screen_->view()).y() + 22}); }

    // Waits until the request sent after `before` requests has been answered and handled.
    void settle(size_t before) { waitForReply(before, screen_); }

    // After a pick: the reader is back on top and every chapter it asked for has arrived.
    bool popped() {
        driver().advance(0.6);
        if (nav_->topViewController() != reader_) return false;
        ReaderInShellTest::settle();
        return !::testing::Test::HasFatalFailure();
    }

    size_t catalogueRequests() const {
        size_t n = 0;
        for (const auto& request : server_.requests())
            if (request.path == kPath) ++n;
        return n;
    }

    Fields lastQuery() const {
        Fields head;
        for (const auto& request : server_.requests())
            if (request.path == kPath) {
                head.clear();
                for (const auto& f : request.queryFields)
                    if (f.first == "bookId" || f.first == "vid" || f.first == "pageIndex" ||
                        f.first == "pagesize")
                        head.push_back(f);
            }
        return head;
    }

    // The chapter name at the head of the reader's shown page.
    std::string readerShows() const {
        auto page = shownPage();
        if (!page) return "";
        for (const auto& sub : page->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(sub)) return label->text();
        return "";
    }

    // The reader's shown page carries the bookmark mark.
    bool shownPageMarked() const {
        auto page = shownPage();
        return page && page->viewWithTag(TurnPageViewController::kTagMarkViewTag);
    }

    std::shared_ptr<ui::View> tagged(int tag) const { return screen_->view()->viewWithTag(tag); }
    std::shared_ptr<ui::Label> label(const std::string& text) {
        return std::dynamic_pointer_cast<ui::Label>(driver().findByText(text));
    }

    // The sequence number the chapter replies carry instead of the chapter's own ("-": none).
    std::string zid_;
    std::string nameOfRow_;
    size_t catalogueBefore_ = 0;
    std::shared_ptr<TurnPageViewController> reader_;
    std::shared_ptr<TurnDirectoryViewController> screen_;
};

}  // namespace folia::test
