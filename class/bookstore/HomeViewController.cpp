/*
 * Builds the front page from one reply of the home service and keeps it in step with later
 * replies. viewDidLoad makes the table and sends the request, and serviceFinished splits the reply
 * into bannerItem_ and sections_, rebuilds the header and the cell slots, and only then attaches
 * and reloads the table. The table callbacks read sections_ for content and cells_ for counts, so
 * the two must be refilled together and stay index for index alike. A second service, for joining
 * an account, reports to the same callbacks and is told apart by its handle.
 */
#include "bookstore/HomeViewController.h"

#include <algorithm>

#include "bookstore/SearchViewController.h"
#include "bookstore/StoreViews.h"
#include "foundation/Defaults.h"
#include "foundation/RunLoop.h"
#include "foundation/TextValue.h"
#include "foundation/Utf16.h"
#include "frame/BCTabBarController.h"
#include "frame/ScreenRegistry.h"
#include "frame/ScreenRequests.h"
#include "gfx/Image.h"
#include "gfx/TextMeasurer.h"
#include "service/PVService.h"
#include "service/SingletonState.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "util/UrlImageView.h"
#include "util/Utils.h"

using bookstore::addRule;
using bookstore::clearLabel;

namespace {

// The row cap for a section. The slot count, the test for the last row and the tap check all use
// it, so they have to change together.
constexpr int kMaxRows = 6;

gfx::Color grey80() {
    return gfx::Color::rgb255(80, 80, 80);
}

std::shared_ptr<ui::ImageView> imageView(const gfx::Rect& frame, const char* name) {
    auto view = ui::make<ui::ImageView>(frame);
    view->setImage(gfx::Image::named(name));
    return view;
}

}  // namespace

HomeViewController::HomeViewController() = default;

void HomeViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    // Handlers and services get a weak reference: a button's closure is owned by this controller's
    // own view, and a strong one would form a cycle that keeps the screen alive.
    std::weak_ptr<HomeViewController> weak = sharedAs<HomeViewController>();

    navigationItem()->setLeftBarButtonItem(
        std::make_shared<ui::BarButtonItem>(imageView({0, 0, 100, 30}, "logo.png")));
    auto right = ui::make<ui::View>(gfx::Rect(0, 0, 100, 30));
    right->setBackgroundColor(gfx::Color::clear());
    // The outer lambda may capture by reference because it is called only inside this method. The
    // tap handler outlives the method, so it copies the weak pointer and the member pointer.
    auto addButton = [&](const gfx::Rect& frame, const char* image, void (HomeViewController::*action)()) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame(frame);
        button->setBackgroundImageForState(gfx::Image::named(image), ui::ControlState::Normal);
        button->addTarget(
            [weak, action](ui::Control&) {
                if (auto self = weak.lock()) ((*self).*action)();
            },
            ui::ControlEvents::TouchUpInside);
        right->addSubview(button);
    };
    addButton({20, 4, 30, 25}, "hotbg.png", &HomeViewController::go);
    addButton({65, 4, 32, 25}, "searchBg.png", &HomeViewController::search);
    navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(right));

    view()->addSubview(imageView({0, 0, 320, 568}, "homeBg.png"));
    view()->addSubview(imageView({122, 10, 76, 76}, "top_log.png"));

    // Down to the tab strip rather than under it, so that the last row can be scrolled clear of it.
    table_ = makePlainList({0, -5, 320, bookstore::listHeightFrom(-5, true)});

    // The delegate is set before the request goes out, so that no callback can be missed. The
    // table already exists by now but is not yet in the view; the first readable reply puts it
    // there.
    service_ = std::make_shared<HomeService>();
    service_->setDelegate(weak);
    service_->getHomePage();
    joinService_ = std::make_shared<JoinService>();
    joinService_->setDelegate(weak);
    joinService_->setKeepsStoredAccount(true);
}

