/*
 * Shows one book list as a table whose reviews fold and unfold. Loading the view prepares the
 * table and sends the request; the finished reply is measured book by book into vectors that run
 * parallel to the service's detailList, and only then is the table put on the view and loaded. The
 * row callbacks read heights and line counts from those vectors, and a tap on a row changes its
 * entries and reloads. Whatever changes detailList must therefore refill the vectors before the
 * table draws again.
 */
#include "book/DetailBookListViewController.h"

#include "book/CoverViews.h"
#include "book/DetailViewController.h"
#include "book/TopLabel.h"
#include "foundation/TextValue.h"
#include "frame/BCTabBarController.h"
#include "gfx/TextMeasurer.h"
#include "service/SingletonState.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "util/UrlImageView.h"
#include "util/Utils.h"

namespace {

// A review measured taller than this many points starts folded to this height; one of exactly 57
// is shown whole.
constexpr double kFolded = 57;

void setTabBarHidden(bool hidden) {
    BaseViewControllerViewController::setTabBarHiddenAnimated(hidden, false);
}

// Steps through UTF-8 by the lead byte of each sequence. A four-byte sequence needs a surrogate
// pair in UTF-16 and counts 2, a shorter one counts 1, so "书评" is six bytes but 2 units. The text
// must be valid UTF-8, since continuation bytes are skipped by length and not checked.
size_t utf16Length(const std::string& text) {
    size_t units = 0;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = text[i];
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        units += len == 4 ? 2 : 1;
        i += len;
    }
    return units;
}

// Half the rating rounded up; "*" marks in the rating are left out.
int greenStars(const std::optional<std::string>& groom) {
    std::string digits;
    for (char c : groom.value_or(""))
        if (c != '*') digits += c;
    const int g = fnd::intValue32(digits);
    // The low bit does the rounding up: 7 gives 3 + 1 = 4 stars, 8 gives 4 + 0 = 4.
    return g / 2 + (g & 1);
}

}  // namespace

DetailBookListViewController::DetailBookListViewController() = default;

void DetailBookListViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    if (auto nav = navigationController())
        nav->navigationBar()->setBackgroundImageForBarMetrics(cover::image("topBgAndCover.png"),
                                                              ui::BarMetrics::Default);
    navigationItem()->setTitleView(cover::label({0, 0, 190, 40}, "书单信息", gfx::Font::systemFont(20),
                                                gfx::Color::whiteColor(), gfx::TextAlignment::Center));
    view()->setBackgroundColor(gfx::Color::rgb255(244, 244, 244));
    const bool tall = ui::Screen::main().isTall();
    mytabView_ = makePlainList({0, 0, 320, tall ? 503.0 : 415.0});
    creatNav();
    service_ = std::make_shared<DetailBookListService>();
    // The delegate is set before the request goes out, so that no callback of it is missed, and it
    // is passed as a weak reference.
    service_->setDelegate(weakAs<ServiceDelegate>());
    service_->getData(listString_);
}

void DetailBookListViewController::viewWillAppear(bool animated) {
    BaseViewControllerViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHiddenAnimated(false, false);
        // The bar belongs to the navigation controller and is shared with the other screens on its
        // stack, so its picture is set again at each appearance and not only on loading.
        nav->navigationBar()->setBackgroundImageForBarMetrics(cover::image("topBgAndCover.png"),
                                                              ui::BarMetrics::Default);
    }
    // Paired with viewDidDisappear, which brings the tab bar back, also when a book's page is
    // pushed over this screen.
    setTabBarHidden(true);
}

void DetailBookListViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHiddenAnimated(false, false);
    SingletonState::sharedStateInstance().setError_class(className());
}

void DetailBookListViewController::viewDidDisappear(bool animated) {
    BaseViewControllerViewController::viewDidDisappear(animated);
    setTabBarHidden(false);
}

void DetailBookListViewController::creatNav() {
    auto back = Utils::BackBtn();
    back->addTarget(sharedAs<DetailBookListViewController>(), &DetailBookListViewController::backAction,
                    ui::ControlEvents::TouchUpInside);
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(back));
}

void DetailBookListViewController::backAction() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void DetailBookListViewController::serviceStarted(int) {
    showFireWheel();
}

// Reached for a failed request and, through serviceFinished, for a reply that is not XML. Both
// ways the wheel from serviceStarted has to come down.
void DetailBookListViewController::serviceFailed(int) {
    hideFireWheel();
    alert("哎呀，网络好像有问题");
}

