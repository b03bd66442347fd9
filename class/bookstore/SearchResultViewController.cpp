/*
 * Runs a keyword search page by page and shows the rows of one kind at a time. viewDidLoad, a tap
 * on the kind bar, send() and a pull of the footer lead to request(), whose answer comes back
 * through serviceStarted and then serviceFinished or serviceFailed. serviceFinished appends the
 * page to its kind's list and either asks for the next page or redraws the bar and the table.
 * buttonIndex_, keyWord_, currentPageIndex_ and dataArrCount_ describe the running search, so a
 * new one resets them and empties its list before calling request().
 */
#include "bookstore/SearchResultViewController.h"

#include <algorithm>

#include "bookstore/ColorLabel.h"
#include "bookstore/SearchNavigation.h"
#include "bookstore/StoreViews.h"
#include "foundation/DateFormatter.h"
#include "frame/BCTabBarController.h"
#include "frame/ScreenRegistry.h"
#include "frame/ScreenRequests.h"
#include "gfx/Image.h"
#include "service/SingletonState.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "util/UrlImageView.h"
#include "util/Utils.h"

using bookstore::clearLabel;

namespace {

// The result list from under the kind bar to the bottom of the screen (the tab strip is hidden here),
// so that its last row can be seen whole, with its footer or without.
double resultListHeight() {
    return bookstore::listHeightFrom(88, false);
}

gfx::Color grey119() {
    return gfx::Color::rgb255(119, 119, 119);
}

const gfx::Color kKeyWordColor = gfx::Color::rgb255(46, 124, 2);

std::shared_ptr<ui::ImageView> imageView(const gfx::Rect& frame, const char* name) {
    auto view = ui::make<ui::ImageView>(frame);
    view->setImage(gfx::Image::named(name));
    return view;
}

std::string orNone(const std::optional<std::string>& text, const std::string& prefix) {
    return prefix + (text && !text->empty() ? *text : "暂无");
}

}  // namespace

SearchResultViewController::SearchResultViewController() = default;

SearchResultViewController::~SearchResultViewController() = default;

// Copies the starting kind and sends the first request, so setKeyWord and setTheButtonIndex have
// an effect on it only when called before the view loads.
void SearchResultViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    setTitle("QX搜索");
    buttonIndex_ = theButtonIndex_;
    currentPageIndex_ = 1;
    dataArrCount_ = 0;
    // The callbacks below are kept by views and an editor that this screen owns, so a strong
    // pointer in them would keep the screen alive in a circle.
    std::weak_ptr<SearchResultViewController> weak = sharedAs<SearchResultViewController>();

    view()->addSubview(imageView({0, 0, 320, tall() ? 568.0 : 480.0}, "home_bg.png"));
    bookstore::addSearchBarButtons(
        *navigationItem(),
        [weak] {
            if (auto self = weak.lock()) self->backAction();
        },
        [weak] {
            if (auto self = weak.lock()) self->toHomeAction();
        });
    // Starts 4 lower and 4 shorter than the frame set after the first reply, so the bottom edge is
    // the same: 92 + (h - 4) = 88 + h.
    searchResultTab_ = makePlainList({0, 92, 320, resultListHeight() - 4});
    searchResultTab_->setTag(kResultListTag);
    editor_ = bookstore::SearchEditor::make(*this,
                                            {.fieldHidden = {45, 11, 260, 24},
                                             .fieldShown = {45, 11, 219, 24},
                                             .list = {0, 47, 320, tall() ? 323.0 : 235.0},
                                             .overResults = true},
                                            searchResultTab_, [weak](const std::string& term) {
                                                if (auto self = weak.lock()) self->send(term);
                                            });
    editor_->textField()->setFrame({45, 11, 260, 30});
    // The cells highlight the field's text and the kind bar searches for it, so the field has to
    // start with the keyword.
    editor_->textField()->setText(keyWord_);
    view()->addSubview(editor_->box().bar);
    view()->addSubview(editor_->list());
    view()->addSubview(searchResultTab_);

    resultService_ = std::make_shared<NewSearchResultService>();
    resultService_->setDelegate(weak);
    request(buttonIndex_ == 2 ? 2 : 0, keyWord_, 1);
}

void SearchResultViewController::viewWillAppear(bool animated) {
    BaseViewControllerViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) bookstore::showSearchNavigationBar(*nav);
}

