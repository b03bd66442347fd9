/*
 * Shows one chapter at a time, either read at once from a downloaded package or fetched through
 * the chapter service, whose reply arrives in serviceFinished. Both routes store the chapter, cut
 * its text into lines, pick a page and refresh the menus, in that order, because the page number
 * is worked out from the newly cut lines. requestOnline leaves two flags describing the request
 * for the service callbacks to read. isLocal_ decides which chapter the position code reads. Timed
 * keeps and full saves share placeKept_ and rowMoved_, so a position already written is not
 * written again by the timer.
 */
#include "reader/TurnPageViewController.h"

#include "foundation/Defaults.h"
#include "foundation/NotificationCenter.h"
#include "foundation/TextValue.h"
#include "frame/AppServices.h"
#include "frame/BCTabBarController.h"
#include "gfx/Unicode.h"
#include "reader/CutPage.h"
#include "reader/ReadLocalService.h"
#include "service/BreadcrumbScope.h"
#include "service/PVService.h"
#include "service/SingletonState.h"
#include "store/data.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

namespace {

// Label handed to the text cutter, the chapter service and the store as the caller's name.
constexpr const char* kSelf = "TurnPageViewController";

// Used for package chapters, where an empty value counts as missing; online chapters are tested
// with ServiceItem::has instead.
bool present(const std::string& text) {
    return !text.empty();
}

}  // namespace

TurnPageViewController::TurnPageViewController() = default;

TurnPageViewController::~TurnPageViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
}

bool TurnPageViewController::isTallScreen() {
    return ui::Screen::main().isTall();
}

// The layout knows two heights. The page turner, the dimming layer and the hidden position of the
// bottom bar all depend on this value.
double TurnPageViewController::screenHeight() {
    return isTallScreen() ? 568 : 480;
}

// Creates the views and applies the theme before the first chapter is opened, since a package
// chapter is cut and displayed within that call.
void TurnPageViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    _isShowingCMenu = false;
    _isPreTurnPage = false;
    _isAlertChapName = false;
    _alertChapNameCount = 0;
    _fontBaseIndex = 0;
    _serviceArray.clear();
    _fontSizes = {"16", "18", "20", "22"};
    _lineHeights = {"24", "28", "33", "36"};

    auto& defaults = fnd::Defaults::standard();
    // The screen is kept awake only when the stored setting parses to 1. The idle timer is
    // application-wide, so viewWillDisappear switches it back on.
    ui::Application::shared().setIdleTimerDisabled(
        fnd::intValue(defaults.stringForKey("isallday").value_or("")) == 1);

    _sliderJump = ui::make<ui::Slider>(gfx::Rect(40, 0, 240, 30));
    buildMenus();

    const double h = screenHeight();
    _blackView = ui::make<ui::View>(gfx::Rect(-320, 0, 640, h));
    _blackView->setBackgroundColor(gfx::Color::blackColor());
    // The layer lies over the pages, so it must let touches through to them.
    _blackView->setUserInteractionEnabled(false);
    // A higher stored value means a thinner black layer and a brighter page: "200" gives 0.6 - 0.2
    // = 0.4, and "600" gives 0, no dimming.
    _blackView->setAlpha(0.6 -
                         double(fnd::intValue(defaults.stringForKey("LightValue").value_or(""))) / 1000);
    view()->addSubview(_blackView);

    _pageCT = ui::make<TurnPage>(gfx::Rect(0, 0, 320, h));
    // Passed as weak pointers because this screen owns the page turner; a strong pointer back
    // would keep both alive.
    _pageCT->setDataSource(weakAs<TurnPageDataSource>());
    _pageCT->setDelegate(weakAs<TurnPageDelegate>());
    view()->addSubview(_pageCT);
    // The page turner was added after the dimming layer, so it is moved to the bottom; otherwise
    // it would cover that layer.
    view()->sendSubviewToBack(_pageCT);

    auto theme = defaults.stringForKey("theme");
    // A missing or unknown theme is rewritten as "day", so the stored value is one of the two
    // known names from here on.
    if (!theme || (*theme != "day" && *theme != "night")) defaults.setString("theme", "day");
    if (defaults.stringForKey("theme").value_or("") == "night")
        setNightBackground();
    else
        setDayBackground();

    openFirstChapter();

    // The flag is stored before the tip is shown, so the tip appears once even if the reader never
    // taps it away. The button covers the whole screen and removes itself on a tap.
    if (defaults.stringForKey("isaddtip").value_or("") != "yes") {
        defaults.setString("isaddtip", "yes");
        auto tip = ui::Button::buttonWithType(ui::ButtonType::Custom);
        tip->setFrame({0, 0, 320, h});
        tip->setBackgroundImageForState(gfx::Image::named("yindao.png"), ui::ControlState::Normal);
        tip->addTarget([](ui::Control& c) { c.removeFromSuperview(); }, ui::ControlEvents::TouchUpInside);
        _freshTip = tip;
        view()->addSubview(tip);
    }

    fnd::NotificationCenter::defaultCenter().addObserver(
        sharedAs<TurnPageViewController>(), "UIApplicationDidEnterBackgroundNotification",
        [weak = weakAs<TurnPageViewController>()](const fnd::Notification&) {
            if (auto self = weak.lock()) self->appDidEnterBackground();
        });
    _pageCT->setTipNumber(_pageCT->tipNumber() + 1);
}