void HomeViewController::viewWillAppear(bool animated) {
    BaseViewControllerViewController::viewWillAppear(animated);
    if (auto nav = navigationController())
        nav->navigationBar()->setBackgroundImageForBarMetrics(gfx::Image::named("navaHead_.png"),
                                                              ui::BarMetrics::Default);
    setTabBarHiddenAnimated(false, animated);
}

void HomeViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    SingletonState::sharedStateInstance().setError_class(className());
    if (auto nav = navigationController()) {
        nav->setNavigationBarHiddenAnimated(false, false);
        nav->navigationBar()->setFrame({0, 20, 320, 44});
    }
}

void HomeViewController::reflash_View() {
    // Before viewDidLoad there is no service, and that method sends the first request itself. It
    // also creates table_ before service_, so a service that is set means the table can be used
    // below.
    if (!service_) return;
    table_->setContentOffsetAnimated({0, 0}, true);
    service_->getHomePage();
}

void HomeViewController::go() {
    ScreenRegistry::push(navigationController().get(), screen::CommentWall{});
}

void HomeViewController::search() {
    if (auto nav = navigationController())
        nav->pushViewControllerAnimated(ui::make<SearchViewController>(), true);
}

// Copies the stored update count to the badge of the tab at index 2. With no tab bar controller
// registered it does nothing.
void HomeViewController::change() {
    if (auto shell = SingletonState::sharedStateInstance().rootTabBarController())
        shell->setBadgeNumberWithIndex(fnd::Defaults::standard().integerForKey("updater_number"), 2);
}

void HomeViewController::serviceStarted(int) {
    // The home and join requests both report here, so a wheel already showing is taken down before
    // another is put up.
    hideFireWheel();
    showFireWheel();
}

void HomeViewController::serviceFinished(int handle) {
    hideFireWheel();
    std::weak_ptr<HomeViewController> weak = sharedAs<HomeViewController>();
    // The badge is refreshed 0.8 seconds after either service finishes. The screen may be gone by
    // then, hence the weak pointer.
    fnd::RunLoop::main().after(0.8, [weak] {
        if (auto self = weak.lock()) self->change();
    });
    auto& defaults = fnd::Defaults::standard();
    // Any handle but the home page's is taken as the join service's. The flag is stored only when
    // an account came back, so a finished request without one leaves the join to be tried again
    // after the next home reply.
    if (handle != HomeService::kHandle) {
        if (joinService_->receivedAccount()) defaults.setString("ispost_token", "1");
        return;
    }
    // A reply that is not XML says nothing about the page: the failure panel, and a re-tap asks again.
    if (!service_->replyRead()) return serviceFailed(handle);
    // Past this point the old page is given up. An unreadable reply has already returned above,
    // which leaves the earlier banner and sections on screen.
    bannerItem_.reset();
    sections_.clear();
    // Only the first element of type "2" becomes the banner. For example, types 2, 0, 2, 1 give
    // the first element to the banner and leave sections 0, 2, 1 in that order.
    for (const auto& element : service_->books()) {
        if (!bannerItem_ && element->type.value_or("") == "2")
            bannerItem_ = element;
        else
            sections_.push_back(element);
    }
    if (retryHint_) {
        retryHint_->removeFromSuperview();
        retryHint_.reset();
    }
    // The order matters: the header view must exist before it is handed to the table, and the
    // slots must match the new sections before reloadData asks for counts.
    creatTableHeaderView();
    table_->setTableHeaderView(headerView_);
    creatCells();
    view()->addSubview(table_);
    table_->reloadData();

    // The join request waits until the page is up, and goes out only with a stored token and while
    // "ispost_token" is not yet "1".
    const std::string token = defaults.stringForKey("token").value_or("");
    if (!token.empty() && defaults.stringForKey("ispost_token").value_or("") != "1")
        joinService_->applyJoinFromFunc("HomeViewController_serviceFinished");
}

void HomeViewController::serviceFailed(int handle) {
    hideFireWheel();
    alert("哎呀，网络好像有问题");
    // A table without a superview means that no page has been shown so far. Once one has been, a
    // failed refresh only alerts and the old page stays; a failed join never brings up the hint.
    if (handle == HomeService::kHandle && !table_->superview()) showRetryHint();
}

