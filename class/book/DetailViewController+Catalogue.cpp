// The catalogue tab: 30 entries a page under a bar of page buttons, volumes opening their own chapter
// lists, and the hand-off of a chapter (or the latest one) to the reading screen.
#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include "book/CoverViews.h"
#include "book/DetailViewController.h"
#include "foundation/Defaults.h"
#include "frame/AppServices.h"
#include "reader/TurnPageViewController.h"
#include "service/PVService.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

namespace {

const gfx::Color kText = gfx::Color::rgb255(56, 56, 56);

// The catalogue's bar of page buttons, 75 points apart: it holds only the buttons in view (and one
// either side), making them as it scrolls, so a catalogue of any size costs the same few buttons.
class PageBar : public ui::ScrollView {
public:
    using Maker = std::function<std::shared_ptr<ui::Button>(int index)>;
    using ui::ScrollView::ScrollView;

    // Drops the buttons of the previous maker even where the page numbers agree, since their
    // titles and pictures were made for another total or another lit page. The buttons in view are
    // then made at once, without waiting for a scroll.
    void setButtons(int count, Maker maker) {
        for (auto& [index, button] : shown_) button->removeFromSuperview();
        shown_.clear();
        count_ = count;
        maker_ = std::move(maker);
        showButtonsInView();
    }

    // A new size changes how many buttons fit without moving the offset, so the range is worked
    // out here as well.
    void layoutSubviews() override {
        ui::ScrollView::layoutSubviews();
        showButtonsInView();
    }

protected:
    void contentOffsetDidChange() override { showButtonsInView(); }

private:
    // Button i starts at 12 + 75 * i, and the range is found by turning that round. At offset 0
    // and width 320, first comes to -2 and is raised to 0, and last is 4 + 1 = 5. At offset 300
    // the range is 2 to 9. Without a maker or pages nothing is done.
    void showButtonsInView() {
        if (!maker_ || count_ <= 0) return;
        const double x = contentOffset().x, width = bounds().width();
        const int first = std::max(0, static_cast<int>(std::floor((x - 12) / 75)) - 1);
        const int last = std::min(count_ - 1, static_cast<int>(std::floor((x + width - 12) / 75)) + 1);
        for (auto it = shown_.begin(); it != shown_.end();) {
            if (it->first < first || it->first > last) {
                it->second->removeFromSuperview();
                // erase gives the next entry, so the iterator is advanced by hand only when the
                // button stays.
                it = shown_.erase(it);
            } else {
                ++it;
            }
        }
        for (int i = first; i <= last; ++i)
            if (!shown_.contains(i))
                if (auto button = maker_(i)) {
                    addSubview(button);
                    // Recorded only when the maker gave a button; an index that got none is tried
                    // again at the next scroll or layout.
                    shown_[i] = button;
                }
    }

    int count_ = 0;
    Maker maker_;
    // The buttons now on the bar by page index, so that scrolling adds only those not yet there.
    std::map<int, std::shared_ptr<ui::Button>> shown_;
};

}  // namespace

void DetailViewController::goCatalog() {
    mark("DetailViewController-goCatalog");
    hideFireWheel();
    hideIndicView();
    PVService::sharedPVService()->setPV("param_tch_ios1_09");
    // As on the book-lists tab, a false entry means the catalogue is already the open tab and the
    // tap has nothing to do.
    if (!click_[1]) return;
    navigationIndex(1);
    if (!muluArr1_.empty()) {
        mark("DetailViewController-online-11");
        // 1 stands for the top catalogue in muluArr1_ and 2 for the chapters of one volume in
        // muluArr2_; it is 0 before any rows have come. Coming back to the tab starts at the top
        // catalogue, even if a volume was open before.
        muluMark_ = 1;
        // rowsPage1_ is the page the kept rows came with, so the lit button agrees with what is
        // listed.
        chapterIdIndex_ = rowsPage1_;
        const int total = direService_->total();
        if (total <= 30) {
            hideChapterScroview();
            if (selectedView_) selectedView_->setImage(cover::image("cover_downLoad_selected.png"));
        } else {
            creatChapterScroview(total);
        }
        myTabView_->reloadData();
        return;
    }
    mark("DetailViewController-online-22");
    if (!BookId_.empty()) {
        // Pages are counted from 0 here and on the buttons' tags, but from 1 in the request, hence
        // 0 beside "1".
        askedPage1_ = 0;
        direService_->getDataPage(BookId_, "1");
    } else
        alert1("数据有误，请刷新界面..");
}