// A package chapter that cannot be read, or has no id or text, leads to the damaged-package alert.
// An online chapter is only requested here; its outcome arrives in serviceFinished or
// serviceFailed.
void TurnPageViewController::openFirstChapter() {
    if (isLocal_) {
        if (bookIdLocal_.empty() || bagId_.empty()) {
            alertBagErrorBerforeExit();
            return;
        }
        // Without a chapter file to return to, reading starts at the package's first chapter.
        auto item = chapFilename_.empty()
                        ? ReadLocalService::getFirstChapterOfBookidAndBagid(bookIdLocal_, bagId_)
                        : ReadLocalService::getChapterOfBookidAndBagidAndChapterfile(bookIdLocal_, bagId_,
                                                                                     chapFilename_);
        if (!item || item->chapterid().empty() || item->chapterContent().empty()) {
            alertBagErrorBerforeExit();
            return;
        }
        _chapterItemLocal = item;
        cutLines(item->chapterContent());
        // The length is counted in UTF-16 units because writePosition stores param2 in the same
        // unit; a byte count would not match for Chinese text.
        refreshPageAtIndex(restoredPage(gfx::unicode::utf16(item->chapterContent()).size()));
        refreshMenu();
        PVService::sharedPVService()->setPV("param_tch_ios1_01");
        // Each package opening is counted once in general, and a second time by entry kind for
        // these three kinds.
        if (jumpFrom_ == kFromCoverRead) PVService::sharedPVService()->setPV("param_tch_ios1_15");
        if (jumpFrom_ == kFromHistory) PVService::sharedPVService()->setPV("param_tch_ios1_16");
        if (jumpFrom_ == kFromCoverList) PVService::sharedPVService()->setPV("param_tch_ios1_17");
        return;
    }
    requestOnline(bookId_, chapterId_, true, false, kSelf);
}

// Replaces the lines but leaves _currentIndex alone, so each caller refreshes the page straight
// afterwards.
void TurnPageViewController::cutLines(const std::string& text) {
    lineArray_ = CutPage::sharedCutPage().resolveFromFunc(std::string_view(text), kSelf);
}

// A saved position past the end of its chapter (the text got shorter, or a row says more than 100 %)
// opens the last page.
int TurnPageViewController::clampedPage(long long page) const {
    // With no pages at all, last is -1 and the result is still 0.
    const long long last = getPageCount() - 1;
    if (page > last) page = last;
    return page < 0 ? 0 : int(page);
}

