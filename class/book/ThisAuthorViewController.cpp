/*
 * Searches books or authors by keyword and shows the hits in one list, loaded page by page.
 * segIndex_ is the mode: 2 means books and 3 authors, and the request, the reply, the row layout
 * and the tap target all branch on it. A search runs through getDate to a service, which reports
 * to serviceFinished; there the rows are appended to dataArr_ and the paging footer is kept or
 * removed. keyWord_, currentPageIndex_ and dataArr_ belong to one search and are reset together by
 * newSearch.
 */
#include "book/ThisAuthorViewController.h"

#include "book/CoverViews.h"
#include "foundation/DateFormatter.h"
#include "foundation/TextValue.h"
#include "frame/ScreenRegistry.h"
#include "frame/ScreenRequests.h"
#include "service/SingletonState.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "util/UrlImageView.h"

namespace {

const char* const kSegments[] = {"按书名", "按作者"};

gfx::Color segmentGreen() {
    return gfx::Color::rgb255(95, 121, 30);
}

}  // namespace

ThisAuthorViewController::ThisAuthorViewController() = default;

void ThisAuthorViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::rgb255(244, 234, 224));
    dataArr_.clear();
    creatSearchBox();
    myTabView_ = makePlainList({0, 30, 320, 405});
    // Must precede creatTheSegView, which places the marker and colours the titles from
    // buttonIndex_.
    buttonIndex_ = _theSegIndex;
    creatTheSegView();
    searchTf_->setText(keyWord_);
    bookSearchService_ = std::make_shared<BookNameSearchService>();
    bookSearchService_->setDelegate(weakAs<ServiceDelegate>());
    nameSearchService_ = std::make_shared<AuthorNameSearchService>();
    nameSearchService_->setDelegate(weakAs<ServiceDelegate>());
    service_ = std::make_shared<AuthorService>();
    service_->setDelegate(weakAs<ServiceDelegate>());
    sceondService_ = std::make_shared<TheSecondAuthorNameService>();
    sceondService_->setDelegate(weakAs<ServiceDelegate>());
    currentPageIndex_ = 1;
    // Comes last because the services and their delegates have to be in place. The table and the
    // segment strip are not on screen yet; the first usable reply adds them.
    getDate();
}

void ThisAuthorViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    SingletonState::sharedStateInstance().setError_class("ThisAuthorViewController");
    // The search box sits in the navigation bar, so the bar has to be visible here.
    if (auto nav = navigationController()) nav->setNavigationBarHiddenAnimated(false, true);
}

void ThisAuthorViewController::creatSearchBox() {
    auto box = cover::clearView({0, 10, 320, 30});
    auto field = cover::imageView({5, -2, 250, 35}, "search__1.png");
    field->setUserInteractionEnabled(true);
    searchTf_ = ui::make<ui::TextField>(gfx::Rect(5, 7, 242, 25));
    searchTf_->setBackgroundColor(gfx::Color::clear());
    searchTf_->setPlaceholder("请填搜索词");
    searchTf_->setReturnKeyType(ui::ReturnKeyType::Done);
    searchTf_->setDelegate(weakAs<ui::TextFieldDelegate>());
    field->addSubview(searchTf_);
    box->addSubview(field);
    auto go = cover::customButton({255, -2, 50, 35});
    go->setBackgroundImageForState(cover::image("search_Green_.png"), ui::ControlState::Normal);
    cover::onTouchUp(go, weakAs<ThisAuthorViewController>(),
                     [](ThisAuthorViewController& self, ui::Control&) { self.searchBtn(); });
    box->addSubview(go);
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(box));
}

