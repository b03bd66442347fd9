/*
 * Shows a book's comments and joins further pages onto the rows already loaded. A first load, a
 * pull and the footer button all use one service, and isMoreCom_ tells the shared reply handlers
 * whether to append or to replace. The table is built at load but goes on screen only with the
 * first reply or failure. Row heights are measured in the height callback and kept in harray_,
 * where the cell callback reads them, so heights must be asked before cells.
 */
#include "book/MoreCommentViewController.h"

#include "book/CoverViews.h"
#include "book/DetailViewController.h"
#include "book/WriteViewController.h"
#include "foundation/DateFormatter.h"
#include "foundation/TextValue.h"
#include "frame/ScreenRegistry.h"
#include "frame/ScreenRequests.h"
#include "gfx/TextMeasurer.h"
#include "service/PVService.h"
#include "service/SingletonState.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "util/Utils.h"

MoreCommentViewController::MoreCommentViewController() = default;

void MoreCommentViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::white(244 / 255.0));
    harray_.clear();
    dataArr_.clear();
    // The table starts 70 points above the view because its pull-down header is 70 high: -70 + 70
    // puts the first row at 0 and leaves the header out of sight until a pull. It has no superview
    // yet; showTable adds it.
    myTabView_ = makePlainList({0, -70, 320, tall() ? 574.0 : 486.0});

    footView_ = ui::make<ui::ImageView>(gfx::Rect(0, 0, 320, 40));
    footView_->setBackgroundColor(gfx::Color::clear());
    footView_->setUserInteractionEnabled(true);
    auto more = cover::customButton({0, 0, 320, 40});
    more->setTitleForState("浏览更多评论", ui::ControlState::Normal);
    more->setTitleColorForState(gfx::Color::grayColor(), ui::ControlState::Normal);
    more->titleLabel()->setFont(gfx::Font::systemFont(15));
    cover::onTouchUp(more, weakAs<MoreCommentViewController>(),
                     [](MoreCommentViewController& self, ui::Control&) { self.moreComment(); });
    footView_->addSubview(more);
    indic_ = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    indic_->setFrame({75, 5, 30, 30});
    indic_->setHidesWhenStopped(true);
    footView_->addSubview(indic_);
    myTabView_->setTableFooterView(footView_);
    retryHint_ = cover::label({0, 40, 320, 20}, kRetryHint, gfx::Font::systemFont(15),
                              gfx::Color::rgb255(119, 119, 119), gfx::TextAlignment::Center);
    retryHint_->setHidden(true);

    currentPageIndex_ = 1;
    creatBackBtn_();
    customTitleView();
    service_ = std::make_shared<MoreCommentService>();
    // The delegate has to be in place before getData sends the first request, since the reply
    // reaches this screen only through it.
    service_->setDelegate(weakAs<ServiceDelegate>());
    getData("1");
}

void MoreCommentViewController::customTitleView() {
    navigationItem()->setTitleView(cover::label({0, 0, 200, 44}, "评论", gfx::Font::boldSystemFont(16),
                                                gfx::Color::white(216 / 255.0), gfx::TextAlignment::Center));
}

void MoreCommentViewController::creatBackBtn_() {
    auto back = Utils::BackBtn({0, 4.5, 26, 25});
    back->setBackgroundImageForState(cover::image("back_2.3.png"), ui::ControlState::Highlighted);
    cover::onTouchUp(back, weakAs<MoreCommentViewController>(),
                     [](MoreCommentViewController& self, ui::Control&) { self.backActionff(); });
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(back));
    auto write = cover::customButton({0, 4.5, 18, 18});
    write->setBackgroundImageForState(cover::image("recomment_1.png"), ui::ControlState::Normal);
    write->setBackgroundImageForState(cover::image("recomment_2.png"), ui::ControlState::Highlighted);
    write->titleLabel()->setFont(gfx::Font::systemFont(14));
    cover::onTouchUp(write, weakAs<MoreCommentViewController>(),
                     [](MoreCommentViewController& self, ui::Control&) { self.writeComment(); });
    navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(write));
}

