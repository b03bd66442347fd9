// The introduction tab: book facts with their links, the synopsis folded to 68 points, and the newest
// comments with the way to all of them and to writing one.
#include <algorithm>

#include "book/CoverViews.h"
#include "book/DetailViewController.h"
#include "foundation/TextValue.h"
#include "gfx/TextMeasurer.h"
#include "service/PVService.h"
#include "ui/Screen.h"
#include "ui/TableView.h"

namespace {

const gfx::Color kLink = gfx::Color::rgb255(120, 131, 95);
const gfx::Color kBody = gfx::Color::rgb255(56, 56, 56);
const gfx::Color kMeta = gfx::Color::rgb255(152, 159, 152);
const gfx::Color kRowBg = gfx::Color::rgb255(204, 206, 203);
const gfx::Color kUpperHair = gfx::Color::rgb255(175, 177, 174);
const gfx::Color kLowerHair = gfx::Color::rgb255(228, 230, 227);
constexpr double kFolded = 68;

// Gives the height of word-wrapped text within the box. Font and width must match those of the
// label that shows it, or the row height won't fit the text.
double textHeight(const std::string& text, const gfx::Font& font, double width, double height) {
    return gfx::TextMeasurer::shared()
        .sizeOfText(std::string_view(text), font, {width, height}, gfx::LineBreakMode::WordWrap)
        .height;
}

// The width counterpart, used to size buttons around their text before the label exists.
double textWidth(const std::string& text, const gfx::Font& font, double width, double height) {
    return gfx::TextMeasurer::shared()
        .sizeOfText(std::string_view(text), font, {width, height}, gfx::LineBreakMode::WordWrap)
        .width;
}

// The view comes back with height 0, so the caller must set its frame once the row height is
// known. The two lines are placed in the view's own coordinates.
std::shared_ptr<ui::View> hairlines(const gfx::Rect& upper, const gfx::Rect& lower, gfx::Color background) {
    auto view = ui::make<ui::View>(gfx::Rect(0, 0, 320, 0));
    view->setBackgroundColor(background);
    auto a = ui::make<ui::View>(upper);
    a->setBackgroundColor(kUpperHair);
    auto b = ui::make<ui::View>(lower);
    b->setBackgroundColor(kLowerHair);
    view->addSubview(a);
    view->addSubview(b);
    return view;
}

}  // namespace

// Shows the introduction tab, building its rows on the first visit and reusing them later. The
// hiding of the indicators and the setPV call happen even when click_[0] is off; the rest is
// skipped then.
void DetailViewController::introduction() {
    mark("DetailViewController-introduction");
    hideFireWheel();
    hideIndicView();
    PVService::sharedPVService()->setPV("param_tch_ios1_08");
    if (!click_[0]) return;
    navigationIndex(0);
    hideChapterScroview();
    const gfx::Rect tableFrame{0, 0, 320, ui::Screen::main().isTall() ? 505.0 : 416.0};
    // The two arrays run in parallel, a view and its height at the same index. They are reused
    // only if filled and equal in length.
    if (!jianjieCellArr_.empty() && jianjieCellArr_.size() == jianjieCellRowHeight_.size()) {
        setMainTableFrame(tableFrame);
        myTabView_->reloadData();
        return;
    }
    // Without book data no rows are built and the table frame is left alone.
    if (!service_) return;
    buildIntroductionRows();
    setMainTableFrame(tableFrame);
}

// The floating "写点啥" stays put over the foot of the table: the table has room below its last row as
// tall as the part of it the button covers, so that every row, however short the page, can be scrolled
// clear of the button.
void DetailViewController::setMainTableFrame(const gfx::Rect& frame) {
    myTabView_->setFrame(frame);
    // With a table ending at y 416 and the button's top at 376, the inset is 40. A button lying
    // wholly below the table would give a negative number, which max turns into 0. Both frames
    // must be in the same coordinates.
    const double covered =
        writeSomeThing_button_ ? std::max(0.0, frame.maxY() - writeSomeThing_button_->frame().y()) : 0.0;
    // Starts from the current inset so that the other three sides keep their values.
    gfx::EdgeInsets inset = myTabView_->contentInset();
    inset.bottom = covered;
    myTabView_->setContentInset(inset);
}