// param1_ is an exact character index only while the text has the length it was saved with,
// param2_ + 1. A param2_ of 0 means no length is known, and the index is used as it stands.
int TurnPageViewController::restoredPage(size_t deliveredLength) const {
    if (param2_ != 0 && deliveredLength != size_t(param2_) + 1) {
        // Keeps the same share of the chapter when the length differs. With 10 pages, param1_ 500
        // and param2_ 999, a text of 1200 units gives 5000 / 999 = 5, minus 1, so page index 4.
        // The product is computed as long long so that it cannot overflow an int.
        const long long page = (long long)getPageCount() * param1_ / param2_ - 1;
        return clampedPage(page);
    }
    return clampedPage(getPageindexFromStartindex(param1_));
}

// The service is created once and takes jumpFrom_ at that moment, so the entry kind has to be set
// before the first request.
void TurnPageViewController::ensureService() {
    if (_serviceOnline) return;
    _serviceOnline = ReadOnLineService::initWithFrom(jumpFrom_);
    _serviceOnline->setDelegate(weakAs<ServiceDelegate>());
}

// The callbacks receive only a handle, so what they need to know about the request is kept in
// these two flags. They are set before the call because serviceStarted reads the first one.
void TurnPageViewController::requestOnline(const std::string& bookid, const std::string& chapterid,
                                           bool visible, bool previous, const std::string& fromFunc) {
    ensureService();
    _isNeedLoadingAnimation = visible;
    _isPreRequest = previous;
    _serviceOnline->getContentOfBookidAndChapterIdFromFunc(bookid, chapterid, fromFunc);
}

// Compares chapter ids only and returns null on a miss; the list is short enough for a plain scan.
std::shared_ptr<ServiceItem> TurnPageViewController::cachedChapter(const std::string& chapterid) const {
    for (const auto& item : _serviceArray)
        if (item->ChapterId() == chapterid) return item;
    return nullptr;
}

// Keeps the list in reading order by dropping from the end opposite the insertion. Adding chapter
// 2 in front of 3, 4, 5, 6, 7 gives 2, 3, 4, 5, 6. One removal is enough, as one item enters per
// call.
void TurnPageViewController::addToCache(const std::shared_ptr<ServiceItem>& item, bool front) {
    if (front) {
        _serviceArray.insert(_serviceArray.begin(), item);
        if (_serviceArray.size() > kCacheSize) _serviceArray.pop_back();
    } else {
        _serviceArray.push_back(item);
        if (_serviceArray.size() > kCacheSize) _serviceArray.erase(_serviceArray.begin());
    }
}

// Does nothing at the last chapter, where the next id is empty, or when the next one is already
// cached. The request is not visible, so neither its start nor its failure disturbs the reader.
void TurnPageViewController::prefetchAfter(const ServiceItem& item, const std::string& fromFunc) {
    const std::string& next = item.NextChapterId();
    if (next.empty() || cachedChapter(next)) return;
    requestOnline(item.BookId(), next, false, false, fromFunc);
}

// A negative page asks for the chapter's last page. The position fields param1_ and param2_ are
// not consulted.
void TurnPageViewController::showOnline(const std::shared_ptr<ServiceItem>& item, int page) {
    currentService_ = item;
    cutLines(item->ChapterContent());
    // A chapter that yields no pages opens at 0 rather than -1.
    refreshPageAtIndex(page < 0 ? std::max(getPageCount() - 1, 0) : page);
    refreshMenu();
}

void TurnPageViewController::showLocal(const std::shared_ptr<ChapterItem>& item, int page) {
    _chapterItemLocal = item;
    cutLines(item->chapterContent());
    refreshPageAtIndex(page < 0 ? std::max(getPageCount() - 1, 0) : page);
    refreshMenu();
}

void TurnPageViewController::serviceStarted(int) {
    if (_isNeedLoadingAnimation) showFireWheel();
}