void SearchResultViewController::viewDidAppear(bool animated) {
    setTabBarHiddenAnimated(true, false);
    BaseViewControllerViewController::viewDidAppear(animated);
}

void SearchResultViewController::backAction() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Shows the tab strip again for the root screen, since viewDidAppear hid it. The button's callback
// holds a locked pointer, so this object outlives the pop until the method returns.
void SearchResultViewController::toHomeAction() {
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
    setTabBarHiddenAnimated(false, false);
}

// Index 0 is books by name, 1 authors and any other value books by tag. The reference lets callers
// clear or append to the list itself.
std::vector<std::shared_ptr<NewSearchServiceItem>>& SearchResultViewController::listOfKind(int index) {
    if (index == 0) return searchResultArray_;
    if (index == 1) return searchResultArray2_;
    return searchResultArray3_;
}

void SearchResultViewController::request(int index, const std::string& keyword, int page) {
    const std::string pageText = std::to_string(page);
    const std::string size = std::to_string(kPageSize);
    if (index == 0)
        resultService_->getBookDataPageIndexPageSize(keyword, pageText, size);
    else if (index == 1)
        resultService_->getAuthorDataPageIndexPageSize(keyword, pageText, size);
    else
        resultService_->getBookTagDataPageIndexPageSize(keyword, pageText, size);
}

// Kind bar

void SearchResultViewController::creatBookAuthorTag() {
    if (!bookAuthorTagBag_) {
        bookAuthorTagBag_ = imageView({0, 50, 320, 37}, "search_bg_2.3.png");
        bookAuthorTagBag_->setBackgroundColor(gfx::Color::clear());
        bookAuthorTagBag_->setUserInteractionEnabled(true);
        view()->addSubview(bookAuthorTagBag_);
    }
    // Loops over a copy, because removing a view changes the bar's own list of subviews during the
    // loop.
    for (auto subview : std::vector(bookAuthorTagBag_->subviews())) subview->removeFromSuperview();
    // An absent answer counts as no tags. The 80 wide buttons stay centred in 320: with tags they
    // cover 40 to 280, without them 80 to 240.
    const bool hasTags = resultService_->hasTag().value_or("") == "1";
    struct Kind {
        const char* title;
        int tag;
        double x;
        const char* selected;
        const char* unselected;
    };
    std::vector<Kind> kinds = {
        {"小说", 10, hasTags ? 40.0 : 80.0, "selcted_1.png", "noSelcted_1.png"},
        {"作者", 20, hasTags ? 120.0 : 160.0, hasTags ? "selectedBg.png" : "selected_3.png",
         hasTags ? "noSelectedBg.png" : "noSelected_3.png"}};
    if (hasTags) kinds.push_back({"标签", 30, 200, "selected_3.png", "noSelected_3.png"});
    std::weak_ptr<SearchResultViewController> weak = sharedAs<SearchResultViewController>();
    for (const Kind& kind : kinds) {
        // Tags 10, 20 and 30 give 0, 1 and 2: for authors 20 / 10 - 1 = 1.
        const bool current = kind.tag / 10 - 1 == buttonIndex_;
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({kind.x, 0, 80, 30});
        button->setBackgroundColor(gfx::Color::clear());
        button->setTag(kind.tag);
        button->setTitleForState(kind.title, ui::ControlState::Normal);
        button->setBackgroundImageForState(gfx::Image::named(current ? kind.selected : kind.unselected),
                                           ui::ControlState::Normal);
        button->setTitleColorForState(current ? gfx::Color::whiteColor() : gfx::Color::blackColor(),
                                      ui::ControlState::Normal);
        // The kind on show cannot be tapped again; serviceFailed enables it so that it serves as
        // the retry.
        button->setEnabled(!current);
        const int tag = kind.tag;
        button->addTarget(
            [weak, tag](ui::Control&) {
                if (auto self = weak.lock()) self->bookAuthorTagClick(tag);
            },
            ui::ControlEvents::TouchUpInside);
        bookAuthorTagBag_->addSubview(button);
    }
}

