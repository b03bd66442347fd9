/*
 * Feeds a self-scrolling table from two lists: dataArray_ holds every fetched comment in arrival
 * order, cellDataArr_ those already shown, in reverse. The shown list is the front part of the
 * fetched one turned round, so its size is also the index of the next comment to reveal. The table
 * calls addData, which reveals one comment or asks the service for more; replies come back through
 * serviceFinished and failures through serviceFailed, which arranges a retry. shown_ and the
 * table's window gate this work, and retryPending_ carries an owed retry across a disappearance.
 */
#include "book/HotRecommentViewController.h"

#include "book/CoverViews.h"
#include "book/JSTwitterCoreTextView.h"
#include "foundation/DateFormatter.h"
#include "foundation/RunLoop.h"
#include "foundation/TextValue.h"
#include "frame/ScreenRegistry.h"
#include "frame/ScreenRequests.h"
#include "gfx/TextMeasurer.h"
#include "gfx/Unicode.h"
#include "service/SingletonState.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/TableViewCell.h"
#include "ui/Window.h"
#include "util/Utils.h"

namespace {

void crumb(const std::string& value) {
    SingletonState::sharedStateInstance().setError_class(value);
}

const gfx::EdgeInsets kTextMargins{5, 5, 0, 0};

gfx::Font commentFont() {
    return gfx::Font::fontWithNameSize("Helvetica", 14);
}

// Removes every bracket, inner ones too: "《a《b》" becomes "ab". The search resumes at the same
// position because erasing moves the following text there.
std::string withoutBrackets(std::string text) {
    for (const std::string mark : {"《", "》"})
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
            text.erase(at, mark.size());
    return text;
}

}  // namespace

HotRecommentViewController::HotRecommentViewController() = default;

HotRecommentViewController::~HotRecommentViewController() {
    fnd::RunLoop::main().cancelPrevious(this);
}

void HotRecommentViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    myTabView_ = ui::make<DAAutoTableView>(gfx::Rect(0, 0, 320, tall() ? 508.0 : 415.0));
    myTabView_->setBackgroundColor(gfx::Color::clear());
    myTabView_->setDelegate(weakAs<ui::TableViewDelegate>());
    myTabView_->setDataSource(weakAs<ui::TableViewDataSource>());
    myTabView_->setAddDataDelegate(weakAs<tabViewAddDataDelegate>());
    myTabView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    view()->addSubview(myTabView_);
    service_ = std::make_shared<HotRecommentService>();
    service_->setDelegate(weakAs<ServiceDelegate>());
    service_->getDataPageSize("0", "100");
    dataArray_.clear();
    rowHeightArr_.clear();
    cellDataArr_.clear();
    setTitle("大家都在说...");
    auto backButton = Utils::BackBtn();
    cover::onTouchUp(backButton, weakAs<HotRecommentViewController>(),
                     [](HotRecommentViewController& self, ui::Control&) { self.back(); });
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(backButton));
    isFirst_ = true;
    retryHint_ = cover::customButton(myTabView_->bounds());
    retryHint_->setTitleForState(kRetryHint, ui::ControlState::Normal);
    retryHint_->setTitleColorForState(gfx::Color::rgb255(119, 119, 119), ui::ControlState::Normal);
    retryHint_->titleLabel()->setFont(gfx::Font::systemFont(15));
    cover::onTouchUp(retryHint_, weakAs<HotRecommentViewController>(),
                     [](HotRecommentViewController& self, ui::Control&) { self.askAgain(); });
}

void HotRecommentViewController::viewWillAppear(bool animated) {
    BaseViewControllerViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHiddenAnimated(false, false);
        nav->navigationBar()->setFrame({0, 20, 320, 44});
        nav->navigationBar()->setBackgroundImageForBarMetrics(cover::image("topBgAndCover.png"),
                                                              ui::BarMetrics::Default);
    }
    setTabBarHiddenAnimated(true, false);
}

void HotRecommentViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    shown_ = true;
    crumb("HotRecommentViewController");
    myTabView_->startScrolling();
    // viewDidDisappear cancels the waiting retry but leaves retryPending_ set, so coming back
    // starts a full new wait of 60 seconds.
    if (retryPending_)
        fnd::RunLoop::main().after(kRetryDelay, sharedAs<HotRecommentViewController>(),
                                   [weak = weakAs<HotRecommentViewController>()] {
                                       if (auto self = weak.lock()) self->requestDataAgain();
                                   });
}

