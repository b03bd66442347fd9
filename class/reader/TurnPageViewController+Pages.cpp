/*
 * Divides the chapter's lines into pages, builds the view for a page and moves between pages. The
 * page size is worked out anew from the stored line height and font level at each call, and with
 * lineArray_ it gives the page count and the range of lines a page draws. _currentIndex counts
 * pages from 0, while the slider and the printed numbers count from 1. Character positions, not
 * page numbers, tie font changes and bookmarks to the text, because page numbers shift with the
 * font.
 */
#include <algorithm>
#include <cstdio>

#include "foundation/Defaults.h"
#include "foundation/TextValue.h"
#include "foundation/Timer.h"
#include "gfx/TextMeasurer.h"
#include "gfx/Unicode.h"
#include "reader/CutPage.h"
#include "reader/TurnLabel.h"
#include "reader/TurnPageViewController.h"
#include "service/BreadcrumbScope.h"
#include "service/PVService.h"
#include "store/data.h"
#include "ui/Label.h"

namespace {

std::shared_ptr<ui::Label> clearLabel(const gfx::Rect& frame, const std::string& text, gfx::Color color) {
    auto label = ui::make<ui::Label>(frame);
    label->setText(text);
    label->setFont(gfx::Font::systemFont(12));
    label->setTextColor(color);
    label->setBackgroundColor(gfx::Color::clear());
    return label;
}

int settingInt(const char* key) {
    return fnd::intValue32(fnd::Defaults::standard().stringForKey(key).value_or(""));
}

}  // namespace

// The gap above the first line, growing with the font level. getPageLineCount and getViewByIndex
// must use the same gap, or the number of lines counted would not match the space they are drawn
// in.
double TurnPageViewController::topPadOfLevel(int level) {
    switch (level) {
        case 1:
            return 6.5;
        case 2:
            return 9;
        case 3:
            return 12.5;
        case 4:
            return 15;
        default:
            return 0;
    }
}

// Whole lines that fit on a page. With line height 28 and level 2 on a tall screen, (507 - 9) / 28
// is 17.8, so 17. It returns 0 when the settings are missing or out of range, and callers must
// check for that before dividing by it.
int TurnPageViewController::getPageLineCount() const {
    const int lineHeight = settingInt("LineHeight");
    const int level = settingInt("FontLevel");
    if (lineHeight < 1 || level < 1 || level > 4) return 0;
    // The text area begins at y 36, so these heights end at 543 and 455, exactly where
    // getViewByIndex places the page number.
    const double area = isTallScreen() ? 507 : 419;
    return int((area - topPadOfLevel(level)) / lineHeight);
}

// Rounds up so that a partly filled last page counts: 35 lines at 17 per page give (35 + 16) / 17
// = 3.
int TurnPageViewController::getPageCount() const {
    const int perPage = getPageLineCount();
    if (perPage <= 0 || !lineArray_ || lineArray_->empty()) return 0;
    return int((lineArray_->size() + perPage - 1) / perPage);
}

// Finds the page holding a character. k becomes the number of lines that start at or before it, so
// its own line is the last of them. The lines must be in ascending order of start index.
int TurnPageViewController::getPageindexFromStartindex(int startIndex) const {
    if (startIndex == 0) return 0;
    const int perPage = getPageLineCount();
    if (perPage <= 0) return 0;
    int k = lineArray_ ? int(lineArray_->size()) : 0;
    if (lineArray_)
        for (size_t i = 0; i < lineArray_->size(); ++i)
            if ((*lineArray_)[i].startIndex() > startIndex) {
                k = int(i);
                break;
            }
    // At 17 lines per page, k = 17 means the last line of page 0 and k = 18 the first line of page
    // 1. An exact multiple therefore has to step back by one.
    return k % perPage == 0 ? k / perPage - 1 : k / perPage;
}

// The result points into lineArray_, so it must not be used after the chapter has been cut into
// lines again. The product is computed in long long to avoid overflow.
const TurnLabelLineInfo* TurnPageViewController::getFirstLineInScreen() const {
    if (!lineArray_ || lineArray_->empty()) return nullptr;
    const long long index = (long long)_currentIndex * getPageLineCount();
    if (index < 0 || index >= (long long)lineArray_->size()) return nullptr;
    return &(*lineArray_)[size_t(index)];
}