// Starts the chosen kind over from page 1 with the field's present text, so an edited field takes
// effect here even without send(). A blank field leaves kind, keyword and rows as they were.
void SearchResultViewController::bookAuthorTagClick(int tag) {
    currentPageIndex_ = 1;
    editor_->textField()->resignFirstResponder();
    dataArrCount_ = 0;
    editor_->list()->setHidden(true);
    searchResultTab_->setHidden(false);
    // The field's own rule: a term of white space alone (a full-width space too) is no term.
    if (Utils::isBlank(editor_->textField()->text())) {
        bookstore::alertEmptyTerm();
        return;
    }
    buttonIndex_ = tag == 10 ? 0 : tag == 20 ? 1 : 2;
    // serviceFinished appends, so rows left from an earlier search would stay above the new ones.
    listOfKind(buttonIndex_).clear();
    keyWord_ = editor_->textField()->text();
    searchResultTab_->reloadData();
    request(buttonIndex_, keyWord_, 1);
}

// Searching again

void SearchResultViewController::send(const std::string& term) {
    if (!editor_->takeTerm(term)) return;
    editor_->close();
    // A new search goes back to books by name, whichever kind was on show. The other two lists may
    // keep rows of the old keyword, but bookAuthorTagClick clears a list before showing it.
    buttonIndex_ = 0;
    currentPageIndex_ = 1;
    dataArrCount_ = 0;
    // The results ask for the field's text as it stands.
    keyWord_ = editor_->textField()->text();
    searchResultArray_.clear();
    searchResultTab_->reloadData();
    request(0, keyWord_, 1);
}

// Replies

void SearchResultViewController::serviceStarted(int) {
    // Until the reply is in, didSelectRowAtIndexPath ignores taps on rows.
    isFinish_ = false;
    showFireWheel();
}

// Adds a page to its kind and compares the new row count with dataArrCount_, the count before this
// page. Both tests below need that old value, so it is overwritten only after them.
void SearchResultViewController::serviceFinished(int handle) {
    hideFireWheel();
    // A reply that is not XML is a failure, not a search that found nothing.
    if (!resultService_->replyRead()) return serviceFailed(handle);
    isFinish_ = true;
    const int which = resultService_->which();
    // The kind comes from the service, not from buttonIndex_; which() counts from 1, so 2 picks
    // index 1, the authors.
    auto& list = listOfKind(which - 1);
    for (const auto& item : resultService_->searchResultArr()) list.push_back(item);
    const int n = static_cast<int>(list.size());
    // With 5 rows from page 1, 5 <= 6 and 0 < 5, so page 2 is asked and dataArrCount_ becomes 5.
    // If page 2 brings none, 5 < 5 fails and the rows are shown; if it brings 4, the 9 rows are
    // over 6 and are shown as well.
    if (n <= 6 && dataArrCount_ < n && n > 0) {
        ++currentPageIndex_;
        request(which - 1, keyWord_, currentPageIndex_);
    } else {
        creatBookAuthorTag();
        searchResultTab_->reloadData();
        editor_->list()->setHidden(true);
        searchResultTab_->setHidden(false);
        view()->bringSubviewToFront(searchResultTab_);
    }
    // Made on the first reply, and again after removeFooter has dropped it, as when a new search
    // follows one that was read to its end.
    if (!_refreshHeaderView) {
        _refreshHeaderView = ui::make<EGORefreshTableHeaderView>(gfx::Rect(0, 0, 320, 70));
        _refreshHeaderView->setBackgroundColor(gfx::Color::clear());
        _refreshHeaderView->setDelegate(sharedAs<SearchResultViewController>());
        searchResultTab_->setTableFooterView(_refreshHeaderView);
        searchResultTab_->setFrame({0, 88, 320, resultListHeight()});
    }
    _refreshHeaderView->refreshLastUpdatedDate();
    doneLoadingTableViewData();
    // No growth means there are no more pages. 12 rows followed by an empty page 2 give 12 == 12
    // and the footer goes; with 3 more rows, 15 differs from 12 and it stays for another pull. An
    // empty first page gives 0 == 0.
    if (n == dataArrCount_) removeFooter();
    dataArrCount_ = n;
    if (n == 0) alert1(which == 1 ? "暂无相关作品.." : which == 2 ? "暂无相关作者.." : "暂无相关标签..");
}

// The delegate is cleared first, so the view cannot call this screen while it is taken down. With
// the pointer reset, the scroll handlers do nothing until serviceFinished makes a new footer.
void SearchResultViewController::removeFooter() {
    if (_refreshHeaderView) {
        _refreshHeaderView->setDelegate({});
        _refreshHeaderView->removeFromSuperview();
        _refreshHeaderView.reset();
        searchResultTab_->setTableFooterView(nullptr);
    }
    searchResultTab_->setFrame({0, 88, 320, resultListHeight()});
}