void HotRecommentViewController::viewWillDisappear(bool animated) {
    BaseViewControllerViewController::viewWillDisappear(animated);
    myTabView_->stopScrolling();
}

void HotRecommentViewController::viewDidDisappear(bool animated) {
    BaseViewControllerViewController::viewDidDisappear(animated);
    shown_ = false;
    myTabView_->stopScrolling();
    fnd::RunLoop::main().cancelPrevious(this);
}

// Needs both signs: shown_ follows the appear and disappear callbacks, while the window test
// catches a table that is in no window. The pointer is tested first because it is null before
// viewDidLoad.
bool HotRecommentViewController::onScreen() const {
    return shown_ && myTabView_ && myTabView_->window();
}

void HotRecommentViewController::startScrollingIfShown() {
    if (onScreen()) myTabView_->startScrolling();
}

void HotRecommentViewController::back() {
    myTabView_->stopScrolling();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    setTabBarHiddenAnimated(false, false);
}

// The next start is the time of the last fetched comment, not of the last shown one. An empty
// wall, a null entry or a comment without a time falls back to "0", the start of the first fetch.
void HotRecommentViewController::fetchFromLast() {
    const std::string start =
        !dataArray_.empty() && dataArray_.back() ? dataArray_.back()->time.value_or("0") : std::string("0");
    service_->getDataPageSize(start, "100");
}

void HotRecommentViewController::addData() {
    crumb("HotRecommentViewController-addData");
    if (!onScreen()) return;
    // Nothing is left to reveal, as on an empty wall or after a first batch of 20 or fewer, so the
    // scrolling stops until something restarts it.
    if (cellDataArr_.size() >= dataArray_.size()) {
        myTabView_->stopScrolling();
        return;
    }
    // With 100 fetched and 94 shown, 6 are left and one more is revealed; at 95 shown, 5 are left
    // and the next batch is fetched instead. The reply then does the revealing.
    if (dataArray_.size() - cellDataArr_.size() > kLowWater) {
        crumb("HotRecommentViewController-addData-22");
        revealOne();
        myTabView_->startScrolling();
        return;
    }
    crumb("HotRecommentViewController-addData-11");
    isFirst_ = false;
    fetchFromLast();
}

// Requires fewer shown than fetched, since the shown count is the index read. With 20 shown,
// dataArray_[20] becomes row 0 and the earlier rows move down by one.
void HotRecommentViewController::revealOne() {
    cellDataArr_.insert(cellDataArr_.begin(), dataArray_[cellDataArr_.size()]);
    myTabView_->reloadData();
    // Jumps without animation to the row that was first before the insert, so that the animated
    // move to row 0 slides the new comment in from above. A single row has no row 1 to jump to.
    if (cellDataArr_.size() > 1)
        myTabView_->selectRowAtIndexPathAnimatedScrollPosition(ui::IndexPath{0, 1}, false,
                                                               ui::TableViewScrollPosition::Top);
    myTabView_->selectRowAtIndexPathAnimatedScrollPosition(ui::IndexPath{0, 0}, true,
                                                           ui::TableViewScrollPosition::Top);
}

void HotRecommentViewController::serviceStarted(int) {
    // Fetches made by addData or by a timed retry stay quiet; the wheel is for the first load and
    // for the reader's own retry.
    if (isFirst_ || askedByReader_) showFireWheel();
    startScrollingIfShown();
}

void HotRecommentViewController::serviceFinished(int handle) {
    crumb("HotRecommentViewController-serviceFinished");
    // A reply that is not XML goes the failure way before any list or flag is touched, so it gets
    // the same retry as a failed request.
    if (!service_->replyParsed) {
        serviceFailed(handle);
        return;
    }
    hideFireWheel();
    retryPending_ = false;
    askedByReader_ = false;
    showRetryHint(false);
    const auto& batch = service_->hotRecommentArr;
    for (const auto& item : batch) dataArray_.push_back(item);
    if (batch.empty()) {
        crumb("HotRecommentViewController-serviceFinished-11");
        return;
    }
    if (cellDataArr_.empty()) {
        crumb("HotRecommentViewController-serviceFinished-22");
        const size_t count = std::min(dataArray_.size(), kFirstFill);
        // Fills in reverse so that later comments can go in at the front: of 100 fetched,
        // dataArray_[19] becomes row 0 and dataArray_[0] row 19. Testing i before lowering it ends
        // the loop at 0 without using a wrapped index.
        for (size_t i = count; i-- > 0;) cellDataArr_.push_back(dataArray_[i]);
        myTabView_->reloadData();
        startScrollingIfShown();
        return;
    }
    crumb("HotRecommentViewController-serviceFinished-33");
    revealOne();
    startScrollingIfShown();
}