// A visible reply is displayed and then cached; a silent one only goes into the cache.
void TurnPageViewController::serviceFinished(int handle) {
    // A reply that is not a chapter (not XML, cut short, no text) fails like a lost connection; it
    // neither changes the mode nor enters the cache.
    if (!_serviceOnline || !_serviceOnline->lastReplyWasChapter()) {
        serviceFailed(handle);
        return;
    }
    // Switched before the page is refreshed, because shownPlace and writePosition use this flag to
    // choose between the package chapter and currentService_.
    isLocal_ = false;
    // A copy of its own: the service's chapter changes with the next reply.
    auto item = std::make_shared<ServiceItem>(_serviceOnline->chapter());
    // Read now because prefetchAfter below may start another request, which overwrites
    // _isPreRequest before addToCache needs it.
    const bool previous = _isPreRequest;
    if (_isNeedLoadingAnimation) {
        currentService_ = item;
        hideFireWheel();
        cutLines(item->ChapterContent());
        // Opens the chapter at its end, and clears the flag so that it applies to this chapter
        // alone.
        if (_isPreTurnPage) {
            refreshPageAtIndex(std::max(getPageCount() - 1, 0));
            _isPreTurnPage = false;
        } else {
            refreshPageAtIndex(restoredPage(gfx::unicode::utf16(item->ChapterContent()).size()));
        }
        refreshMenu();
        // viewDidLoad clears this flag, so the first chapter to arrive only sets it and the
        // following ones announce their names.
        if (_isAlertChapName)
            alertChapName(item->ChapterName());
        else
            _isAlertChapName = true;
        prefetchAfter(*item, kSelf);
    }
    addToCache(item, previous);
}

// A failed silent fetch is ignored: the chapter is simply not cached. After a visible one the old
// lines are still in place, so the page that was being read is drawn again.
void TurnPageViewController::serviceFailed(int) {
    if (!_isNeedLoadingAnimation) return;
    hideFireWheel();
    alert("哎呀，网络好像有问题");
    refreshPageAtIndex(_currentIndex);
}

// isLocal_ is left alone until a chapter really arrives, so a failed load keeps a package chapter
// in its own mode.
void TurnPageViewController::reLoadOnlineOfBookidAndChapteridAndWordindex(const std::string& bookid,
                                                                          const std::string& chapterid,
                                                                          int wordindex) {
    bookId_ = bookid;
    chapterId_ = chapterid;
    param1_ = wordindex;
    // Zero makes restoredPage take wordindex as an exact character index instead of scaling it.
    param2_ = 0;
    requestOnline(bookid, chapterid, true, false, kSelf);
}

void TurnPageViewController::reLoadLocalOfBookidAndBagidAndChapterfileAndWordindex(
    const std::string& bookid, const std::string& bagid, const std::string& chapterfile, int wordindex) {
    isLocal_ = true;
    bookIdLocal_ = bookid;
    bagId_ = bagid;
    chapFilename_ = chapterfile;
    auto item = ReadLocalService::getChapterOfBookidAndBagidAndChapterfile(bookid, bagid, chapterfile);
    if (!item || item->chapterid().empty() || item->chapterContent().empty()) return;
    _chapterItemLocal = item;
    cutLines(item->chapterContent());
    // The page comes directly from wordindex; the entry fields param1_ and param2_ play no part.
    refreshPageAtIndex(getPageindexFromStartindex(wordindex));
    refreshMenu();
}

// For a package the argument is a chapter file name, looked up in the package of the shown
// chapter; online it is a chapter id. Both open the chapter at its start.
void TurnPageViewController::reLoadByIdOrName(const std::string& idOrName) {
    if (isLocal_) {
        if (!_chapterItemLocal) return;
        auto item = ReadLocalService::getChapterOfBookidAndBagidAndChapterfile(
            bookIdLocal_, _chapterItemLocal->bagid(), idOrName);
        if (!item || item->chapterid().empty() || item->chapterContent().empty()) return;
        showLocal(item, 0);
        return;
    }
    param1_ = 0;
    param2_ = 0;
    // Before any online chapter has arrived, the book id from the entry fields is used.
    requestOnline(currentService_ ? currentService_->BookId() : bookId_, idOrName, true, false, kSelf);
}

void TurnPageViewController::refresh() {
    refreshPageAtIndex(_currentIndex);
}

