// The cover page's header: cover picture, latest chapter and update time, stars, collect, follow, the
// read button and the reading-history rows; and the follow and collect round trips.
#include <cmath>

#include "book/CoverViews.h"
#include "book/DetailViewController.h"
#include "foundation/Clock.h"
#include "foundation/DateFormatter.h"
#include "foundation/TextValue.h"
#include "store/data.h"
#include "ui/AlertView.h"
#include "ui/TableView.h"
#include "util/UrlImageView.h"

namespace {

const gfx::Color kLink = gfx::Color::rgb255(120, 131, 95);
const gfx::Color kMeta = gfx::Color::rgb255(152, 159, 152);
constexpr double kReadTop = 131.33;

// A missing state reads as the empty string, so a book without one counts as unfinished and gets a
// follow button in the header.
bool completed(const std::optional<std::string>& state) {
    return state.value_or("") == "完结";
}

// The whole part of a non-negative quotient.
std::string wholePart(double quotient) {
    // Callers rule out negative ages first. The cast drops the decimals that to_string would print
    // for a double: 2.86 becomes "2".
    return std::to_string(static_cast<long long>(std::floor(quotient)));
}

// The empty weak pointer means no delegate hears the button press, so the alert only informs.
// Nothing here suppresses repeats: two calls show two alerts.
void alertOnce(const std::string& message) {
    ui::make<ui::AlertView>("温馨提示", message, std::weak_ptr<ui::AlertViewDelegate>(), "确定")->show();
}

}  // namespace

// The age in seconds picks the largest unit that fits, and the result is rounded down: 20 days is
// 1728000 s, and divided by 604800 that gives "2周前". A time later than now gives an empty string.
std::string DetailViewController::updateTimeText(const std::optional<std::string>& upDataTime, double now) {
    fnd::DateFormatter format;
    format.setDateFormat("yyyy-MM-dd HH:mm:ss");
    // A missing or unparsable time becomes 0, so the age is then counted from 0 instead of the
    // text being left blank.
    const double then = upDataTime ? format.dateFromString(*upDataTime).value_or(0) : 0;
    const double d = now - then;
    if (d < 0) return "";
    const double hours = d / 3600, days = d / 86400;
    if (hours < 1) return wholePart(d / 60) + "分钟前";
    if (hours < 24) return wholePart(d / 3600) + "小时前";
    if (days < 7) return wholePart(d / 86400) + "天前";
    if (days < 28) return wholePart(d / 604800) + "周前";
    // A month is taken as 28 days (2419200 s), which joins on to the week branch ending at 28
    // days. An age of 60 days gives 2.14 and so "2月前".
    if (days < 365) return wholePart(d / 2419200) + "月前";
    return wholePart(d / (365.0 * 86400)) + "年前";
}

// Unlike updateTimeText, this takes the time as a number held in text. The wording follows elapsed
// seconds: under 86400 is "今天", under 172800 is "昨天", and from there a date is shown, with the
// year added once 365 days have passed. A time in the future gives an empty string.
std::string DetailViewController::readingTimeText(const std::optional<std::string>& createtime, double now) {
    double then = 0;
    if (createtime) then = fnd::floatValue(*createtime);
    const double e = now - then;
    if (e < 0) return "";
    fnd::DateFormatter format;
    if (e < 86400) {
        format.setDateFormat("HH:mm");
        return "今天 " + format.stringFromDate(then);
    }
    if (e < 172800) {
        format.setDateFormat("HH:mm");
        return "昨天 " + format.stringFromDate(then);
    }
    format.setDateFormat(e < 365.0 * 86400 ? "MM-dd HH:mm" : "yyyy-MM-dd HH:mm");
    return format.stringFromDate(then);
}

// Halves the score and rounds up, so 7 gives 3 + 1 = 4 stars. A missing score lights none. The
// result isn't capped here; the drawing loop stops at five, so 12 gives 6 and simply lights them
// all.
int DetailViewController::litStars(const std::optional<std::string>& groom) {
    const int g = groom ? fnd::intValue32(*groom) : 0;
    return g / 2 + g % 2;
}