// Takes the replies of both catalogue services; volume chooses which list, page and service are
// meant. The page asked for becomes the page of the rows only here, together with the rows
// themselves, so a request that fails leaves the two in step.
void DetailViewController::catalogueReply(bool volume) {
    DirectoryService& from = volume ? *toVidService_ : *direService_;
    // A reply that is not a catalogue (not a document, or a total no catalogue has) is a failure.
    if (!from.replyRead()) return serviceFailed(volume ? ToVidService::kHandle : DirectoryService::kHandle);
    (volume ? muluArr2_ : muluArr1_) = from.directoryList;
    (volume ? rowsPage2_ : rowsPage1_) = volume ? askedPage2_ : askedPage1_;
    if (!volume) catalogueFailed_ = false;
    // A reply for a tab the reader has left only fills its list.
    if (click_[1]) {
        if (volume) muluMark_ = 2;
        return;
    }
    whichBtnClick_ = 1;
    muluMark_ = volume ? 2 : 1;
    // The button to light follows the rows that came, so it must be set before the bar is built,
    // because the bar's maker reads it.
    chapterIdIndex_ = volume ? rowsPage2_ : rowsPage1_;
    const int total = from.total();
    // Up to 30 entries fit on one page and need no bar.
    if (total < 31) {
        hideChapterScroview();
        if (selectedView_) selectedView_->setImage(cover::image("cover_downLoad_selected.png"));
    } else {
        showGuide(1, volume ? ToVidService::kHandle : DirectoryService::kHandle);
        creatChapterScroview(total);
    }
    myTabView_->reloadData();
}

// Lays out the bar for a catalogue of total entries and makes room for it in the section header.
// The bar is created once and reused, since hideChapterScroview only shrinks it; its buttons are
// replaced on each call. Without a section header there is nowhere to put it and nothing happens.
void DetailViewController::creatChapterScroview(int total) {
    if (!section1HeadView_) return;
    if (!chapterScroview_) {
        chapterScroview_ = ui::make<PageBar>(gfx::Rect());
        chapterScroview_->setBackgroundColor(gfx::Color::rgb255(196, 201, 195));
        chapterScroview_->setShowsHorizontalScrollIndicator(false);
        chapterScroview_->setShowsVerticalScrollIndicator(false);
        section1HeadView_->addSubview(chapterScroview_);
    }
    // Any count up to the largest 32-bit total: the bar's numbers are reckoned in 64 bits.
    chapterBtnCount_ = static_cast<int>((total + 29LL) / 30);
    chapterScroview_->setFrame({0, 42.5, 320, 50});
    chapterScroview_->setContentSize({75.0 * chapterBtnCount_ + 24, 0});
    // The header grows from 43 to 93 points because the bar ends at 42.5 + 50. stripHeight_
    // repeats the header's height and has to change with it, here and in hideChapterScroview.
    section1HeadView_->setFrame({0, 0, 320, 93});
    stripHeight_ = 93;
    auto weak = weakAs<DetailViewController>();
    const int count = chapterBtnCount_;
    // The bar keeps this maker and calls it later while scrolling. The page owns the bar, so the
    // page is captured weakly to avoid a cycle. chapterIdIndex_ is read at the time of the call,
    // so a button scrolled into view later is still lit correctly. The cast holds because this
    // method creates the bar as a PageBar.
    std::static_pointer_cast<PageBar>(chapterScroview_)->setButtons(count, [weak, total, count](int i) {
        auto self = weak.lock();
        if (!self) return std::shared_ptr<ui::Button>();
        auto button = cover::customButton({12 + 75.0 * i, 10, 70, 30});
        button->setBackgroundImageForState(
            cover::image(i == self->chapterIdIndex_ ? "cover_ml_2.png" : "cover_ml_1.png"),
            ui::ControlState::Normal);
        button->setTitleColorForState(gfx::Color::whiteColor(), ui::ControlState::Normal);
        button->setTag(i);
        button->titleLabel()->setFont(gfx::Font::systemFont(14));
        cover::onTouchUp(button, weak, [](DetailViewController& page, ui::Control& control) {
            page.toThisChapterPage(control.tag());
        });
        // The last button ends at the real total: 61 entries give "1-30", "31-60" and "61-61".
        const long long last = i == count - 1 ? total : 30LL * i + 30;
        button->setTitleForState(std::to_string(30LL * i + 1) + "-" + std::to_string(last),
                                 ui::ControlState::Normal);
        return button;
    });
}

void DetailViewController::hideChapterScroview() {
    if (!chapterScroview_) return;
    // The bar is emptied to a zero frame and kept, ready for creatChapterScroview to lay out
    // again.
    chapterScroview_->setFrame({0, 0, 0, 0});
    if (section1HeadView_) section1HeadView_->setFrame({0, 0, 320, 43});
    stripHeight_ = 43;
}