// The pending timed write is cancelled first, since this save covers the same page. If nothing
// could be written, the record of the last kept place stays as it was.
void TurnPageViewController::saveBookMark() {
    keepTimer_.reset();
    if (!writePosition(PositionWrite::Save)) return;
    placeKept_ = shownPlace();
    rowMoved_ = true;
}

// Returns false without touching the store when no line is on screen or a required value is
// missing, and callers then leave their own records unchanged.
bool TurnPageViewController::writePosition(PositionWrite how) {
    const TurnLabelLineInfo* first = getFirstLineInScreen();
    if (!first) return false;
    const bool keep = how != PositionWrite::Save;
    const bool inPlace = how == PositionWrite::KeepInPlace;
    data store;
    if (isLocal_) {
        const auto& c = _chapterItemLocal;
        if (!c || !present(bookIdLocal_) || !present(c->bookName()) || !present(c->chapterfile()) ||
            !present(c->chapterName()) || !present(authorLocal_) || !present(c->bagid()) ||
            !present(c->chapterContent()))
            return false;
        // Stored as length minus 1: a text of 1000 units is saved as 999, and restoredPage adds
        // the 1 back when comparing.
        const int length = int(gfx::unicode::utf16(c->chapterContent()).size());
        if (keep) {
            store
                .keepLocalPosition_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndBagidAndParam1AndParam2InPlaceFromFunc(
                    bookIdLocal_, c->bookName(), c->chapterfile(), c->chapterName(), authorLocal_, c->bagid(),
                    first->startIndex(), length - 1, inPlace, kSelf);
            return true;
        }
        store
            .saveLocalBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndBagidAndParam1AndParam2FromFunc(
                bookIdLocal_, c->bookName(), c->chapterfile(), c->chapterName(), authorLocal_, c->bagid(),
                first->startIndex(), length - 1, kSelf);
        return true;
    }
    const auto& s = currentService_;
    // Present means the reply carried the field; an empty one counts (a book without a cover picture
    // has an empty ImageUrl).
    if (!s) return false;
    for (ChapterField f : {ChapterField::BookId, ChapterField::BookName, ChapterField::ChapterId,
                           ChapterField::ChapterName, ChapterField::NumChapter, ChapterField::Author,
                           ChapterField::ImageUrl, ChapterField::Percent, ChapterField::ChapterContent})
        if (!s->has(f)) return false;
    // An empty text passes the presence check above but would be stored with a length of -1, so it
    // is refused here.
    if (s->ChapterContent().empty()) return false;
    const int length = int(gfx::unicode::utf16(s->ChapterContent()).size());
    if (keep) {
        store
            .keepOnlinePosition_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndImgurlAndProgressAndParam1AndParam2InPlaceFromFunc(
                s->BookId(), s->BookName(), s->ChapterId(), s->ChapterName(), s->Author(), s->ImageUrl(),
                s->Percent(), first->startIndex(), length - 1, inPlace, kSelf);
        return true;
    }
    store
        .saveOnlineBookmark_BookidAndBooknameAndChapteridAndChapternameAndAuthorAndUseridAndImgurlAndProgressAndParam1AndParam2FromFunc(
            s->BookId(), s->BookName(), s->ChapterId(), s->ChapterName(), s->Author(), std::string(),
            s->ImageUrl(), s->Percent(), first->startIndex(), length - 1, kSelf);
    return true;
}

// Includes the kind, so a package chapter and an online one never compare equal, even with the
// same ids and start.
std::optional<TurnPageViewController::ShownPlace> TurnPageViewController::shownPlace() const {
    const TurnLabelLineInfo* first = getFirstLineInScreen();
    if (!first) return std::nullopt;
    if (isLocal_) {
        if (!_chapterItemLocal) return std::nullopt;
        return ShownPlace{true, bookIdLocal_, _chapterItemLocal->chapterfile(), first->startIndex()};
    }
    if (!currentService_) return std::nullopt;
    return ShownPlace{false, currentService_->BookId(), currentService_->ChapterId(), first->startIndex()};
}