// Builds the header from service_ and the local store, hands it to the table, then starts the
// introduction tab. service_ is read without a null check, so the book's data must be in place
// before the call.
void DetailViewController::creatTableHeaderViewAndFootView() {
    mark("DetailViewController-creatTableHeaderViewAndFootView-onlineHead");
    setTitle(service_->bookName.value_or("书籍信息"));
    // The height starts at 0 because it depends on whether there are bookmarks; both branches near
    // the end lead to the real frame being set.
    headerView_ = cover::clearView({0, 0, 320, 0});
    // The shadow is added to the controller's view rather than to the header, so it doesn't scroll
    // away with the table.
    view()->addSubview(cover::imageView({0, 0, 320, 7}, "cover_navBg_shaow.png"));

    auto picture = ui::make<UrlImageView>(gfx::Rect(12, 12, 83.67, 110));
    picture->setImageFromUrlWithUrl(true, service_->imgUrl);
    headerView_->addSubview(picture);
    // This one flag picks the corner badge and the panel background, moves the collect button, and
    // decides whether a follow button exists.
    const bool done = completed(service_->state);
    picture->addSubview(cover::imageView({0, 0, 30, 32}, done ? "cover_wj.png" : "cover_lz.png"));

    newChapterAndTime_ = cover::imageView(
        {105.67, 12, 204.33, 60},
        cover::stretched(done ? "cover_newChaper_bg2.png" : "cover_newChaper_bg.png", 10, 10));
    // The chapter button is a subview of this image view, so touches must be enabled here to reach
    // it.
    newChapterAndTime_->setUserInteractionEnabled(true);
    auto line = ui::make<ui::View>(gfx::Rect(1, 30, 202.33, 0.5));
    line->setBackgroundColor(gfx::Color::rgb255(249, 157, 90));
    newChapterAndTime_->addSubview(line);
    // The front of the list is taken as the newest chapter. Both an empty list and a null first
    // entry lead to the alert, and the panel is then left without text or button.
    if (!service_->chapter.empty() && service_->chapter.front()) {
        const Detailtem& latest = *service_->chapter.front();
        newChapterAndTime_->addSubview(
            cover::label({25, 8, 180.33, 15},
                         "第" + std::to_string(fnd::intValue32(latest.newChapterIndex.value_or(""))) + "章",
                         gfx::Font::systemFont(12), gfx::Color::whiteColor()));
        newChapterAndTime_->addSubview(cover::label({5, 37, 194.33, 15}, latest.chapterTitle.value_or(""),
                                                    gfx::Font::systemFont(15), gfx::Color::whiteColor()));
        // Added after the labels and as large as the panel, so a tap on the number or the title
        // also opens the chapter.
        auto button = cover::customButton({0, 0, 204.33, 60});
        cover::onTouchUp(button, weakAs<DetailViewController>(),
                         [](DetailViewController& self, ui::Control&) { self.goToNewChapter(); });
        newChapterAndTime_->addSubview(button);
    } else {
        alertOnce("没有获得最新章节的数据，请刷新数据..");
    }
    // The clock and the time text sit at y 66.33, below the panel's own height of 60. Clipping the
    // panel to its bounds would hide them.
    newChapterAndTime_->addSubview(cover::imageView({3, 66.33, 15, 15}, "cover_time.png"));
    newChapterAndTime_->addSubview(cover::label(
        {23, 66.33, 100, 15}, updateTimeText(service_->upDataTime, fnd::Clock::current().wallNow()),
        gfx::Font::systemFont(12), gfx::Color::rgb255(143, 143, 146)));
    headerView_->addSubview(newChapterAndTime_);

    const int lit = litStars(service_->renQi);
    for (int i = 0; i < 5; ++i)
        headerView_->addSubview(cover::imageView({110.67 + 18 * i, 106.33, 15, 15},
                                                 i < lit ? "cover_star_1.png" : "cover_star_2.png"));

    data store;
    const std::string user = userId();
    // A completed book has no follow button, so collect moves from x 17 to x 40 to take up the
    // space of the pair.
    collect_ = ui::make<CustomBtn>(gfx::Rect(done ? 40 : 17, 140.67, 28, 28));
    collect_->setBackgroundColor(gfx::Color::clear());
    cover::onTouchUp(std::static_pointer_cast<ui::Button>(collect_), weakAs<DetailViewController>(),
                     [](DetailViewController& self, ui::Control&) { self.collectionOrCancle(); });
    headerView_->addSubview(collect_);
    // The local store wins over the service. Empty means nothing is stored and the service's flag
    // decides; "0" is what collectReply writes after a removal; other values are ids. A stored "0"
    // therefore shows the book as not collected even if the service still says "1".
    const std::string storedCollection = store.getRealCollectionDataWithBookIdAndUserId(BookId_, user);
    setCollected(storedCollection.empty() ? service_->collection.value_or("") == "1"
                                          : storedCollection != "0");

    // Dropping an earlier button leaves pursue_ null for a completed book, which setFollowed and
    // orderClick take as a sign to do nothing.
    pursue_.reset();
    if (!done) {
        pursue_ = ui::make<CustomBtn>(gfx::Rect(62, 140.67, 28, 28));
        pursue_->setBackgroundColor(gfx::Color::clear());
        headerView_->addSubview(pursue_);
        purseStr_ = store.getRealDataWithBookIdAndUserId(BookId_, user);
        // Same precedence as for collecting, with a non-empty subscription id as the service's
        // sign of a follow. It must come after pursue_ is created, because setFollowed returns
        // early without it.
        setFollowed(purseStr_.empty() ? !service_->subscriptionId.value_or("").empty() : purseStr_ != "0");
        cover::onTouchUp(std::static_pointer_cast<ui::Button>(pursue_), weakAs<DetailViewController>(),
                         [](DetailViewController& self, ui::Control&) { self.orderClick(); });
    }

    readBtn_ = cover::customButton({105.67, kReadTop, 204.33, 40});
    readBtn_->setBackgroundImageForState(cover::stretched("cover_readBtn.png", 10, 10),
                                         ui::ControlState::Normal);
    readBtn_->setBackgroundImageForState(cover::stretched("cover_readBtn.png", 10, 10),
                                         ui::ControlState::Highlighted);
    cover::onTouchUp(readBtn_, weakAs<DetailViewController>(),
                     [](DetailViewController& self, ui::Control&) { self.read2(); });
    headerView_->addSubview(readBtn_);

    // Two quarter-point lines make up the separator above the history rows. It starts hidden, and
    // addHistoryRows reveals it when it first creates the history view.
    headFGview_ = cover::clearView({12, kReadTop + 50, 296, 0.5});
    for (double y : {0.0, 0.25}) {
        auto hair = ui::make<ui::View>(gfx::Rect(0, y, 296, 0.25));
        hair->setBackgroundColor(gfx::Color::rgb255(179, 179, 181));
        headFGview_->addSubview(hair);
    }
    headFGview_->setHidden(true);
    headerView_->addSubview(headFGview_);

    // Must be loaded before the branch below, since addHistoryRows builds its rows from this list.
    bookTagListArr_ = store.getAllBookMarkOfBookidFromFunc(
        BookId_, "DetailViewController--creatTableHeaderViewAndFootView");
    if (bookTagListArr_.empty()) {
        readBtn_->addSubview(cover::label({45.67, 11, 80, 18}, "开始阅读", gfx::Font::systemFont(16),
                                          gfx::Color::whiteColor(), gfx::TextAlignment::Center));
        // back() is the label just added, so the tag has to be set before the icon becomes the
        // last subview. addHistoryRows finds the label by this tag.
        readBtn_->subviews().back()->setTag(kReadLabelTag);
        readBtn_->addSubview(cover::imageView({130, 10, 20, 20}, "cover_readImg.png"));
        headerView_->setFrame({0, 0, 320, kReadTop + 60});
        // The frame is set first so that the table receives the header at its final height, here
        // 131.33 + 60 = 191.33.
        myTabView_->setTableHeaderView(headerView_);
    } else {
        readBtn_->addSubview(cover::label({45.67, 11, 80, 18}, "继续阅读", gfx::Font::systemFont(16),
                                          gfx::Color::whiteColor(), gfx::TextAlignment::Center));
        readBtn_->subviews().back()->setTag(kReadLabelTag);
        readBtn_->addSubview(cover::imageView({130, 8, 24, 24}, "cover_readImg.png"));
        // This branch sets no frame itself: addHistoryRows sizes the header and gives it to the
        // table.
        addHistoryRows();
    }
    creatSection1HeadView();
    introduction();
}