void HotRecommentViewController::serviceFailed(int) {
    hideFireWheel();
    // Read before the next line clears the flag, or the reader's own failed retry would get no
    // alert.
    if (isFirst_ || askedByReader_) alert("哎呀，网络好像有问题");
    askedByReader_ = false;
    myTabView_->stopScrolling();
    showRetryHint(cellDataArr_.empty());
    retryPending_ = true;
    // Off screen no timer is set; retryPending_ makes viewDidAppear start it.
    if (!shown_) return;
    fnd::RunLoop::main().after(kRetryDelay, sharedAs<HotRecommentViewController>(),
                               [weak = weakAs<HotRecommentViewController>()] {
                                   if (auto self = weak.lock()) self->requestDataAgain();
                               });
}

void HotRecommentViewController::requestDataAgain() {
    crumb("HotRecommentViewController-requestDataAgain");
    // Returning with retryPending_ still set lets the next viewDidAppear arrange the retry again.
    if (!onScreen()) return;
    retryPending_ = false;
    isFirst_ = false;
    fetchFromLast();
}

void HotRecommentViewController::askAgain() {
    if (!onScreen()) return;
    // The waiting automatic retry is cancelled first, or it would send a second fetch after this
    // one.
    fnd::RunLoop::main().cancelPrevious(this);
    retryPending_ = false;
    isFirst_ = false;
    askedByReader_ = true;
    showRetryHint(false);
    fetchFromLast();
}

void HotRecommentViewController::showRetryHint(bool shown) {
    const bool showing = myTabView_->tableHeaderView() == retryHint_;
    if (shown == showing) return;
    myTabView_->setTableHeaderView(shown ? retryHint_ : nullptr);
}

int HotRecommentViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(cellDataArr_.size());
}

// Also records the measured height, which cellForRowAtIndexPath needs later: a row with no entry
// gets a bare cell there. A height is appended when its row is the next one without an entry and
// overwritten afterwards, because a reveal moves the comments to other rows.
std::optional<double> HotRecommentViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                          const ui::IndexPath& indexPath) {
    crumb("HotRecommentViewController-heightForRow");
    const size_t row = static_cast<size_t>(std::max(0, indexPath.row));
    const std::string content =
        row < cellDataArr_.size() && cellDataArr_[row] ? cellDataArr_[row]->content.value_or("") : "";
    const double h = ui::RichTextView::measureFrameHeightForText(content, commentFont(), 310, kTextMargins);
    if (row == rowHeightArr_.size()) {
        crumb("HotRecommentViewController-heightForRow-11");
        rowHeightArr_.push_back(fnd::format("%f", h));
    } else if (row < rowHeightArr_.size()) {
        crumb("HotRecommentViewController-heightForRow-22");
        rowHeightArr_[row] = fnd::format("%f", h);
    }
    // The extra 60 points hold the 35 above the text and the book button, which ends at h + 58:
    // for h = 40 the row is 100 high and the button spans 78 to 98.
    return h + 60;
}