// If page 3 fails, the number goes back to 2 and the next pull raises it to 3 again. If page 1
// fails it becomes 0, and a tap on the kind bar sets it to 1.
void SearchResultViewController::serviceFailed(int) {
    hideFireWheel();
    alert("哎呀，网络好像有问题");
    isFinish_ = true;
    // The page that failed is asked again by the next pull: the footer stops loading and the page
    // number goes back to the last page that arrived.
    currentPageIndex_ = std::max(0, currentPageIndex_ - 1);
    doneLoadingTableViewData();
    // The kind bar is there even when the first page failed: its current kind, enabled, asks again.
    creatBookAuthorTag();
    // The reverse of the mapping in bookAuthorTagClick. The button has to be looked up after the
    // bar is rebuilt, because creatBookAuthorTag replaces the buttons and disables the current
    // one.
    const int tag = buttonIndex_ == 0 ? 10 : buttonIndex_ == 1 ? 20 : 30;
    if (auto button = std::dynamic_pointer_cast<ui::Control>(bookAuthorTagBag_->viewWithTag(tag)))
        button->setEnabled(true);
    // Pages that serviceFinished collected while asking for more were appended without a reload,
    // so this brings them on screen.
    searchResultTab_->reloadData();
    editor_->list()->setHidden(true);
    searchResultTab_->setHidden(false);
}

// Footer

void SearchResultViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // The tag keeps the scrolling of a list with another tag from moving the footer, which is
    // absent once removeFooter has run.
    if (scrollView.tag() == kResultListTag && _refreshHeaderView)
        _refreshHeaderView->egoRefreshScrollViewDidScroll(scrollView);
}

void SearchResultViewController::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool) {
    if (scrollView.tag() == kResultListTag && _refreshHeaderView)
        _refreshHeaderView->egoRefreshScrollViewDidEndDragging(scrollView);
}

// The page number goes up before the reply is known, which is why serviceFailed takes it down
// again. The footer can read _reloading, which stays true until doneLoadingTableViewData.
void SearchResultViewController::egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView&) {
    _reloading = true;
    ++currentPageIndex_;
    request(buttonIndex_, keyWord_, currentPageIndex_);
}

std::optional<double> SearchResultViewController::egoRefreshTableHeaderDataSourceLastUpdated(
    EGORefreshTableHeaderView&) {
    return fnd::now();
}

void SearchResultViewController::doneLoadingTableViewData() {
    _reloading = false;
    if (_refreshHeaderView)
        _refreshHeaderView->egoRefreshScrollViewDataSourceDidFinishedLoading(*searchResultTab_);
}

// Lists

int SearchResultViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(listOfKind(buttonIndex_).size());
}

// Builds a row for a book found by name or, with byTag, from the separate fields that tag results
// use. The search text is highlighted in the title for the first and in the tag line for the
// second.
std::shared_ptr<ui::TableViewCell> SearchResultViewController::bookCell(const NewSearchServiceItem& item,
                                                                        bool byTag) const {
    auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell1");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    cell->setBackgroundColor(gfx::Color::clear());
    auto content = cell->contentView();
    auto cover = ui::make<UrlImageView>(gfx::Rect(7, 5, 67, 83));
    cover->setImageFromUrlWithUrl(false, byTag ? item.imageUrl4 : item.imageUrl);
    content->addSubview(cover);
    // Taken from the field as it stands, not from keyWord_, so a row built while the field is
    // being edited highlights the edited text.
    const std::string field = editor_->textField()->text();
    if (byTag) {
        content->addSubview(clearLabel({80, 5, 235, 15}, item.bookName4.value_or(""),
                                       gfx::Font::systemFont(14), gfx::Color::blackColor()));
        auto tags = ui::make<ColorLabel>(gfx::Rect(80, 25, 223, 30));
        tags->setBackgroundColor(gfx::Color::clear());
        // Underscores become spaces: "a_b" is shown as "书签 : a b".
        tags->setText("书签 : " + bookstore::replaceAll(item.tags.value_or(""), "_", " "));
        tags->theFount = 11;
        tags->allColor = gfx::Color::rgb255(80, 80, 80);
        tags->keyWordColor = kKeyWordColor;
        tags->highlightFirst(field);
        content->addSubview(tags);
    } else {
        auto name = ui::make<ColorLabel>(gfx::Rect(80, 5, 235, 25));
        name->setBackgroundColor(gfx::Color::clear());
        name->setText(item.bookName2.value_or(""));
        name->theFount = 14;
        name->allColor = gfx::Color::blackColor();
        name->keyWordColor = kKeyWordColor;
        name->highlightFirst(field);
        content->addSubview(name);
        content->addSubview(clearLabel({80, 25, 240, 15}, "作者 : " + item.authorName.value_or(""),
                                       gfx::Font::systemFont(11), grey119()));
    }
    auto synopsis =
        clearLabel({80, 60, 223, 25}, orNone(byTag ? item.des4 : item.bookDescription2, "简介 : "),
                   gfx::Font::systemFont(11), grey119());
    synopsis->setNumberOfLines(0);
    content->addSubview(synopsis);
    content->addSubview(imageView({305, 39, 8, 15}, "arrow_.png"));
    bookstore::addRule(*content, 94);
    return cell;
}