// One row per bookmark in the history view, the read button saying "继续阅读", the header grown to fit.
void DetailViewController::addHistoryRows() {
    // The history view is kept between calls and only its rows are replaced. The loop runs over a
    // copy because removing a view changes the list of subviews.
    if (historyBgView_) {
        for (auto& sub : std::vector<std::shared_ptr<ui::View>>(historyBgView_->subviews()))
            sub->removeFromSuperview();
    } else {
        historyBgView_ = cover::clearView({0, 0, 320, 0});
        if (headFGview_) headFGview_->setHidden(false);
    }
    const int n = static_cast<int>(bookTagListArr_.size());
    // Read once, so that all rows are dated against the same moment.
    const double now = fnd::Clock::current().wallNow();
    for (int i = 0; i < n; ++i) {
        // Entries are dereferenced unchecked, so the list must hold no null bookmarks.
        const bookMarkItem& one = *bookTagListArr_[i];
        auto row = cover::customButton({12, 5 + 35.0 * i, 296, 30});
        row->setBackgroundImageForState(cover::stretched("cover_readHistory.png", 10, 10),
                                        ui::ControlState::Normal);
        // The tag is how toRead learns which row was tapped: it receives 10 for the first
        // bookmark, 11 for the second. Changing the offset here means changing it there too.
        row->setTag(10 + i);
        cover::onTouchUp(
            row, weakAs<DetailViewController>(),
            [](DetailViewController& self, ui::Control& control) { self.toRead(control.tag()); });
        row->addSubview(
            cover::imageView({2, 7, 16, 16}, one.type == 2 ? "cover_local.png" : "cover_online.png"));
        row->addSubview(cover::label({17, 7, 28, 15}, std::to_string(i + 1) + ".", gfx::Font::systemFont(15),
                                     kLink, gfx::TextAlignment::Center));
        row->addSubview(
            cover::label({43, 7, 150, 16}, one.chaptername.value_or(""), gfx::Font::systemFont(15), kLink));
        row->addSubview(cover::label({198, 8, 85, 14}, readingTimeText(one.createtime, now),
                                     gfx::Font::systemFont(12), kMeta, gfx::TextAlignment::Right));
        row->addSubview(cover::imageView({285, 10.75, 8, 8}, "cover_history_arrow.png"));
        historyBgView_->addSubview(row);
    }
    // The button may have been built with "开始阅读" when there were no bookmarks, so the label is
    // looked up and its text replaced.
    if (readBtn_)
        if (auto label = std::dynamic_pointer_cast<ui::Label>(readBtn_->viewWithTag(kReadLabelTag)))
            label->setText("继续阅读");
    // Rows are 30 high at a pitch of 35, after a top margin of 5. Three bookmarks give 110, and
    // the header becomes 131.33 + 60 + 110 + 10 = 311.33.
    const double listHeight = 35.0 * n + 5;
    historyBgView_->setFrame({0, kReadTop + 60, 320, listHeight});
    if (!historyBgView_->superview()) headerView_->addSubview(historyBgView_);
    headerView_->setFrame({0, 0, 320, kReadTop + 60 + listHeight + 10});
    myTabView_->setTableHeaderView(headerView_);
}