void HomeViewController::showRetryHint() {
    // Repeated failures keep the one label. serviceFinished resets the pointer when it removes the
    // label.
    if (retryHint_) return;
    retryHint_ = clearLabel({20, 120, 280, 40}, "加载失败，请再次点击“首页”重试", gfx::Font::systemFont(15),
                            gfx::Color::rgb255(102, 102, 102), gfx::TextAlignment::Center);
    retryHint_->setNumberOfLines(0);
    view()->addSubview(retryHint_);
}

// Banner

void HomeViewController::creatTableHeaderView() {
    // The banner of the previous reply is stopped before it is replaced, so that only the new one
    // goes on advancing.
    if (banner_) banner_->killTimer();
    headerView_ = ui::make<ui::View>(gfx::Rect(0, 0, 320, 125));
    headerView_->setBackgroundColor(gfx::Color::clear());
    headerView_->addSubview(imageView({0, 0, 320, 5}, "top_shal.png"));
    std::weak_ptr<HomeViewController> weak = sharedAs<HomeViewController>();
    // The banner takes its count and its views from this controller, so bannerItem_ must already
    // hold the new reply. Both roles are passed as weak references, since the controller owns the
    // banner.
    banner_ = ui::make<YKCoverFlow>(gfx::Rect(0, 5, 320, 120), YKCoverFlowType::Banner, true, weak, weak, 0);
    headerView_->addSubview(banner_);
}

std::optional<int> HomeViewController::numberOfItemsInCoverFlow(YKCoverFlow&) {
    // A reply without a banner element gives an empty banner; the header keeps its height of 125
    // all the same.
    return bannerItem_ ? static_cast<int>(bannerItem_->bookArray.size()) : 0;
}

std::optional<gfx::Point> HomeViewController::originOfPageControlInBanner(YKCoverFlow&) {
    if (!bannerItem_) return gfx::Point{0, 0};
    // The count is made signed before the subtraction, which would wrap round in an unsigned type.
    // Five books give (325 - 60) / 2 = 132 after integer division; from 28 books on the difference
    // is negative and x stays at 0.
    const long long n = static_cast<long long>(bannerItem_->bookArray.size());
    return gfx::Point{static_cast<double>(std::max(0LL, (325 - 12 * n) / 2)), 103};
}

std::shared_ptr<ui::View> HomeViewController::coverFlowViewForItemAtIndex(YKCoverFlow&, int index) {
    // The bound is checked against the current reply's books, and an index outside them gives no
    // view.
    if (!bannerItem_ || index < 0 || index >= static_cast<int>(bannerItem_->bookArray.size())) return nullptr;
    const Item& book = *bannerItem_->bookArray[index];
    auto item = ui::make<ui::View>(gfx::Rect(0, 0, 320, 120));
    item->setBackgroundColor(gfx::Color::blackColor());
    item->addSubview(imageView({0, 0, 320, 120}, "bg.png"));
    auto cover = ui::make<UrlImageView>(gfx::Rect(10, 15, 60, 78));
    cover->setImageFromUrlWithUrl(false, book.imgurl());
    item->addSubview(cover);
    const auto grey = gfx::Color::rgb255(154, 157, 146);
    item->addSubview(clearLabel({80, 10, 235, 25}, book.itemTitle().value_or(""),
                                gfx::Font::boldSystemFont(18), gfx::Color::rgb255(85, 188, 19)));
    item->addSubview(clearLabel({80, 35, 235, 25}, "作者 : " + book.artist().value_or(""),
                                gfx::Font::systemFont(12), grey));
    auto description =
        clearLabel({80, 58, 230, 35}, book.description().value_or(""), gfx::Font::systemFont(12), grey);
    description->setNumberOfLines(0);
    item->addSubview(description);
    return item;
}