// The place where the screen opened is treated as already kept, so merely opening a book starts no
// timed write.
void TurnPageViewController::shownPageChanged() {
    auto place = shownPlace();
    if (!place) return;
    if (!placeSeen_) {
        placeSeen_ = true;
        placeKept_ = std::move(place);
        return;
    }
    // A running timer is not restarted, so steady page turning cannot postpone the write. Turns at
    // 0, 0.3 and 0.7 seconds lead to one write about a second after the first, holding the page of
    // the third.
    if (place == placeKept_ || keepTimer_) return;
    keepTimer_ = fnd::Timer::scheduled(kKeepPositionSeconds, false,
                                       [weak = weakAs<TurnPageViewController>()](fnd::Timer&) {
                                           if (auto self = weak.lock()) self->keepShownPosition();
                                       });
}

// Reads the place again when the timer fires, so a reader who has turned back to the kept page
// causes no write.
void TurnPageViewController::keepShownPosition() {
    auto place = shownPlace();
    if (!place || place == placeKept_) return;
    // When the write is refused, placeKept_ keeps its old value and a later page change can try
    // again.
    if (!writePosition(rowMoved_ ? PositionWrite::KeepInPlace : PositionWrite::Keep)) return;
    placeKept_ = std::move(place);
    rowMoved_ = true;
}

// Saves at once instead of waiting for the timer, because the system may suspend or end the
// application in the background.
void TurnPageViewController::appDidEnterBackground() {
    saveBookMark();
}

void TurnPageViewController::alertBagErrorBerforeExit() {
    alertShown_ = ui::make<ui::AlertView>("警告", "抱歉！此书包已损坏..", weakAs<ui::AlertViewDelegate>(),
                                          "确定", std::vector<std::string>{});
    // This tag tells the click handler to leave the screen instead of treating the answer as a
    // package offer.
    alertShown_->setTag(kBagErrorAlertTag);
    alertShown_->show();
}

// Every alert of this screen answers here and is told apart by its tag. The damaged-package alert
// closes the reader whichever button is pressed; other tags go to answerOffer.
void TurnPageViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) {
    if (alertView.tag() != kBagErrorAlertTag) {
        answerOffer(alertView.tag(), buttonIndex);
        return;
    }
    // The controller is held in a local so that its bar can still be restored after this screen
    // has been popped.
    if (auto nav = navigationController()) {
        nav->popViewControllerAnimated(true);
        nav->setNavigationBarHiddenAnimated(false, false);
        nav->navigationBar()->setFrame({0, 20, 320, 44});
    }
    // Undoes the hiding done in viewWillAppear.
    ui::Application::shared().setStatusBarHidden(false);
}

void TurnPageViewController::viewWillAppear(bool animated) {
    BaseViewControllerViewController::viewWillAppear(animated);
    ui::Application::shared().setStatusBarHiddenWithAnimation(true, ui::StatusBarAnimation::Fade);
    if (auto delegate = app())
        if (auto tabs = delegate->tabbarController()) tabs->setTabBarHiddenAnimated(true, false);
    SingletonState::sharedStateInstance().setError_class(className());
    if (auto nav = navigationController()) nav->setNavigationBarHiddenAnimated(true, false);
    // Every appearance starts with the page alone: the bars and the popup off screen.
    if (_topMenu) _topMenu->setFrame({0, -44, 320, 44});
    // A top edge equal to the screen height puts the bar just below the visible area, as -44 puts
    // the top bar just above it.
    if (_bottomMenu) _bottomMenu->setFrame({0, screenHeight(), 320, 44});
    hideSettingsPopup();
    if (_pageCT) {
        _pageCT->setTipNumber(_pageCT->tipNumber() + 1);
        _pageCT->setIshidden(false);
    }
}

void TurnPageViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    SingletonState::sharedStateInstance().setError_class(kSelf);
}

// Also runs when another screen is pushed on top, so the position is saved then too, not only when
// the reader is closed.
void TurnPageViewController::viewWillDisappear(bool animated) {
    BaseViewControllerViewController::viewWillDisappear(animated);
    ui::Application::shared().setIdleTimerDisabled(false);
    saveBookMark();
}