// Moves the light at once and asks for the page; tag 2 asks for "3". The rows stay until the reply
// comes, and catalogueFailed moves the light back if it does not. The level now shown decides the
// service, and a volume's page also needs the volume number kept in mulu2Vid_.
void DetailViewController::toThisChapterPage(int tag) {
    chapterIdIndex_ = tag;
    lightChapterButton();
    const std::string page = std::to_string(tag + 1);
    if (muluMark_ == 1) {
        askedPage1_ = tag;
        direService_->getDataPage(BookId_, page);
    } else {
        askedPage2_ = tag;
        toVidService_->getDataPageVid(BookId_, page, mulu2Vid_);
    }
}

void DetailViewController::lightChapterButton() {
    if (!chapterScroview_) return;
    // Only the buttons now on the bar need repainting, as the maker colours the others when they
    // scroll in. Subviews that are not buttons are passed over.
    for (auto& sub : chapterScroview_->subviews())
        if (auto button = std::dynamic_pointer_cast<ui::Button>(sub)) {
            button->setTitleColorForState(gfx::Color::whiteColor(), ui::ControlState::Normal);
            button->setBackgroundImageForState(
                cover::image(button->tag() == chapterIdIndex_ ? "cover_ml_2.png" : "cover_ml_1.png"),
                ui::ControlState::Normal);
        }
}

// A catalogue or volume page that failed leaves the rows listed before it, and the light returns to
// their page.
void DetailViewController::catalogueFailed() {
    // With no rows listed yet there is nothing to fall back on, so the flag makes the back row
    // show the failure text.
    if (muluMark_ == 0) catalogueFailed_ = true;
    chapterIdIndex_ = muluMark_ == 1 ? rowsPage1_ : rowsPage2_;
    lightChapterButton();
}

std::shared_ptr<ui::TableViewCell> DetailViewController::catalogueCell(int row) {
    auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell");
    cell->setBackgroundColor(gfx::Color::clear());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto add = [&](const std::string& title, const gfx::Font& font) {
        cell->contentView()->addSubview(
            cover::imageView({10, 13, 304, 35}, cover::stretched("cover_readHistory.png", 10, 10)));
        cell->contentView()->addSubview(cover::label({10, 13, 300, 35}, "  " + title, font, kText));
    };
    // The top catalogue maps rows straight to muluArr1_. At the other levels row 0 is the way back
    // and the chapters begin at row 1.
    if (muluMark_ == 1) {
        if (row >= 0 && row < static_cast<int>(muluArr1_.size()) && muluArr1_[row])
            add(muluArr1_[row]->bookChapter(), gfx::Font::systemFont(15));
    } else if (row == 0) {
        cell->contentView()->addSubview(cover::imageView({13, 16, 8, 8}, "cover_chapter_back.png"));
        // Before any catalogue has come, the back row asks for the first page: after a failure it says so.
        const bool failed = muluMark_ == 0 && catalogueFailed_;
        cell->contentView()->addSubview(
            cover::label({25, 3, 310, 34}, failed ? kCatalogueFailedText : "返回  " + firstMuluChapter_,
                         gfx::Font::systemFont(15), kText));
    } else if (row - 1 < static_cast<int>(muluArr2_.size()) && muluArr2_[row - 1]) {
        // One less for the back row: row 3 shows muluArr2_[2]. A tap in catalogueRowTapped counts
        // the same way.
        add(muluArr2_[row - 1]->bookChapter(), gfx::Font::fontWithNameSize("Arial", 15));
    }
    return cell;
}

void DetailViewController::catalogueRowTapped(int row) {
    if (muluMark_ == 1) {
        // A gatherId that is present but empty means that the rows are chapters and go straight to
        // the reader. If it is unset or has text, the rows are handled as volumes.
        if (direService_->gatherId && direService_->gatherId->empty()) {
            if (row >= 0 && row < static_cast<int>(muluArr1_.size()) && muluArr1_[row])
                chapterHandOff(muluArr1_[row]->chapterId(), true);
            return;
        }
        if (row >= 0 && row < static_cast<int>(muluArr1_.size()) && muluArr1_[row] &&
            !muluArr1_[row]->bookChapter().empty()) {
            // Volume lists come 30 a page: the volume's number counts the pages before the one
            // these rows came with. A number beyond 32 bits is no volume a request can name.
            const long long vid = 30LL * rowsPage1_ + row + 1;
            // The fifth row of the third page, rowsPage1_ 2 and row 4, is volume 60 + 4 + 1 = 65.
            if (vid > std::numeric_limits<int>::max()) {
                alert1("数据错误，请重新刷新..");
                return;
            }
            // The volume opens at its first page. muluMark_ stays 1 until the reply, so a failure
            // puts the light back on the page of the rows still listed.
            chapterIdIndex_ = 0;
            askedPage2_ = 0;
            // Kept as the text of the back row above the volume's chapters.
            firstMuluChapter_ = muluArr1_[row]->bookChapter();
            toVidService_->getDataPageVid(BookId_, "1", static_cast<int>(vid));
            // Remembered for the volume's further pages, which toThisChapterPage asks for by this
            // number.
            mulu2Vid_ = static_cast<int>(vid);
        } else {
            alert1("数据错误，请重新刷新..");
        }
        return;
    }
    if (row == 0) {
        // The top catalogue's rows are still held while a volume is shown, so going back needs no
        // request. Only when there are none is the first page asked for.
        if (!muluArr1_.empty()) {
            muluMark_ = 1;
            whichBtnClick_ = 1;
            chapterIdIndex_ = rowsPage1_;
            // Volumes have a service of their own, so this total is still that of the top
            // catalogue.
            const int total = direService_->total();
            if (total >= 31)
                creatChapterScroview(total);
            else
                hideChapterScroview();
            myTabView_->reloadData();
        } else {
            askedPage1_ = 0;
            direService_->getDataPage(BookId_, "1");
        }
        return;
    }
    if (row - 1 < static_cast<int>(muluArr2_.size()) && muluArr2_[row - 1])
        chapterHandOff(muluArr2_[row - 1]->chapterId(), false);
}