void HomeViewController::coverFlowDidSelectItemAtIndex(YKCoverFlow&, int index) {
    if (!bannerItem_ || index < 0 || index >= static_cast<int>(bannerItem_->bookArray.size())) return;
    openCoverPage(*bannerItem_->bookArray[index]);
}

// Shared by banner taps and book rows. A missing id or title is passed on as an empty string.
void HomeViewController::openCoverPage(const Item& book) {
    ScreenRegistry::push(navigationController().get(),
                         screen::CoverPage{.bookId = book.itemId().value_or(""),
                                           .bookName = book.itemTitle().value_or(""),
                                           .fromeWhere = "1"});
}

// Table

const HomeItem* HomeViewController::section(int s) const {
    // The pointer returned is borrowed from sections_ and is good only until the next reply clears
    // that list. Callers take null as "no such section".
    if (s < 0 || s >= static_cast<int>(sections_.size())) return nullptr;
    return sections_[s].get();
}

double HomeViewController::bookListHeight(const Item& item, bool last) {
    // The view points into a temporary string that lives until the end of this full expression, so
    // it must not be stored in a variable of its own. The width of 255 and the 12-point font are
    // those of the label in bookListCell; the height of 1e9 leaves the text in effect unbounded.
    const auto size = gfx::TextMeasurer::shared().sizeOfText(
        std::string_view(item.description().value_or("")), gfx::Font::systemFont(12), {255, 1e9},
        gfx::LineBreakMode::WordWrap);
    // A measured height of 15 gives a row of 50, and one of 30 gives 70. The last row of a section
    // gets 50 more in either case.
    if (size.height < 17) return last ? 100 : 50;
    return last ? 120 : 70;
}

std::shared_ptr<ui::TableViewCell> HomeViewController::bookCell(const Item& book, bool first) const {
    auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell1");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    auto content = cell->contentView();
    content->setBackgroundColor(gfx::Color::clear());
    // The background's height of 110 equals the fixed height that heightForRowAtIndexPath gives
    // these rows.
    content->addSubview(imageView({0, 0, 320, 110}, "home_bg.png"));
    auto cover = ui::make<UrlImageView>(gfx::Rect(250, 16, 60, 78));
    cover->setImageFromUrlWithUrl(true, book.imgurl());
    content->addSubview(cover);
    const std::string title = book.itemTitle().value_or("");
    // The title is drawn twice: white first, then black one point higher and on top, which leaves
    // a light edge under the letters. The order of the two labels decides which is in front.
    content->addSubview(
        clearLabel({10, 8, 235, 25}, title, gfx::Font::systemFont(18), gfx::Color::whiteColor()));
    content->addSubview(
        clearLabel({10, 7, 235, 25}, title, gfx::Font::systemFont(18), gfx::Color::blackColor()));
    content->addSubview(
        clearLabel({10, 31, 30, 20}, book.booktype().value_or(""), gfx::Font::systemFont(12), grey80()));
    const long long words = fnd::intValue(book.size().value_or(""));
    // The size is shown in units of ten thousand characters, with the division cut to a whole
    // number and one added: 123456 gives 12 + 1, shown as 13万字, and 9999 gives 1万字.
    content->addSubview(clearLabel({50, 31, 50, 20}, " " + std::to_string(words / 10000 + 1) + "万字",
                                   gfx::Font::systemFont(12), grey80()));
    bookstore::addStars(*content, 120, 35, book.groom());
    content->addSubview(clearLabel({10, 50, 220, 20},
                                   bookstore::replaceAll(book.tag().value_or(""), "_", "   "),
                                   gfx::Font::systemFont(12), grey80()));
    auto description =
        clearLabel({10, 68, 223, 35}, book.description().value_or(""), gfx::Font::systemFont(12), grey80());
    description->setNumberOfLines(0);
    content->addSubview(description);
    // A rule is drawn at the top of each row but the first, so it separates rows without doubling
    // the edge of the section heading.
    if (!first) addRule(*content, 0);
    return cell;
}