void ThisAuthorViewController::creatTheSegView() {
    image_ = cover::imageView({0, 0, 320, 30}, "CaiDanBg_.png");
    fenGeBg_ = cover::clearView({0, 0, 320, 30});
    for (double x : {80.0, 160.0, 240.0})
        fenGeBg_->addSubview(cover::imageView({x, 0, 2, 30}, "CaiDanFenGe_.png"));
    // The marker is 37 high on a strip of 30, so it reaches 7 points over the table, which begins
    // at y 30. Its x of 80 or 160 matches the button frames below: 80 + 80 * 1 = 160 for segment
    // 1.
    selectedView_ = cover::imageView({buttonIndex_ == 1 ? 160.0 : 80.0, 0, 80, 37}, "select_2.png");
    buttonLayer_ = cover::clearView({0, 0, 320, 30});
    segbuttonArray_.clear();
    for (int i = 0; i < 2; ++i) {
        auto button = cover::customButton({80 + 80.0 * i, 0, 80, 30});
        // The tag is the segment number that segmentAction receives and highlightSegment compares
        // with buttonIndex_.
        button->setTag(i);
        button->setTitleForState(kSegments[i], ui::ControlState::Normal);
        button->titleLabel()->setFont(gfx::Font::systemFont(14));
        button->setTitleColorForState(gfx::Color::whiteColor(), ui::ControlState::Highlighted);
        cover::onTouchUp(
            button, weakAs<ThisAuthorViewController>(),
            [](ThisAuthorViewController& self, ui::Control& control) { self.segmentAction(control.tag()); });
        buttonLayer_->addSubview(button);
        segbuttonArray_.push_back(button);
    }
    highlightSegment();
}

void ThisAuthorViewController::highlightSegment() {
    for (auto& button : segbuttonArray_)
        button->setTitleColorForState(
            button->tag() == buttonIndex_ ? gfx::Color::whiteColor() : segmentGreen(),
            ui::ControlState::Normal);
}

void ThisAuthorViewController::creatSegMent() {
    // Added from back to front: background, dividers, marker, then the buttons, whose titles must
    // stay readable over the marker and which must get the touches.
    for (auto& part : {std::static_pointer_cast<ui::View>(image_), fenGeBg_,
                       std::static_pointer_cast<ui::View>(selectedView_), buttonLayer_})
        view()->addSubview(part);
}

// Starts again from page 1 with the text now in the field. The word is copied into keyWord_, so
// later pages keep asking for the word searched, even if the field has been edited since.
void ThisAuthorViewController::newSearch(int segment) {
    dataArr_.clear();
    currentPageIndex_ = 1;
    searchTf_->resignFirstResponder();
    keyWord_ = searchTf_->text();
    segIndex_ = segment == 1 ? 3 : 2;
    // Empties the table at once; rows of the former mode would otherwise stay up while segIndex_
    // already selects the other layout.
    if (myTabView_) myTabView_->reloadData();
    getDate();
}

void ThisAuthorViewController::searchBtn() {
    hideFireWheel();
    searchTf_->resignFirstResponder();
    newSearch(buttonIndex_);
}

void ThisAuthorViewController::segmentAction(int segment) {
    buttonIndex_ = segment;
    // The block holds its own reference to the marker, so it doesn't depend on this controller.
    // Both x values must agree with those in creatTheSegView.
    ui::View::animateWithDuration(0.2, [view = selectedView_, segment] {
        view->setFrame({segment == 1 ? 160.0 : 80.0, 0, 80, 37});
    });
    newSearch(segment);
    highlightSegment();
}

// Sends the request for the current word, page and mode. A segIndex_ other than 2 or 3 sends
// nothing, so no reply follows.
void ThisAuthorViewController::getDate() {
    const std::string page = fnd::format("%d", currentPageIndex_);
    if (segIndex_ == 2)
        bookSearchService_->getDataPage(keyWord_, page);
    else if (segIndex_ == 3)
        nameSearchService_->getDataPage(keyWord_, page);
}

bool ThisAuthorViewController::textFieldShouldReturn(ui::TextField& field) {
    // The return key just closes the keyboard; a search needs the button or a segment.
    field.resignFirstResponder();
    return true;
}