// Appends views and heights in pairs: facts, synopsis, then the comment rows. It doesn't clear the
// arrays, so they must be empty on entry, and service_ must be set. The synopsis has to stay at
// index 1, where toggleSynopsis looks for it.
void DetailViewController::buildIntroductionRows() {
    // The controller holds the rows, the rows hold the buttons, and the buttons hold these
    // handlers. A strong pointer in a handler would close that circle and keep the controller
    // alive.
    std::weak_ptr<DetailViewController> weak = weakAs<DetailViewController>();
    const gfx::Font font14 = gfx::Font::systemFont(14);

    // Row 0: book facts.
    const bool keywords = !service_->keyWordArr.empty();
    // Keywords need a third line at y 80, hence 110 instead of 70. The height pushed below repeats
    // this choice and must agree with it.
    auto facts = ui::make<ui::View>(gfx::Rect(0, 0, 320, keywords ? 110 : 70));
    facts->setBackgroundColor(kRowBg);
    facts->addSubview(cover::imageView({12, 10, 18, 18}, "cover_author.png"));
    const std::string author = service_->autnor.value_or("");
    // The button is made 4 points wider than the measured name and the label starts 2 points in,
    // leaving 2 points on each side.
    const double a = textWidth(author, font14, 200, 14);
    auto authorButton = cover::customButton({35, 10, a + 4, 14});
    authorButton->addSubview(cover::label({2, 2, a, 16}, author, font14, kLink));
    cover::onTouchUp(authorButton, weak,
                     [](DetailViewController& self, ui::Control&) { self.ToThisAuthor(); });
    facts->addSubview(authorButton);
    facts->addSubview(cover::imageView({200, 10, 18, 18}, "cover_source.png"));
    auto sourceButton = cover::customButton({223, 13, 50, 14});
    sourceButton->setTitleForState("内容源", ui::ControlState::Normal);
    sourceButton->titleLabel()->setFont(font14);
    sourceButton->setTitleColorForState(kLink, ui::ControlState::Normal);
    cover::onTouchUp(sourceButton, weak, [](DetailViewController& self, ui::Control&) { self.source(); });
    facts->addSubview(sourceButton);
    facts->addSubview(cover::imageView({12, 45, 18, 18}, "cover_chapter.png"));
    std::string chapters;
    // With no first chapter the text stays empty, and the button shrinks to its 4 points of
    // padding.
    if (!service_->chapter.empty() && service_->chapter.front())
        chapters =
            std::to_string(fnd::intValue32(service_->chapter.front()->newChapterIndex.value_or(""))) + "章";
    const double c = textWidth(chapters, font14, 170, 14);
    auto chapterButton = cover::customButton({32, 44, c + 4, 15});
    chapterButton->addSubview(cover::label({4, 2, c, 16}, chapters, font14, kLink));
    cover::onTouchUp(chapterButton, weak, [](DetailViewController& self, ui::Control&) { self.goCatalog(); });
    facts->addSubview(chapterButton);
    facts->addSubview(cover::imageView({200, 45, 18, 18}, "cover_tpye.png"));
    auto categoryButton = cover::customButton({223, 48, 60, 15});
    categoryButton->setTitleForState(service_->category.value_or(""), ui::ControlState::Normal);
    categoryButton->titleLabel()->setFont(font14);
    categoryButton->setTitleColorForState(kLink, ui::ControlState::Normal);
    facts->addSubview(categoryButton);
    if (keywords) {
        facts->addSubview(cover::imageView({12, 80, 18, 18}, "cover_bookTag.png"));
        for (size_t i = 0; i < service_->keyWordArr.size(); ++i) {
            // A null keyword yields an empty name but still takes up its slot, so the tags after
            // it don't shift.
            const std::string name =
                service_->keyWordArr[i] ? service_->keyWordArr[i]->keyWordName.value_or("") : "";
            // Tags are 60 wide at a pitch of 65, so the third one starts at 32 + 130 = 162.
            auto tag = ui::make<CustomBtn>(gfx::Rect(32 + 65.0 * i, 83, 60, 15));
            tag->setBackgroundColor(gfx::Color::clear());
            // The handler passes on the button itself, so the keyword travels with it in this
            // field.
            tag->titleStr = name;
            tag->addSubview(cover::label({2, 0, 60, 15}, name, font14, kLink));
            // The tag owns its handler; capturing the tag strongly there would make it own itself
            // and never be released.
            std::weak_ptr<CustomBtn> weakTag = tag;
            cover::onTouchUp(std::static_pointer_cast<ui::Button>(tag), weak,
                             [weakTag](DetailViewController& self, ui::Control&) {
                                 if (auto one = weakTag.lock()) self.gotoBookTagSearch(*one);
                             });
            facts->addSubview(tag);
        }
    }
    jianjieCellArr_.push_back(facts);
    jianjieCellRowHeight_.push_back(keywords ? 110 : 70);

    // Row 1: synopsis.
    const std::string descri = service_->descri.value_or("");
    const std::string synopsis = descri.empty() ? "简介 : 暂无.." : "简介 : " + descri;
    const gfx::Font arial14 = gfx::Font::fontWithNameSize("Arial", 14);
    // Both heights are kept for toggleSynopsis. A text 150 high folds to 68 and gives a row of 83;
    // one 40 high has 40 for both and a row of 55. The measurement uses the label's font and its
    // width of 296.
    noLimit_ = textHeight(synopsis, arial14, 296, 2000);
    afterLimit_ = std::min(noLimit_, kFolded);
    auto synopsisRow = hairlines({12, 0, 296, 0.5}, {12, 0.5, 296, 0.5}, kRowBg);
    synopsisRow->setFrame({0, 0, 320, afterLimit_ + 15});
    auto text = cover::label({12, 5, 296, afterLimit_}, synopsis, arial14, kBody);
    text->setNumberOfLines(0);
    text->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    text->setTag(kSynopsisTag);
    synopsisRow->addSubview(text);
    // Sits right under the text: 5 + 68 = 73 when folded, ending at 80 within the row of 83.
    showJJArrow_ = cover::imageView({160, 5 + afterLimit_, 7, 7}, "cover_jj_arrow.png");
    synopsisRow->addSubview(showJJArrow_);
    jianjieCellArr_.push_back(synopsisRow);
    jianjieCellRowHeight_.push_back(afterLimit_ + 15);

    // Comments.
    const auto& comments = service_->bbsList;
    // Without comments a single row holds both the notice and the write button, and the early
    // return leaves the table with three rows.
    if (comments.empty()) {
        auto none = cover::clearView({0, 0, 320, 120});
        none->setUserInteractionEnabled(true);
        none->addSubview(cover::imageView({0, 0, 320, 1}, "directoryLine.png"));
        none->addSubview(cover::label({0, 20, 320, 20}, "还没有人评论过这本书", gfx::Font::systemFont(13),
                                      gfx::Color::grayColor(), gfx::TextAlignment::Center));
        none->addSubview(writeComment({100, 50, 120, 30}));
        jianjieCellArr_.push_back(none);
        jianjieCellRowHeight_.push_back(120);
        return;
    }
    auto countRow = hairlines({0, 0, 320, 1}, {0, 1, 320, 1}, gfx::Color::clear());
    countRow->setFrame({0, 0, 320, 40});
    const std::string countText = service_->allbbsCount.value_or("") + "评论";
    const gfx::Font arial15 = gfx::Font::fontWithNameSize("Arial", 15);
    const double w = textWidth(countText, arial15, 80, 15);
    // The label takes 10 to w + 10 and the arrow w + 15 to w + 33, so the extra 50 leaves 17
    // points free at the right.
    auto countButton = cover::customButton({0, 10, w + 50, 30});
    countButton->setBackgroundImageForState(cover::stretched("cover_recommentBtnBg.png", 5, 5),
                                            ui::ControlState::Normal);
    auto countLabel = cover::label({10, 7, w, 15}, countText, arial15, gfx::Color::whiteColor());
    countLabel->setNumberOfLines(0);
    countButton->addSubview(countLabel);
    countButton->addSubview(cover::imageView({w + 15, 5, 18, 18}, "redArrow.png"));
    cover::onTouchUp(countButton, weak, [](DetailViewController& self, ui::Control&) { self.gotoPingLun(); });
    countRow->addSubview(countButton);
    jianjieCellArr_.push_back(countRow);
    jianjieCellRowHeight_.push_back(40);

    const size_t shown = std::min<size_t>(comments.size(), 5);
    for (size_t i = 0; i < shown; ++i) {
        // Entries are dereferenced unchecked, so the comments shown must not be null.
        const Detailtem& one = *comments[i];
        const std::string content = one.bbsContent.value_or("");
        // Long comments are cut at 34 points. At that limit the background is 74 high from y 5,
        // ending at 79, and the row height of 82 leaves a gap of 3 before the next one.
        const double t = std::min(textHeight(content, arial14, 300, 2000), 34.0);
        auto row = cover::imageView({5, 5, 310, t + 40}, cover::stretched("cover_pl_bg.png", 10, 10));
        row->addSubview(cover::label({8, 6, 160, 15}, "书友 : " + one.bbsIdUserName.value_or(""),
                                     gfx::Font::systemFont(12), kMeta));
        row->addSubview(cover::label({147, 6, 155, 15}, one.bbsTime.value_or(""), gfx::Font::systemFont(12),
                                     kMeta, gfx::TextAlignment::Right));
        auto body = cover::label({8, 36, 300, t}, content, arial14, kBody);
        body->setNumberOfLines(0);
        body->setLineBreakMode(gfx::LineBreakMode::WordWrap);
        row->addSubview(body);
        jianjieCellArr_.push_back(row);
        jianjieCellRowHeight_.push_back(t + 48);
    }
    // Up to five comments are all on the page already, so the last row offers writing one. From
    // the sixth on, five are shown and the last row leads to the full list instead.
    if (comments.size() < 6) {
        jianjieCellArr_.push_back(writeComment({100, 5, 120, 30}));
        jianjieCellRowHeight_.push_back(40);
    } else {
        // The null image makes this a plain container. Touches must be enabled for the button
        // inside it to respond.
        auto more = cover::imageView({0, 0, 320, 50}, std::shared_ptr<gfx::Image>());
        more->setUserInteractionEnabled(true);
        auto button = cover::customButton({0, 10, 320, 30});
        button->setTitleForState("浏览更多评论", ui::ControlState::Normal);
        button->titleLabel()->setFont(gfx::Font::systemFont(15));
        button->setTitleColorForState(gfx::Color::grayColor(), ui::ControlState::Normal);
        cover::onTouchUp(button, weak, [](DetailViewController& self, ui::Control&) { self.gotoPingLun(); });
        more->addSubview(button);
        more->addSubview(cover::imageView({210, 16.5, 17, 17}, "cover_morePL.png"));
        jianjieCellArr_.push_back(more);
        jianjieCellRowHeight_.push_back(50);
    }
}