std::shared_ptr<ui::TableViewCell> HomeViewController::bookListCell(const Item& list, bool first,
                                                                    bool last) const {
    auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell1");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    auto content = cell->contentView();
    content->setBackgroundColor(gfx::Color::clear());
    // The background takes its height from the same function as the table row, so the picture
    // fills the row, including the extra space of the last one.
    const double height = bookListHeight(list, last);
    content->addSubview(imageView({0, 0, 320, height}, "home_bg.png"));
    content->addSubview(imageView({0, 10, 37, 33}, "bookListBg.png"));
    const auto green = gfx::Color::rgb255(118, 200, 1);
    content->addSubview(Utils::getCountLabelWithRectTextFontTextColorTextAlignmentText(
        {4, 12, 21, 30}, gfx::Font::systemFont(18), green, gfx::TextAlignment::Left,
        list.size().value_or("")));
    content->addSubview(clearLabel({25, 20, 40, 20}, "本", gfx::Font::systemFont(9), green));
    content->addSubview(clearLabel({50, 5, 255, 25}, list.itemTitle().value_or(""), gfx::Font::systemFont(15),
                                   gfx::Color::blackColor()));
    const std::string text = list.description().value_or("");
    const auto size = gfx::TextMeasurer::shared().sizeOfText(
        std::string_view(text), gfx::Font::systemFont(12), {255, 1e9}, gfx::LineBreakMode::WordWrap);
    // The label has just two heights: a measured 15 gives 20, while 30 or anything longer gives
    // 40, so a long description does not make the row grow further.
    auto description = clearLabel({50, 27, 255, size.height < 20 ? 20.0 : 40.0}, text,
                                  gfx::Font::systemFont(12), gfx::Color::rgb255(102, 102, 102));
    description->setNumberOfLines(0);
    content->addSubview(description);
    if (!first) addRule(*content, 0);
    // The closing rule sits at 60.5, inside the last row, which is at least 100 high.
    if (last) addRule(*content, 60.5);
    return cell;
}

void HomeViewController::creatCells() {
    // The old cells show the previous reply's books, and their positions refer to its sections, so
    // none is carried over.
    cells_.clear();
    // The book lists' descriptions, whose lines give their rows' heights: their characters are measured
    // together, in one layout rather than one a character.
    std::u16string descriptions;
    for (const auto& element : sections_) {
        const std::string type = element->type.value_or("");
        // Nine books give six slots and four give four. A section of any other type gets none and
        // shows just its heading.
        const int count =
            type == "0" || type == "1" ? std::min(kMaxRows, static_cast<int>(element->bookArray.size())) : 0;
        // Rows of type "0" have a fixed height, so their descriptions need no measuring ahead.
        if (type == "1")
            for (int i = 0; i < count; ++i)
                descriptions += fnd::utf16(element->bookArray[i]->description().value_or(""));
        // Each row's cell is made when the row first comes on screen, and kept from then on: a start
        // makes, and asks covers for, only the rows it shows.
        cells_.emplace_back(static_cast<size_t>(count));
    }
    // This must use the font that bookListHeight measures with, and run before the reload, when
    // the table begins to ask for heights.
    auto& measurer = gfx::TextMeasurer::shared();
    measurer.measureMissing(descriptions, measurer.widthsOf(gfx::Font::systemFont(12)));
}

int HomeViewController::numberOfSectionsInTableView(ui::TableView&) {
    return static_cast<int>(cells_.size());
}

int HomeViewController::numberOfRowsInSection(ui::TableView&, int s) {
    if (s < 0 || s >= static_cast<int>(cells_.size())) return 0;
    return static_cast<int>(cells_[s].size());
}