bool TurnPageViewController::chapterTextShown() const {
    if (isLocal_) return _chapterItemLocal && !_chapterItemLocal->chapterContent().empty();
    return currentService_ && !currentService_->ChapterContent().empty();
}

const std::string& TurnPageViewController::shownChapterName() const {
    // Static, because the method returns a reference that must stay valid after the call.
    static const std::string none;
    if (isLocal_) return _chapterItemLocal ? _chapterItemLocal->chapterName() : none;
    return currentService_ ? currentService_->ChapterName() : none;
}

std::u16string TurnPageViewController::shownChapterText() const {
    const std::string* text = nullptr;
    if (isLocal_ && _chapterItemLocal) text = &_chapterItemLocal->chapterContent();
    if (!isLocal_ && currentService_) text = &currentService_->ChapterContent();
    return text ? *shownChapterTextShared() : std::u16string();
}

// Gives the chapter as UTF-16 with its line break tags replaced, the form that pages are drawn and
// excerpts taken from. The conversion is cached, so building several pages of a chapter does it
// once. A caller can keep its shared pointer after the cache has moved on to another chapter.
std::shared_ptr<const std::u16string> TurnPageViewController::shownChapterTextShared() const {
    const std::string* text = nullptr;
    if (isLocal_ && _chapterItemLocal) text = &_chapterItemLocal->chapterContent();
    if (!isLocal_ && currentService_) text = &currentService_->ChapterContent();
    static const std::string none;
    if (!text) text = &none;
    // The whole source text is compared rather than a chapter id, so reloaded text under the same
    // id is converted again.
    if (!shownText_.text || shownText_.source != *text) {
        shownText_.source = *text;
        shownText_.text = std::make_shared<const std::u16string>(
            CutPage::replacingLineBreakTags(gfx::unicode::utf16(*text)));
    }
    return shownText_.text;
}

// Tells whether a bookmark lies between two character positions, both included. For a page from
// 120 to 359, a mark at 359 counts and one at 360 belongs to the next page.
bool TurnPageViewController::chapterTaggedFromTo(int from, int to) const {
    std::string bookid, chapterid;
    int type = 0;
    if (isLocal_) {
        if (!_chapterItemLocal || bookIdLocal_.empty() || _chapterItemLocal->chapterid().empty())
            return false;
        bookid = bookIdLocal_, chapterid = _chapterItemLocal->chapterid(), type = 2;
    } else {
        if (!currentService_ || currentService_->BookId().empty() || currentService_->ChapterId().empty())
            return false;
        bookid = currentService_->BookId(), chapterid = currentService_->ChapterId(), type = 1;
    }
    ChapterTags& tags = chapterTags_;
    // The positions are read from the store once per chapter and reused for each page built. The
    // change counter makes the cache reload after bookmarks were edited, even though book and
    // chapter are the same.
    if (!tags.read || tags.bookid != bookid || tags.chapterid != chapterid || tags.type != type ||
        tags.changes != data::booktagChanges()) {
        tags.changes = data::booktagChanges();
        // Must run before the next line, which moves the two ids away.
        tags.wordIndexes = data().tagWordIndexesOfBookidAndChapteridAndType(bookid, chapterid, type);
        tags.bookid = std::move(bookid), tags.chapterid = std::move(chapterid), tags.type = type;
        tags.read = true;
    }
    for (int w : tags.wordIndexes)
        if (w >= from && w <= to) return true;
    return false;
}