std::shared_ptr<ui::TableViewCell> HotRecommentViewController::cellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    crumb("HotRecommentViewController-cellforrow");
    auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell");
    cell->setBackgroundColor(gfx::Color::clear());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const size_t row = static_cast<size_t>(std::max(0, indexPath.row));
    if (row >= cellDataArr_.size() || row >= rowHeightArr_.size() || !cellDataArr_[row]) return cell;
    const HotRecommentItem& item = *cellDataArr_[row];
    const double h = fnd::floatValue(rowHeightArr_[row]);
    auto content = cell->contentView();
    const gfx::Color grey = gfx::Color::grayColor();
    const std::string name = item.userName.value_or("");
    content->addSubview(Utils::getLabelWithRectTextFontTextColorTextAlignmentTextBackgroundColor(
        {5, 15, 160, 15}, gfx::Font::systemFont(15), grey, gfx::TextAlignment::Left,
        name.empty() ? "游客 : " : name + " : ", gfx::Color::clear()));
    std::string when;
    if (item.time) {
        fnd::DateFormatter formatter;
        formatter.setDateFormat("hh:mm:ss");
        when = formatter.stringFromDate(fnd::floatValue(*item.time));
    }
    content->addSubview(Utils::getLabelWithRectTextFontTextColorTextAlignmentTextBackgroundColor(
        {170, 15, 145, 15}, gfx::Font::systemFont(15), grey, gfx::TextAlignment::Right, when,
        gfx::Color::clear()));
    // The height, font and margins have to match those used in heightForRowAtIndexPath, or the
    // text would be cut off or leave a gap.
    auto text = ui::make<JSTwitterCoreTextView>(gfx::Rect(0, 35, 320, h));
    text->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    text->setDelegate(weakAs<ui::RichTextViewDelegate>());
    text->setFont(commentFont());
    text->setEdgeInsets(kTextMargins);
    text->setText(item.content.value_or(""));
    text->setUserInteractionEnabled(true);
    text->setHighlightColor(gfx::Color::white(0.8));
    text->setBackgroundColor(gfx::Color::clear());
    content->addSubview(text);
    content->addSubview(Utils::getLabelWithRectTextFontTextColorTextAlignmentTextBackgroundColor(
        {5, h + 40, 60, 15}, gfx::Font::systemFont(15), grey, gfx::TextAlignment::Left,
        "来自 : ", gfx::Color::clear()));
    const std::string title = "《" + item.bookName.value_or("") + "》";
    const gfx::Font titleFont = gfx::Font::fontWithNameSize("Arial", 15);
    // Measured with a width limit of 270, so that a button starting at 45 ends by 315, inside the
    // 320 points of the row.
    const double w =
        gfx::TextMeasurer::shared()
            .sizeOfText(std::string_view(title), titleFont, {270, 15}, gfx::LineBreakMode::WordWrap)
            .width;
    auto book = cover::customButton({45, h + 38, w, 20});
    book->setBackgroundImageForState(cover::stretched("hotReBkNameBg.png", 10, 10),
                                     ui::ControlState::Highlighted);
    // The id is copied into the handler, so the button keeps opening its own book after reveals
    // have moved the rows.
    cover::onTouchUp(book, weakAs<HotRecommentViewController>(),
                     [bookId = item.bookId.value_or("")](HotRecommentViewController& self, ui::Control&) {
                         self.gotoDetail(bookId);
                     });
    auto titleLabel = cover::label({2, 3, w, 15}, title, titleFont, gfx::Color::rgb255(72, 122, 0));
    titleLabel->setNumberOfLines(0);
    book->addSubview(titleLabel);
    content->addSubview(book);
    content->addSubview(Utils::getNoTagViewWithImageBackgroundColor(
        {0, h + 63, 320, 1}, cover::image("directoryLine.png"), gfx::Color::clear()));
    return cell;
}

void HotRecommentViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    startScrollingIfShown();
}

void HotRecommentViewController::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView,
                                                                        bool decelerate) {
    // Pulling down makes the offset negative: -70 asks again, -64 does not. This counts only while
    // the hint is up; otherwise the release just resumes the scrolling, or leaves that to
    // scrollViewDidEndDecelerating if the table is still gliding.
    if (myTabView_->tableHeaderView() == retryHint_ && scrollView.contentOffset().y <= -kPullToAskAgain) {
        askAgain();
        return;
    }
    if (!decelerate) startScrollingIfShown();
}

void HotRecommentViewController::scrollViewDidEndDecelerating(ui::ScrollView&) {
    startScrollingIfShown();
}

void HotRecommentViewController::gotoDetail(const std::string& bookId) {
    crumb("HotRecommentViewController-gotoDetail");
    ScreenRegistry::push(navigationController().get(), screen::CoverPage{.bookId = bookId});
}

void HotRecommentViewController::textViewLinkTapped(ui::RichTextView& textView, const ui::TextLink& link) {
    crumb("HotRecommentViewController-linkTapped");
    // Link ranges count UTF-16 units, so the text is converted before the cut and the piece is
    // converted back to UTF-8.
    const std::u16string units = gfx::unicode::utf16(textView.text());
    // substr throws for a start past the end but accepts one equal to it, and it shortens a length
    // that runs over.
    if (link.range.location > units.size()) return;
    const std::string matched =
        gfx::unicode::utf8(std::u16string_view(units).substr(link.range.location, link.range.length));
    ScreenRegistry::push(navigationController().get(), screen::PartnerSearch{withoutBrackets(matched)});
}