// Does nothing until the synopsis row exists at index 1. It resizes that row in place rather than
// building it again.
void DetailViewController::toggleSynopsis() {
    if (jianjieCellArr_.size() <= 1 || jianjieCellRowHeight_.size() <= 1) return;
    ++jianjieMark_;
    // Even counts mean unfolded. The row is built folded, so the first tap opens it only if the
    // count was odd beforehand.
    const bool expand = jianjieMark_ % 2 == 0;
    const double l = expand ? noLimit_ : afterLimit_;
    // Stored height, row frame, label and arrow have to change together. Unfolding a text 150 high
    // gives a row of 165 with the arrow at 155; a text within 68 keeps its size and only the arrow
    // picture changes.
    jianjieCellRowHeight_[1] = l + 15;
    jianjieCellArr_[1]->setFrame({0, 0, 320, l + 15});
    if (auto label = jianjieCellArr_[1]->viewWithTag(kSynopsisTag)) label->setFrame({12, 5, 296, l});
    if (showJJArrow_) {
        showJJArrow_->setFrame({160, 5 + l, 7, 7});
        showJJArrow_->setImage(cover::image(expand ? "cover_jj_arrow2.png" : "cover_jj_arrow.png"));
    }
    // Without the reload the table would go on using the old row height.
    myTabView_->reloadData();
}