void MoreCommentViewController::viewWillAppear(bool animated) {
    BaseViewControllerViewController::viewWillAppear(animated);
    // Draws the rows again from dataArr_ without a request. dataArr() hands out the list itself,
    // so a comment put in from outside shows only after such a reload.
    if (isfromWrite_ && myTabView_) myTabView_->reloadData();
}

void MoreCommentViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHiddenAnimated(false, false);
        nav->navigationBar()->setFrame({0, 20, 320, 44});
    }
    SingletonState::sharedStateInstance().setError_class("MoreCommentViewController");
}

// Sends an empty anchor, so the page is chosen by number. The old rows stay until a good reply
// replaces them; a failed reload therefore leaves them on screen.
void MoreCommentViewController::getData(const std::string& page) {
    // A reload replaces a further page in flight: its reply, which would be appended, never comes.
    if (isMoreCom_) {
        isMoreCom_ = false;
        indic_->stopAnimating();
    }
    service_->getDataPagesizeBbsidBbs_rand_num(bookId_, "40", "", page);
}

void MoreCommentViewController::moreComment() {
    PVService::sharedPVService()->setPV("param_tch_ios2_07");
    isMoreCom_ = true;
    ++currentPageIndex_;
    if (dataArr_.empty() || !dataArr_.back()) {
        alert1("数据有误，请重新刷新数据..");
        return;
    }
    // The last row's id anchors the next page. After a first page of 40 comments, the id of row 39
    // goes out together with page "2".
    service_->getDataPagesizeBbsidBbs_rand_num(bookId_, "40", dataArr_.back()->bbsId.value_or(""),
                                               fnd::format("%d", currentPageIndex_));
}

// If the screen just below is the editor, this returns to it instead of stacking a second one. For
// a stack of cover, editor, comments, the editor is at size - 2 = 1 and one pop reaches it.
void MoreCommentViewController::writeComment() {
    PVService::sharedPVService()->setPV("param_tch_ios2_08");
    auto nav = navigationController();
    if (!nav) return;
    const auto& stack = nav->viewControllers();
    if (stack.size() >= 2 && std::dynamic_pointer_cast<WriteViewController>(stack[stack.size() - 2])) {
        nav->popViewControllerAnimated(true);
        return;
    }
    ScreenRegistry::push(nav.get(), screen::CommentEditor{bookId_});
}

// When the cover page lies two screens below, back skips the screen between: from cover, editor,
// comments it lands on the cover and not in the editor. The size test must come before the
// subtraction, because size - 3 on a shorter stack would wrap round to a huge index.
void MoreCommentViewController::backActionff() {
    auto nav = navigationController();
    if (!nav) return;
    const auto& stack = nav->viewControllers();
    if (stack.size() >= 3)
        if (auto cover = std::dynamic_pointer_cast<DetailViewController>(stack[stack.size() - 3])) {
            nav->popToViewControllerAnimated(cover, true);
            return;
        }
    nav->popViewControllerAnimated(true);
}

void MoreCommentViewController::reloadTableViewDataSource() {
    _reloading = true;
}

// Lowers the flag before telling the header that loading is over, so a header that asks again is
// answered with false. The header does not exist until showTable has run, hence the test.
void MoreCommentViewController::doneLoadingTableViewData() {
    _reloading = false;
    if (_refreshHeaderView) _refreshHeaderView->egoRefreshScrollViewDataSourceDidFinishedLoading(*myTabView_);
}

// Runs for both kinds of request; the small indicator in the footer turns only for a further page.
void MoreCommentViewController::serviceStarted(int) {
    showFireWheel();
    if (isMoreCom_) indic_->startAnimating();
}

// Pass true when there is no further page to offer: the table grows by 35 points (574 to 609, or
// 486 to 521) and the footer button disappears. The footer is hidden, not taken off the table, so
// a later reload can bring it back.
void MoreCommentViewController::tableFrame(bool everything) {
    if (everything)
        myTabView_->setFrame({0, -70, 320, tall() ? 609.0 : 521.0});
    else
        myTabView_->setFrame({0, -70, 320, tall() ? 574.0 : 486.0});
    footView_->setHidden(everything);
}