void ThisAuthorViewController::serviceStarted(int) {
    showFireWheel();
}

void ThisAuthorViewController::serviceFailed(int) {
    hideFireWheel();
}

void ThisAuthorViewController::removeFooter() {
    if (!_refreshHeaderView) return;
    // The footer object is kept, but without a delegate: that is what the two scroll handlers test
    // before passing events on, so a removed footer can't trigger another page.
    _refreshHeaderView->setDelegate({});
    _refreshHeaderView->removeFromSuperview();
    myTabView_->setTableFooterView(nullptr);
}

void ThisAuthorViewController::doneLoadingTableViewData() {
    _reloading = false;
    if (_refreshHeaderView) _refreshHeaderView->egoRefreshScrollViewDataSourceDidFinishedLoading(*myTabView_);
}

void ThisAuthorViewController::serviceFinished(int handle) {
    // Taken before any rows are appended, to see at the end whether this page brought something.
    const size_t before = dataArr_.size();
    if (segIndex_ == 2) {
        // An unusable reply is handled as a failure and leaves the rows already loaded as they
        // are.
        if (!bookSearchService_->replyParsed) return serviceFailed(handle);
        for (const auto& book : bookSearchService_->searchBook) dataArr_.push_back(book);
        totalPage_ = bookSearchService_->pageCount;
    } else if (segIndex_ == 3) {
        if (!nameSearchService_->replyParsed) return serviceFailed(handle);
        // Authors are appended only while the total differs from the number loaded. With a total
        // of "12" and 12 rows held, the reply adds nothing and totalPage_ keeps its value.
        if (fnd::intValue32(nameSearchService_->totalCount.value_or("")) !=
            static_cast<int>(dataArr_.size())) {
            for (const auto& author : nameSearchService_->authorBook) dataArr_.push_back(author);
            totalPage_ = nameSearchService_->pageCount;
        }
    }
    // The table goes in first and the strip after it, so that the strip, with its overhanging
    // marker, lies on top. Adding a view that is already there brings it to the front, so this
    // holds for each later page too.
    view()->addSubview(myTabView_);
    creatSegMent();
    myTabView_->reloadData();
    hideFireWheel();
    if (!_refreshHeaderView) {
        _refreshHeaderView = ui::make<EGORefreshTableHeaderView>(gfx::Rect(0, 0, 320, 70));
        _refreshHeaderView->setDelegate(weakAs<EGORefreshTableHeaderDelegate>());
        myTabView_->setTableFooterView(_refreshHeaderView);
    }
    _refreshHeaderView->refreshLastUpdatedDate();
    doneLoadingTableViewData();
    // A list of 9 rows or fewer gets no paging. This comes after the loading state is ended, which
    // still uses the footer.
    if (dataArr_.size() <= 9) removeFooter();
    if (dataArr_.empty()) {
        auto none = ui::make<ui::AlertView>("提示", "抱歉！作者作品未找到..", weakAs<ui::AlertViewDelegate>(),
                                            "确定");
        none->setTag(kNotFoundAlertTag);
        none->show();
    }
    // The last page has been reached. With a page count of "2" the footer survives page 1 if more
    // than 9 rows came, and goes after page 2.
    if (fnd::intValue32(totalPage_.value_or("")) == currentPageIndex_) removeFooter();
    // A further page that brought nothing ends the paging.
    if (currentPageIndex_ > 1 && dataArr_.size() == before) removeFooter();
}

void ThisAuthorViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, int) {
    if (alertView.tag() != kNotFoundAlertTag) return;
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void ThisAuthorViewController::backAction() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void ThisAuthorViewController::egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView&) {
    // Marks the load as running until doneLoadingTableViewData. The list isn't cleared, so the
    // rows of the next page are added below those shown.
    _reloading = true;
    ++currentPageIndex_;
    getDate();
}

std::optional<double> ThisAuthorViewController::egoRefreshTableHeaderDataSourceLastUpdated(
    EGORefreshTableHeaderView&) {
    return fnd::now();
}

void ThisAuthorViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    searchTf_->resignFirstResponder();
    if (_refreshHeaderView && _refreshHeaderView->delegate())
        _refreshHeaderView->egoRefreshScrollViewDidScroll(scrollView);
}

void ThisAuthorViewController::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool) {
    if (_refreshHeaderView && _refreshHeaderView->delegate())
        _refreshHeaderView->egoRefreshScrollViewDidEndDragging(scrollView);
}

std::shared_ptr<ui::TableViewCell> ThisAuthorViewController::cellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& path) {
    auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell");
    cell->setBackgroundColor(gfx::Color::clear());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // A row outside the list, or one with a null item, yields an empty cell instead of a bad
    // access.
    if (path.row < 0 || path.row >= static_cast<int>(dataArr_.size()) || !dataArr_[path.row]) return cell;
    const AuthorItem& item = *dataArr_[path.row];
    // Both modes build the same views at fixed places; the ones that belong to the other mode get
    // an empty image name or text.
    const bool books = segIndex_ == 2;
    auto content = cell->contentView();
    const gfx::Color white = gfx::Color::whiteColor();
    content->addSubview(cover::imageView({0, 0, 320, 2}, "line1.png"));
    content->addSubview(cover::imageView({295, 0, 21, 34}, books ? "leiBieBg_.png" : ""));
    auto category = cover::label({300, -3, 15, 40}, books ? item.booktype.value_or("") : "",
                                 gfx::Font::systemFont(12), white);
    category->setNumberOfLines(2);
    content->addSubview(category);
    content->addSubview(cover::imageView({266, 0, 45, 40}, books ? "" : "producNum_.png"));
    content->addSubview(cover::label({246, 0, 83, 20}, books ? "" : "作品数", gfx::Font::systemFont(13),
                                     white, gfx::TextAlignment::Center));
    content->addSubview(cover::label({246, 20, 83, 20}, books ? "" : item.bookCount.value_or(""),
                                     gfx::Font::systemFont(13), white, gfx::TextAlignment::Center));
    // Goes in before the cover picture so that it lies behind it, showing 2 points at the right
    // and bottom: 47 by 59 against 45 by 57.
    if (books) content->addSubview(cover::imageView({7, 4, 47, 59}, "bookback.png"));
    auto picture = ui::make<UrlImageView>(gfx::Rect(7, 4, 45, 57));
    if (books)
        picture->setImageFromUrlWithUrl(false, item.imgUrl);
    else
        picture->setImage(cover::image("theAuthor.png"));
    content->addSubview(picture);
    content->addSubview(cover::label({64, 9, 183, 25},
                                     books ? item.bookName.value_or("") : item.theAuthorName.value_or(""),
                                     gfx::Font::systemFont(18), gfx::Color::rgb255(50, 50, 50)));
    content->addSubview(
        cover::label({64, 36, 225, 21},
                     books ? item.description.value_or("") : "代表作品：" + item.representBook.value_or(""),
                     gfx::Font::systemFont(13), gfx::Color::rgb255(130, 123, 115)));
    return cell;
}

void ThisAuthorViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    if (dataArr_.empty() || path.row < 0 || path.row >= static_cast<int>(dataArr_.size()) ||
        !dataArr_[path.row])
        return;
    const AuthorItem& item = *dataArr_[path.row];
    auto nav = navigationController();
    // A book opens its cover page, while an author opens the list of that author's works. Missing
    // ids are passed as empty text.
    if (segIndex_ == 2)
        ScreenRegistry::push(nav.get(), screen::CoverPage{.bookId = item.bookId.value_or(""),
                                                          .bookName = item.bookName.value_or("")});
    else if (segIndex_ == 3)
        ScreenRegistry::push(nav.get(), screen::AuthorWorks{item.authorId.value_or(""), std::nullopt});
}