// Opens a chapter in the reading screen. If the screen just below this one is already a reader, it
// is told to load the chapter and is returned to, which keeps readers from stacking up; otherwise
// a new one is pushed. The status bar and both other bars are hidden first in either case.
void DetailViewController::chapterHandOff(const std::string& chapterId, bool animatedPop) {
    auto nav = navigationController();
    if (!nav) return;
    ui::Application::shared().setStatusBarHidden(true);
    hideTabBar();
    nav->setNavigationBarHiddenAnimated(true, false);
    const auto& stack = nav->viewControllers();
    // Two screens are needed before size - 2 is a valid index; this page is expected to be the top
    // one.
    if (stack.size() >= 2)
        if (auto below = std::dynamic_pointer_cast<TurnPageViewController>(stack[stack.size() - 2])) {
            below->reLoadOnlineOfBookidAndChapteridAndWordindex(BookId_, chapterId, 0);
            nav->popToViewControllerAnimated(below, animatedPop);
            return;
        }
    auto reader = ui::make<TurnPageViewController>();
    reader->setBookId(BookId_);
    reader->setChapterId(chapterId);
    reader->setJumpFrom(TurnPageViewController::kFromCoverList);
    reader->setParam1(0);
    reader->setParam2(0);
    nav->pushViewControllerAnimated(reader, false);
}

// Opens the first entry of the cover reply's chapter list, reusing a reader below this page as
// chapterHandOff does. If the reply brought no chapters, an alert is shown and nothing opens.
void DetailViewController::goToNewChapter() {
    PVService::sharedPVService()->setPV("param_tch_ios1_13");
    if (!service_ || service_->chapter.empty() || !service_->chapter.front()) {
        alert1("获取最新章节失败，请刷新数据..");
        return;
    }
    const std::string chapterId = service_->chapter.front()->chapterId.value_or("");
    auto nav = navigationController();
    if (!nav) return;
    nav->setNavigationBarHiddenAnimated(true, false);
    const auto& stack = nav->viewControllers();
    if (stack.size() >= 2)
        if (auto below = std::dynamic_pointer_cast<TurnPageViewController>(stack[stack.size() - 2])) {
            below->reLoadOnlineOfBookidAndChapteridAndWordindex(BookId_, chapterId, 0);
            nav->popToViewControllerAnimated(below, true);
            return;
        }
    auto reader = ui::make<TurnPageViewController>();
    // A new reader gets the book id from the cover reply, while a reader already below gets the
    // page's own BookId_.
    reader->setBookId(service_->theBookId.value_or(""));
    reader->setChapterId(chapterId);
    reader->setJumpFrom(TurnPageViewController::kFromCoverLatest);
    reader->setParam1(0);
    reader->setParam2(0);
    ui::Application::shared().setStatusBarHidden(true);
    nav->pushViewControllerAnimated(reader, false);
}

void DetailViewController::showIndicView() {
    // Takes any earlier box away first, so repeated calls leave one. The tag set below is how
    // hideIndicView finds it.
    hideIndicView();
    auto box = cover::imageView({135, ui::Screen::main().isTall() ? 259.0 : 215.0, 50, 50}, "loadingBg.png");
    box->setTag(kIndicTag);
    auto spinner = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    spinner->setFrame({17, 17, 15, 15});
    spinner->setHidesWhenStopped(true);
    spinner->startAnimating();
    box->addSubview(spinner);
    view()->addSubview(box);
}

void DetailViewController::hideIndicView() {
    // Goes through a copy, because removing a view changes the list of subviews during the loop.
    for (auto& sub : std::vector<std::shared_ptr<ui::View>>(view()->subviews()))
        if (sub->tag() == kIndicTag) sub->removeFromSuperview();
}