void MoreCommentViewController::serviceFinished(int handle) {
    // The request itself succeeded here, but a reply that is not XML holds no comments to show.
    // This must come before any change to the rows, so that the failure path finds them,
    // isMoreCom_ and the page number as they were.
    if (!service_->replyParsed) {
        serviceFailed(handle);
        return;
    }
    hideFireWheel();
    if (isMoreCom_) {
        indic_->stopAnimating();
        isMoreCom_ = false;
    } else {
        // The old count has to go with the old rows. Without this, a reload that brings 40
        // comments again would match the 40 remembered from before and be taken for a page that
        // added nothing, hiding the footer.
        cccount_ = 0;
        dataArr_.clear();
        currentPageIndex_ = 1;
    }
    for (const auto& item : service_->commentList) dataArr_.push_back(item);
    const int rows = static_cast<int>(dataArr_.size());
    // Two signs end the paging. With a total of 95 the rows go 40, 80, 95 and the footer goes at
    // 95. If only 90 ever arrive, the next reply leaves 90 rows, equal to cccount_, and ends it
    // too. An empty first page matches as well, 0 against 0.
    tableFrame(fnd::intValue32(service_->totalCount.value_or("")) == rows || cccount_ == rows);
    retryHint_->setHidden(true);
    // Must precede the header calls below: on the first reply this is what creates
    // _refreshHeaderView, which is then used without a test.
    showTable();
    myTabView_->reloadData();
    _refreshHeaderView->refreshLastUpdatedDate();
    doneLoadingTableViewData();
    if (dataArr_.empty()) {
        auto empty =
            ui::make<ui::AlertView>("温馨提示", "还没评论，赶紧抢沙发吧!", weakAs<ui::AlertViewDelegate>(),
                                    "取消", std::vector<std::string>{"确定"});
        empty->setTag(kEmptyAlertTag);
        empty->show();
    }
    // Remembered only after the comparison above, so that the next reply is measured against this
    // one.
    cccount_ = rows;
}

// Can be called after each reply: views already on screen are not added again and the header is
// made once. The hint is added after the table and so lies over it.
void MoreCommentViewController::showTable() {
    if (!myTabView_->superview()) view()->addSubview(myTabView_);
    if (!retryHint_->superview()) view()->addSubview(retryHint_);
    if (_refreshHeaderView) return;
    _refreshHeaderView = ui::make<EGORefreshTableDownOull>(gfx::Rect(0, 0, 320, 70));
    _refreshHeaderView->setDelegate(weakAs<EGORefreshTableHeaderDelegateDown>());
    _refreshHeaderView->setBackgroundColor(gfx::Color::clear());
    myTabView_->setTableHeaderView(_refreshHeaderView);
}

void MoreCommentViewController::serviceFailed(int) {
    hideFireWheel();
    alert("哎呀，网络好像有问题");
    // A failed further page keeps its rows and takes back the step moreComment made. From page 2 a
    // tap makes the number 3, the failure returns it to 2, and the next tap asks for page 3 again.
    if (isMoreCom_) {
        indic_->stopAnimating();
        --currentPageIndex_;
        isMoreCom_ = false;
        return;
    }
    // A failed first page leaves the page empty, not without its table: the pull-down header is there
    // to ask again, and the page says so.
    if (dataArr_.empty()) {
        // Hides the footer as well, because without a last comment there is no anchor from which
        // to ask for a further page.
        tableFrame(true);
        showTable();
        myTabView_->reloadData();
        retryHint_->setHidden(false);
    }
    if (_refreshHeaderView) _refreshHeaderView->refreshLastUpdatedDate();
    doneLoadingTableViewData();
}