std::shared_ptr<ui::TableViewCell> SearchResultViewController::authorCell(
    const NewSearchServiceItem& item) const {
    auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell1");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    cell->setBackgroundColor(gfx::Color::clear());
    auto content = cell->contentView();
    auto name = ui::make<ColorLabel>(gfx::Rect(5, 5, 320, 30));
    name->setBackgroundColor(gfx::Color::clear());
    name->setText(item.authorName3.value_or(""));
    name->theFount = 14;
    name->allColor = gfx::Color::blackColor();
    name->keyWordColor = kKeyWordColor;
    name->highlightFirst(editor_->textField()->text());
    content->addSubview(name);
    content->addSubview(clearLabel({5, 25, 135, 15}, "作品" + item.worksNum.value_or("") + "部",
                                   gfx::Font::systemFont(11), grey119()));
    // The title marks are added only around a real title, so a missing one reads 暂无 instead of
    // empty marks.
    const std::string best = item.bookName3.value_or("");
    content->addSubview(clearLabel({5, 45, 310, 15},
                                   best.empty() ? "代表作 : 暂无" : "代表作 : 《" + best + "》",
                                   gfx::Font::systemFont(11), grey119()));
    content->addSubview(imageView({305, 25, 8, 15}, "arrow_.png"));
    bookstore::addRule(*content, 64);
    return cell;
}

std::shared_ptr<ui::TableViewCell> SearchResultViewController::cellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& path) {
    auto& list = listOfKind(buttonIndex_);
    if (path.row < 0 || path.row >= static_cast<int>(list.size())) return ui::make<ui::TableViewCell>();
    if (buttonIndex_ == 1) return authorCell(*list[path.row]);
    return bookCell(*list[path.row], buttonIndex_ == 2);
}

// One more than the position of the rule in each cell: 64 + 1 for authors, 94 + 1 for books.
std::optional<double> SearchResultViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                          const ui::IndexPath&) {
    return buttonIndex_ == 1 ? 65.0 : 95.0;
}

// A source of "160" goes to the cover page with the book id alone; any other source, an absent one
// included, goes to the source page with id, source and title. Without a navigation controller
// nothing happens.
void SearchResultViewController::open(const std::optional<std::string>& src,
                                      const std::optional<std::string>& bookId) {
    auto nav = navigationController();
    if (!nav) return;
    if (src.value_or("") == "160") {
        ScreenRegistry::push(nav.get(), screen::CoverPage{.bookId = bookId.value_or("")});
        return;
    }
    ScreenRegistry::push(nav.get(), screen::SourcePage{bookId.value_or(""), src.value_or(""), "搜索结果"});
}

// Deselects first, so the highlight goes even when the tap is ignored because a request is running
// or the row is out of range.
void SearchResultViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& path) {
    tableView.deselectRowAtIndexPathAnimated(path, true);
    if (!isFinish_) return;
    auto& list = listOfKind(buttonIndex_);
    if (path.row < 0 || path.row >= static_cast<int>(list.size())) return;
    const NewSearchServiceItem& r = *list[path.row];
    if (buttonIndex_ == 0) {
        open(r.src, r.bookId);
    } else if (buttonIndex_ == 1) {
        ScreenRegistry::push(navigationController().get(), screen::AuthorWorks{r.authorId.value_or("")});
    } else {
        // Tag results keep their source and id in fields of their own, apart from the pair used
        // for books by name.
        open(r.src4, r.bookId4);
    }
}