// Sets picture and state together, because orderClick reads the state to choose between following
// and unfollowing.
void DetailViewController::setFollowed(bool followed) {
    if (!pursue_) return;
    pursue_->setImageForState(cover::image(followed ? "cover_ZG_1.png" : "cover_ZG_2.png"),
                              ui::ControlState::Normal);
    pursue_->state = followed;
}

// The counterpart for collecting: collectionOrCancle relies on the state set here, so the picture
// shouldn't be changed on its own.
void DetailViewController::setCollected(bool collected) {
    if (!collect_) return;
    collect_->setImageForState(cover::image(collected ? "cover_collect.png" : "cover_noCollect.png"),
                               ui::ControlState::Normal);
    collect_->setTitleColorForState(gfx::Color::whiteColor(), ui::ControlState::Normal);
    collect_->state = collected;
}

// Only sends the request. The button keeps its look until followReply handles the answer, so a
// failed request needs no undoing.
void DetailViewController::orderClick() {
    if (!pursue_) return;
    if (pursue_->state) {
        data store;
        // An id saved from a follow made here comes first; the one loaded with the book serves
        // when the store has none.
        std::string id = store.getRealDataWithBookIdAndUserId(BookId_, userId());
        if (id.empty()) id = service_->subscriptionId.value_or("");
        aubser_->delSubscribeWithBookId(id);
    } else {
        aubser_->addSubscribeWithBookId(BookId_);
    }
}