void DetailBookListViewController::serviceFinished(int handle) {
    // Leaves before the vectors are touched, so the table is neither refilled nor reloaded.
    if (!service_->replyParsed) return serviceFailed(handle);
    // These six get one entry per book, a null book included, so one row number fits them all.
    // firstHeight_ and nubLines_ hold what the row shows now, anotherArr_ the folded height,
    // harray_ the unfolded one, markArr2_ whether the review is long enough to fold, and markArr_
    // whether the row is unfolded at present.
    firstHeight_.clear();
    harray_.clear();
    anotherArr_.clear();
    nubLines_.clear();
    markArr_.clear();
    markArr2_.clear();
    const bool tall = ui::Screen::main().isTall();
    for (auto& book : service_->detailList) {
        const std::optional<std::string> review = book ? book->bookDescribe : std::nullopt;
        const double h = review ? gfx::TextMeasurer::shared()
                                      .sizeOfText(std::string_view(*review), gfx::Font::systemFont(14),
                                                  {320, tall ? 548.0 : 460.0}, gfx::LineBreakMode::WordWrap)
                                      .height
                                : 0;
        const bool longReview = h > kFolded;
        // Three lines for a folded review; 0 sets no limit, as in UIKit. A height of 80 starts as
        // 57 points and three lines, a height of 40 stays 40 without a limit.
        nubLines_.push_back(longReview ? 3 : 0);
        markArr2_.push_back(longReview);
        const double folded = longReview ? kFolded : h;
        firstHeight_.push_back(folded);
        anotherArr_.push_back(folded);
        const size_t n = review ? utf16Length(*review) : 0;
        // Unfolded, a review of at least 64 units whose length leaves 1 to 7 when divided by 21
        // gets 18 points more. 70 units leave 7 and get them; 71 leave 8 and keep the measured
        // height.
        harray_.push_back(n >= 64 && n % 21 >= 1 && n % 21 <= 7 ? h + 18 : h);
        markArr_.push_back(false);
    }
    hideFireWheel();
    // The header must be built before it is handed to the table, and the vectors filled before
    // reloadData, because the reload asks for row heights and cells from them.
    creatTabHeadView();
    view()->addSubview(mytabView_);
    mytabView_->setTableHeaderView(tabheadView_);
    mytabView_->reloadData();
}

// Builds the header around d, the measured height of the description, which is 0 when the list has
// none. The view is d + 48 high with its closing line at d + 44, so a description of 30 points
// gives a header of 78 with the line at 74.
void DetailBookListViewController::creatTabHeadView() {
    const std::string description = service_->scblItemDescribe.value_or("");
    // Measured at 263 points, the width of the label below; the height of 100000 is there only so
    // as not to cut a long description.
    const double d = service_->scblItemDescribe ? gfx::TextMeasurer::shared()
                                                      .sizeOfText(std::string_view(description),
                                                                  gfx::Font::fontWithNameSize("Arial", 12),
                                                                  {263, 100000}, gfx::LineBreakMode::WordWrap)
                                                      .height
                                                : 0;
    const gfx::Color green = gfx::Color::rgb255(118, 200, 1);
    tabheadView_ = cover::clearView({0, 0, 320, d + 48});
    tabheadView_->addSubview(cover::imageView({0, 10, 40, 33}, "bookListBg.png"));
    tabheadView_->addSubview(Utils::getCountLabelWithRectTextFontTextColorTextAlignmentText(
        {4, 12, 20, 30}, gfx::Font::systemFont(18), green, gfx::TextAlignment::Left,
        service_->number.value_or("")));
    tabheadView_->addSubview(cover::label({24, 18, 40, 20}, "本", gfx::Font::systemFont(12), green));
    tabheadView_->addSubview(cover::label({50, 8, 263, 25}, service_->name.value_or(""),
                                          gfx::Font::systemFont(17), gfx::Color::blackColor()));
    auto text = ui::make<TopLabel>(gfx::Rect(50, 35, 263, d));
    text->setText(description);
    text->setFont(gfx::Font::systemFont(12));
    text->setNumberOfLines(0);
    text->setLineBreakMode(gfx::LineBreakMode::CharacterWrap);
    text->setBackgroundColor(gfx::Color::clear());
    tabheadView_->addSubview(text);
    tabheadView_->addSubview(cover::imageView({0, d + 44, 320, 1}, "sortLine_.png"));
}

int DetailBookListViewController::numberOfRowsInSection(ui::TableView&, int) {
    return service_ ? static_cast<int>(service_->detailList.size()) : 0;
}

std::optional<double> DetailBookListViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                            const ui::IndexPath& indexPath) {
    const int row = indexPath.row;
    // The 115 points are for what surrounds the review. A folded review of 57 gives a row of 172:
    // the review runs from 100 to 157 and the background picture ends at 167. A row without an
    // entry gets the bare 115.
    return (row >= 0 && row < static_cast<int>(firstHeight_.size()) ? firstHeight_[row] : 0) + 115;
}