std::shared_ptr<ui::TableViewCell> HomeViewController::cellForRowAtIndexPath(ui::TableView&,
                                                                             const ui::IndexPath& path) {
    // A path outside the slots gets a blank cell, so the table is never handed null.
    if (path.section < 0 || path.section >= static_cast<int>(cells_.size()) || path.row < 0 ||
        path.row >= static_cast<int>(cells_[path.section].size()))
        return ui::make<ui::TableViewCell>();
    // Taken by reference, so that the cell made below is stored in its slot and found there the
    // next time the row is shown.
    auto& cell = cells_[path.section][path.row];
    if (!cell) {
        // The slot check above also covers these two lookups: cells_ has one entry for each
        // section, and its rows never outnumber the section's books.
        const HomeItem& element = *sections_[path.section];
        const Item& item = *element.bookArray[path.row];
        const int count = static_cast<int>(cells_[path.section].size());
        // Slots exist only for types "0" and "1", so whatever is not a book here is a book list.
        cell = element.type.value_or("") == "0" ? bookCell(item, path.row == 0)
                                                : bookListCell(item, path.row == 0, path.row == count - 1);
    }
    return cell;
}

std::optional<double> HomeViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    const HomeItem* element = section(path.section);
    if (!element) return 0.0;
    const std::string type = element->type.value_or("");
    if (type == "0" || type == "2") return 110.0;
    if (path.row < 0 || path.row >= static_cast<int>(element->bookArray.size())) return 0.0;
    // The last row is the last one shown, not the last one sent: with nine books the count is 6
    // and row 5 gets the extra height. cellForRowAtIndexPath reaches the same answer from the slot
    // count, which keeps row and background equal.
    const int count = std::min(kMaxRows, static_cast<int>(element->bookArray.size()));
    return bookListHeight(*element->bookArray[path.row], path.row == count - 1);
}

std::optional<double> HomeViewController::heightForHeaderInSection(ui::TableView&, int s) {
    return section(s) ? 30.0 : 0.0;
}

std::shared_ptr<ui::View> HomeViewController::viewForHeaderInSection(ui::TableView&, int s) {
    const HomeItem* element = section(s);
    if (!element) return nullptr;
    auto header = ui::make<ui::View>(gfx::Rect(0, 0, 320, 30));
    header->setBackgroundColor(gfx::Color::clear());
    header->addSubview(imageView({0, 0, 320, 30}, "directoryRailing.png"));
    const std::string name = element->typeName.value_or("(null)");
    // As with the book titles, a white copy one point lower lies behind the dark one, so it has to
    // be added first.
    header->addSubview(clearLabel({0, 1, 320, 30}, name, gfx::Font::systemFont(13), gfx::Color::whiteColor(),
                                  gfx::TextAlignment::Center));
    header->addSubview(clearLabel({0, 0, 320, 30}, name, gfx::Font::systemFont(13),
                                  gfx::Color::rgb255(56, 56, 56), gfx::TextAlignment::Center));
    return header;
}

void HomeViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& path) {
    const HomeItem* element = section(path.section);
    if (element && path.row >= 0 && path.row < static_cast<int>(element->bookArray.size()) &&
        path.row < kMaxRows) {
        const std::string type = element->type.value_or("");
        const Item& item = *element->bookArray[path.row];
        if (type == "0") {
            static const std::pair<const char*, const char*> kCounters[] = {
                {"最新更新", "param_tch_ios2_12"},
                {"热门全本", "param_tch_ios2_13"},
                {"新书抢鲜", "param_tch_ios2_14"},
                {"大家在读", "param_tch_ios2_15"}};
            // The counter is chosen by the section's displayed name, so a section the server names
            // differently still opens its books but is not counted.
            for (const auto& [name, key] : kCounters)
                if (element->typeName.value_or("") == name) PVService::sharedPVService()->setPV(key);
            openCoverPage(item);
        } else if (type == "1") {
            PVService::sharedPVService()->setPV("param_tch_ios2_16");
            ScreenRegistry::push(navigationController().get(),
                                 screen::BookList{item.itemId().value_or(""), item.itemTitle().value_or("")});
        }
    }
    // Runs for every tap, including those that open nothing, so no row is left highlighted.
    tableView.deselectRowAtIndexPathAnimated(path, false);
}