// Builds a complete page: background, chapter name, rule, text, page number and bookmark. An index
// outside the chapter gives null, which is how nextView and preView report that there is no
// further page.
std::shared_ptr<ui::View> TurnPageViewController::getViewByIndex(int index) {
    BreadcrumbScope crumb("TurnPageVC_getViewByIndex");
    const int count = getPageCount();
    if (count == 0 || index < 0 || index >= count) return nullptr;
    auto& defaults = fnd::Defaults::standard();
    const bool night = defaults.stringForKey("theme").value_or("") == "night";
    int fontSize = settingInt("FontSize");
    if (fontSize == 0) fontSize = 18;
    int level = settingInt("FontLevel");
    if (level < 1 || level > 4) level = 2;
    int lineHeight = settingInt("LineHeight");
    if (lineHeight == 0) lineHeight = 28;
    const double pad = topPadOfLevel(level);
    const bool tall = isTallScreen();

    auto page = ui::make<ui::ImageView>(gfx::Rect(0, 0, 320, screenHeight()));
    if (night)
        page->setBackgroundColor(gfx::Color::blackColor());
    else
        page->setImage(gfx::Image::named("readBg.png"));

    page->addSubview(clearLabel({30, 9.5, 260, 20}, shownChapterName(),
                                night ? gfx::Color::rgb255(56, 56, 56) : gfx::Color::rgb255(155, 153, 148)));
    auto rule = ui::make<ui::View>(gfx::Rect(30, 35, 260, 1));
    rule->setBackgroundColor(night ? gfx::Color::rgb255(56, 56, 56) : gfx::Color::rgb255(177, 173, 167));
    page->addSubview(rule);

    const int perPage = getPageLineCount();
    const int lines = int(lineArray_->size());
    // The gap is added to the top and taken from the height, so the lower edge stays at 568 or 480
    // for each font level.
    auto text = ui::make<TurnLabel>(gfx::Rect(0, 36 + pad, 320, (tall ? 532 : 444) - pad));
    text->setBackgroundColor(gfx::Color::clear());
    text->setFont(gfx::Font::systemFont(fontSize));
    text->setLineHeight(lineHeight);
    text->setLineRanges(lineArray_);
    text->setTextColor(night ? gfx::Color::rgb255(92, 92, 92) : gfx::Color::rgb255(31, 30, 30));
    text->setContent(shownChapterTextShared());
    const int first = perPage < 1 || lines == 0 ? -1 : perPage * index;
    // The last page may be short. With 35 lines at 17 per page, page 2 would run from 34 to 50 and
    // is cut to 34.
    const int last = perPage < 1 || lines == 0 ? -1 : std::min(perPage * (index + 1) - 1, lines - 1);
    text->setFirstIndex(first);
    text->setLastIndex(last);
    page->addSubview(text);

    char number[32];
    std::snprintf(number, sizeof number, "%d/%d", index + 1, count);
    auto numberLabel = clearLabel({30, tall ? 543.0 : 455.0, 260, 15}, number,
                                  night ? gfx::Color::rgb255(56, 56, 56) : gfx::Color::rgb255(119, 119, 119));
    numberLabel->setTextAlignment(gfx::TextAlignment::Center);
    page->addSubview(numberLabel);

    const int from = first >= 0 && first < lines ? (*lineArray_)[size_t(first)].startIndex() : -1;
    const int to = last >= 0 && last < lines ? (*lineArray_)[size_t(last)].startIndex() +
                                                   (*lineArray_)[size_t(last)].lineLength() - 1
                                             : -1;
    const bool tagged = from >= 0 && to >= 0 && chapterTaggedFromTo(from, to);
    if (tagged) {
        auto mark = ui::make<ui::ImageView>(gfx::Rect(276, 0, 44, 44));
        mark->setImage(gfx::Image::named("booktag.png"));
        // This tag is how touchTag later names the mark it wants removed.
        mark->setTag(kTagMarkViewTag);
        page->addSubview(mark);
        page->setTag(1);
    } else {
        page->setTag(0);
    }
    return page;
}

std::shared_ptr<ui::View> TurnPageViewController::nextView() {
    return getViewByIndex(_currentIndex + 1);
}

std::shared_ptr<ui::View> TurnPageViewController::preView() {
    return getViewByIndex(_currentIndex - 1);
}

// Called with the direction once a page turn is done. It returns true if the turn leaves the
// chapter, which is handed to viewWillScrollPage with _currentIndex unchanged, and false if the
// page lies within it. The font anchor is cleared because the reader has moved on.
bool TurnPageViewController::pageMoveFinish(bool next) {
    const int index = _currentIndex + (next ? 1 : -1);
    _fontBaseIndex = 0;
    if (index < 0 || index >= getPageCount()) {
        viewWillScrollPage(index);
        return true;
    }
    _currentIndex = index;
    shownPageChanged();
    return false;
}