// which() tells whether the reply answers an add or a delete. The store and the button change only
// on result "1"; on other results both stay as they were.
void DetailViewController::followReply() {
    data store;
    if (aubser_->which() == SubscribeService::kAdd) {
        const std::string result = aubser_->addResult().value_or("");
        if (result == "1") {
            // The id is saved because a later unfollow has to send it.
            store.setBookIdUserIdWithSubscriptionId(BookId_, userId(), aubser_->subId().value_or(""));
            setFollowed(true);
        } else if (result == "2") {
            alertOnce("抱歉！目前只能追更10本书籍！");
        } else {
            alertOnce("网络错误..");
        }
    } else if (aubser_->which() == SubscribeService::kDel) {
        if (aubser_->delResult().value_or("") == "1") {
            // "0" rather than an empty string: empty means nothing stored, and the header would
            // then fall back to the subscription id loaded with the book and show it as followed
            // again.
            store.setBookIdUserIdWithSubscriptionId(BookId_, userId(), std::string("0"));
            setFollowed(false);
        } else {
            alertOnce("网络错误..");
        }
    }
}

// Works as orderClick does: the state picks the request, the stored id goes before the loaded one,
// and collectReply updates the button.
void DetailViewController::collectionOrCancle() {
    if (!collect_) return;
    if (collect_->state) {
        data store;
        std::string id = store.getRealCollectionDataWithBookIdAndUserId(BookId_, userId());
        if (id.empty()) id = service_->colId.value_or("");
        seeService_->cancleCollectionwithColId(id);
    } else {
        seeService_->collectionWithBookid(BookId_);
    }
}

void DetailViewController::collectReply() {
    data store;
    // A reply that did not parse leaves the results of an earlier one: it is no answer to this request.
    const bool parsed = seeService_->replyParsed();
    // Both "1" and "100" count as success. A missing code equals neither, so it is handled as a
    // failure.
    auto success = [parsed](const std::optional<std::string>& code) {
        return parsed && (code == "1" || code == "100");
    };
    if (seeService_->which() == CollectionService::kCollect) {
        if (success(seeService_->addResult())) {
            store.setBookIdUserIdWithColId(BookId_, userId(), seeService_->colid().value_or(""));
            setCollected(true);
        } else {
            alertOnce("网络错误..");
        }
    } else if (seeService_->which() == CollectionService::kRemove) {
        if (success(seeService_->delResult())) {
            // As with following, "0" records the removal so that the service's older collection
            // flag can't override it when the header is built.
            store.setBookIdUserIdWithColId(BookId_, userId(), std::string("0"));
            setCollected(false);
        } else {
            alertOnce("网络错误..");
        }
    }
}