std::shared_ptr<ui::TableViewCell> DetailBookListViewController::cellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    // A new cell is made on each call instead of reusing one, so subviews drawn for an earlier
    // fold state cannot pile up in it.
    auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell");
    cell->setBackgroundColor(gfx::Color::clear());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const int row = indexPath.row;
    if (!service_ || row < 0 || row >= static_cast<int>(service_->detailList.size()) ||
        row >= static_cast<int>(firstHeight_.size()) || !service_->detailList[row])
        return cell;
    const DetailBookItem& book = *service_->detailList[row];
    const double shown = firstHeight_[row];
    auto content = cell->contentView();
    content->addSubview(cover::imageView({5, 5, 310, shown + 105}, cover::stretched("shudanbg.png", 15, 15)));
    auto picture = ui::make<UrlImageView>(gfx::Rect(13, 13, 50, 66));
    picture->setImageFromUrlWithUrl(false, book.imgurl);
    content->addSubview(picture);
    content->addSubview(cover::label({74, 10, 260, 21}, book.bookName.value_or(""), gfx::Font::systemFont(17),
                                     gfx::Color::blackColor()));
    const int g = greenStars(book.groom);
    // Five stars are drawn whatever the rating, the first g of them green; a rating above 10 looks
    // the same as 10.
    for (int k = 0; k < 5; ++k)
        content->addSubview(
            cover::imageView({74 + 15.0 * k, 40, 12, 12}, k < g ? "star_green.png" : "star_gray.png"));
    content->addSubview(cover::label({74, 62, 260, 21}, "作者 : " + book.authorName.value_or(""),
                                     gfx::Font::systemFont(12), gfx::Color::blackColor()));
    content->addSubview(cover::imageView({6, 90, 308, 1}, "sortLine_.png"));
    // The button covers the row from 6 to 76 points and takes the touches there, so they open the
    // book. A tap lower down reaches didSelectRowAtIndexPath and folds the review. The tag carries
    // the row to the callback.
    auto open = cover::customButton({7, 6, 313, 70});
    open->setTag(row);
    // The button lives inside this screen's own table, so its callback gets the screen as a weak
    // reference; a strong one would keep both alive.
    cover::onTouchUp(
        open, weakAs<DetailBookListViewController>(),
        [](DetailBookListViewController& self, ui::Control& control) { self.nextController(control.tag()); });
    content->addSubview(open);
    auto review = ui::make<TopLabel>(gfx::Rect(13, 100, 300, shown));
    review->setText("书评 : " + book.bookDescribe.value_or(""));
    review->setFont(gfx::Font::systemFont(14));
    review->setTextColor(gfx::Color::rgb255(119, 119, 119));
    // The line limit and the frame height above come from the same row's entries and must match,
    // or the text is cut short or leaves a gap.
    review->setNumberOfLines(nubLines_[row]);
    review->setLineBreakMode(gfx::LineBreakMode::CharacterWrap);
    review->setBackgroundColor(gfx::Color::clear());
    content->addSubview(review);
    return cell;
}

void DetailBookListViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) {
    const int row = indexPath.row;
    if (row < 0 || row >= static_cast<int>(markArr_.size())) return;
    // Height and line count change together. A review measured at 80, with no extra 18, goes from
    // 57 points and three lines to 80 without a limit, and the next tap puts the folded values
    // back.
    if (!markArr_[row]) {
        nubLines_[row] = 0;
        firstHeight_[row] = harray_[row];
        markArr_[row] = true;
    } else {
        nubLines_[row] = markArr2_[row] ? 3 : 0;
        firstHeight_[row] = anotherArr_[row];
        markArr_[row] = false;
    }
    // The reload makes the table ask for heights and cells again, which is how the changed entries
    // reach the screen.
    tableView.reloadData();
}

// The row comes from the button's tag and is checked again here, because the list may have changed
// since the button was made. An unset id or name is passed on as empty text.
void DetailBookListViewController::nextController(int row) {
    if (!service_ || row < 0 || row >= static_cast<int>(service_->detailList.size()) ||
        !service_->detailList[row])
        return;
    const DetailBookItem& book = *service_->detailList[row];
    auto page = ui::make<DetailViewController>();
    page->setBookId(book.bookId.value_or(""));
    page->setBookName(book.bookName.value_or(""));
    page->setFromeWhere(std::string("4"));
    if (auto nav = navigationController()) nav->pushViewControllerAnimated(page, true);
}