// Only the alert for a book without comments is handled. Its cancel button, index 0, leaves the
// screen; the other, index 1, opens the editor.
void MoreCommentViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) {
    if (alertView.tag() != kEmptyAlertTag) return;
    if (buttonIndex == 0)
        backActionff();
    else if (buttonIndex == 1)
        writeComment();
}

void MoreCommentViewController::egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableDownOull&) {
    // The flag goes up before the request, so the header is told that loading runs from the moment
    // of the pull until doneLoadingTableViewData lowers it.
    reloadTableViewDataSource();
    getData("1");
}

std::optional<bool> MoreCommentViewController::egoRefreshTableHeaderDataSourceIsLoading(
    EGORefreshTableDownOull&) {
    return _reloading;
}

std::optional<double> MoreCommentViewController::egoRefreshTableHeaderDataSourceLastUpdated(
    EGORefreshTableDownOull&) {
    return fnd::now();
}

void MoreCommentViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (_refreshHeaderView) _refreshHeaderView->egoRefreshScrollViewDidScroll(scrollView);
}

void MoreCommentViewController::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool) {
    if (_refreshHeaderView) _refreshHeaderView->egoRefreshScrollViewDidEndDragging(scrollView);
}

int MoreCommentViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(dataArr_.size());
}

// Measures the text at the width and font the cell uses and adds 40 for what surrounds it: 10
// above the text, 5 between text and name, the 20-point name line and 5 below. A text 32 high
// gives a row of 72. A missing comment or text counts as height 0.
std::optional<double> MoreCommentViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                         const ui::IndexPath& indexPath) {
    const size_t row = static_cast<size_t>(std::max(0, indexPath.row));
    double h = 0;
    if (row < dataArr_.size() && dataArr_[row] && dataArr_[row]->bbsContent)
        h = gfx::TextMeasurer::shared()
                .sizeOfText(std::string_view(*dataArr_[row]->bbsContent), gfx::Font::systemFont(13),
                            {305, 2000}, gfx::LineBreakMode::WordWrap)
                .height;
    // The list grows by one at its end, so heights have to be asked in row order: a row beyond the
    // end is measured but not kept. Rows asked again overwrite their entry, which brings heights
    // up to date after a reload that replaced the comments.
    if (row == harray_.size())
        harray_.push_back(h);
    else if (row < harray_.size())
        harray_[row] = h;
    return h + 40;
}

std::shared_ptr<ui::TableViewCell> MoreCommentViewController::cellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell");
    cell->setBackgroundColor(gfx::Color::clear());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const size_t row = static_cast<size_t>(std::max(0, indexPath.row));
    // Without a stored height the text and the lines under it cannot be placed, so such a row
    // comes back as a blank cell.
    if (row >= dataArr_.size() || row >= harray_.size() || !dataArr_[row]) return cell;
    const MoreCommentItem& item = *dataArr_[row];
    const double h = harray_[row];
    auto content = cell->contentView();
    // Width 305, system font 13 and word wrapping must stay the same as in
    // heightForRowAtIndexPath. A change on one side only would cut the text off or leave a gap
    // under it.
    auto text = cover::label({12, 10, 305, h}, item.bbsContent.value_or(""), gfx::Font::systemFont(13),
                             gfx::Color::blackColor());
    text->setNumberOfLines(0);
    text->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    content->addSubview(text);
    const gfx::Color grey = gfx::Color::white(0.4);
    content->addSubview(cover::label({12, h + 15, 160, 20}, "书友 : " + item.bbsIdUserName.value_or(""),
                                     gfx::Font::systemFont(11), grey));
    std::string when;
    // A comment without a time gets an empty label instead of a date.
    if (item.bbsTime) {
        fnd::DateFormatter formatter;
        formatter.setDateFormat("yy-MM-dd HH:mm");
        when = formatter.stringFromDate(fnd::floatValue(*item.bbsTime));
    }
    content->addSubview(cover::label({238, h + 15, 120, 20}, when, gfx::Font::systemFont(11), grey));
    content->addSubview(cover::imageView({0, h + 41, 320, 1}, "directoryLine.png"));
    return cell;
}