// The new page is installed before the bookmark button is refreshed, since that button asks
// _pageCT about the page it holds.
void TurnPageViewController::refreshPageAtIndex(int index) {
    _currentIndex = index;
    if (_pageCT) _pageCT->setCurrentViewFromFunc(getViewByIndex(index), "TurnPageViewController");
    refreshTagButton();
    shownPageChanged();
}

// Fits the slider to the current page count, which changes with the font and the chapter. The
// range is set before the value, so that the value is not held to the old range.
void TurnPageViewController::refreshMenu() {
    if (!_sliderJump) return;
    _sliderJump->setMaximumValue(getPageCount());
    _sliderJump->setMinimumValue(1);
    _sliderJump->setValue(_currentIndex + 1);
}

void TurnPageViewController::jumpBegin() {
    if (!chapterTextShown() || !_sMenu) return;
    _sMenu->setFrame({50, isTallScreen() ? 448.0 : 360.0, 220, 56});
}

// Updates the bubble during a drag. The value is cut to a whole page, so 7.9 shows page 7, and
// jumpEnd cuts the same way to land on index 6, the page that was shown.
void TurnPageViewController::jumpMoving(double value) {
    if (!_sMenu || _sMenu->subviews().size() < 2) return;
    auto name = std::dynamic_pointer_cast<ui::Label>(_sMenu->subviews()[0]);
    auto page = std::dynamic_pointer_cast<ui::Label>(_sMenu->subviews()[1]);
    if (!name || !page) return;
    name->setText(shownChapterName());
    char text[64];
    std::snprintf(text, sizeof text, "第%d/%d页", int(value), getPageCount());
    page->setText(text);
}

void TurnPageViewController::jumpEnd(double value) {
    if (_sMenu) _sMenu->setFrame({50, screenHeight(), 220, 56});
    const int page = int(value - 1);
    if (_currentIndex != page) refreshPageAtIndex(page);
    PVService::sharedPVService()->setPV("param_tch_ios1_20");
    _fontBaseIndex = 0;
}

// Shows the chapter name for a short time. Repeated calls reuse one view and change its text and
// width.
void TurnPageViewController::alertChapName(const std::string& name) {
    if (!_alertChapNameView) {
        _alertChapNameView = ui::make<ui::ImageView>(gfx::Rect());
        _alertChapNameView->setImage(gfx::Image::named("alertbg.png"));
        auto label = clearLabel({}, "", gfx::Color::rgb255(153, 153, 153));
        label->setTextAlignment(gfx::TextAlignment::Center);
        _alertChapNameView->addSubview(label);
        view()->addSubview(_alertChapNameView);
    }
    const double w = gfx::TextMeasurer::shared()
                         .sizeOfText(std::string_view(name), gfx::Font::systemFont(12), {300, 0},
                                     gfx::LineBreakMode::WordWrap)
                         .width;
    // Adds 5 points on each side of the text and centres the box on the 320 wide screen: a text
    // 100 wide gives x 105 and width 110.
    _alertChapNameView->setFrame({(310 - w) / 2, isTallScreen() ? 488.0 : 400.0, w + 10, 25});
    if (auto label = std::dynamic_pointer_cast<ui::Label>(_alertChapNameView->subviews().front())) {
        label->setFrame({0, 0, w + 10, 25});
        label->setText(name);
    }
    fnd::Timer::scheduled(kChapNameSeconds, false, [weak = weakAs<TurnPageViewController>()](fnd::Timer&) {
        if (auto self = weak.lock()) self->hiddenChapName();
    });
    // Counts the timers still to fire. After two quick calls the first timer only lowers the count
    // to 1, so the newer name keeps its full time and the second timer removes the view.
    ++_alertChapNameCount;
}

void TurnPageViewController::hiddenChapName() {
    --_alertChapNameCount;
    if (_alertChapNameCount > 0 || !_alertChapNameView) return;
    _alertChapNameView->removeFromSuperview();
    _alertChapNameView.reset();
}
