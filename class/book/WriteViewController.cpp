/*
 * Runs a comment from typing to the hand-off after posting. viewDidLoad builds the bar, the text
 * box and the service; publicComment checks the text and sends it; the service callbacks lock and
 * unlock the input, and afterSubmit schedules popCon_ or pushCon_. whetherPublic_ and
 * whetherSuccess_ carry the state of the attempt to back(), which picks the usage count from them.
 * The time of the last accepted post is kept in the defaults and so outlives the screen.
 */
#include "book/WriteViewController.h"

#include <cmath>
#include <set>

#include "book/CoverViews.h"
#include "book/MoreCommentViewController.h"
#include "book/ServiceAnswer.h"
#include "foundation/DateFormatter.h"
#include "foundation/Defaults.h"
#include "foundation/RunLoop.h"
#include "foundation/TextValue.h"
#include "frame/ScreenRegistry.h"
#include "frame/ScreenRequests.h"
#include "gfx/Unicode.h"
#include "service/PVService.h"
#include "service/SingletonState.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "util/Utils.h"

namespace {

// The characters a comment may not carry.
const std::set<char32_t>& forbidden() {
    // Built on the first call and reused. The set absorbs characters the string lists twice, such
    // as ~ and #.
    static const std::set<char32_t> set = [] {
        std::set<char32_t> out;
        const std::u16string units =
            gfx::unicode::utf16("~￥#&*<>《》[]{}【】^@/￡¤￥|§¨「」『』￠￢￣~@#￥&*——+|《》$_€");
        // Each listed character fits in one UTF-16 unit, so comparing single units is enough. A
        // character that needs a surrogate pair must not be added: its halves would enter
        // separately and ban unrelated characters that share one.
        for (char16_t unit : units) out.insert(unit);
        return out;
    }();
    return set;
}

// Drops the fraction, so 1000.9 gives 1000. The post interval and the tap interval are both
// measured in these whole seconds.
long long nowSeconds() {
    return static_cast<long long>(std::trunc(fnd::now()));
}

}  // namespace

WriteViewController::WriteViewController() = default;

void WriteViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    whetherPublic_ = false;
    whetherSuccess_ = false;
    customTitleView();
    creatLeftAndRight();
    shuRuKuang();
    subsevice_ = std::make_shared<SubmitService>();
    // The service gets a weak reference, since the screen owns the service and a strong one back
    // would keep both alive.
    subsevice_->setDelegate(weakAs<ServiceDelegate>());
}

void WriteViewController::customTitleView() {
    navigationItem()->setTitleView(cover::label({0, 0, 200, 44}, "评论", gfx::Font::boldSystemFont(16),
                                                gfx::Color::white(216 / 255.0), gfx::TextAlignment::Center));
}

void WriteViewController::creatLeftAndRight() {
    auto backButton = Utils::BackBtn({10, 4.5, 26, 25});
    backButton->setBackgroundImageForState(cover::image("back_2.3.png"), ui::ControlState::Highlighted);
    cover::onTouchUp(backButton, weakAs<WriteViewController>(),
                     [](WriteViewController& self, ui::Control&) { self.back(); });
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(backButton));
    rightBack_ = cover::customButton({0, 0, 52, 30});
    rightBack_->setBackgroundImageForState(cover::image("topButtonBg.png"), ui::ControlState::Normal);
    rightBack_->setBackgroundImageForState(cover::image("sort_2_selected.png"),
                                           ui::ControlState::Highlighted);
    rightBack_->setTitleForState("发 表", ui::ControlState::Normal);
    rightBack_->setTitleColorForState(gfx::Color::whiteColor(), ui::ControlState::Normal);
    rightBack_->titleLabel()->setFont(gfx::Font::systemFont(14));
    cover::onTouchUp(rightBack_, weakAs<WriteViewController>(),
                     [](WriteViewController& self, ui::Control&) { self.publicComment(); });
    navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(rightBack_));
}

void WriteViewController::shuRuKuang() {
    inputFrame_ = cover::imageView({5, 5, 310, 150}, "content.png");
    // The text view is a child of this image view, so the parent has to accept touches for them to
    // reach it.
    inputFrame_->setUserInteractionEnabled(true);
    view()->addSubview(inputFrame_);
    auto text = ui::make<ui::TextView>(gfx::Rect(1, 0, 310, 110));
    text->setTag(kTextViewTag);
    text->setBackgroundColor(gfx::Color::clear());
    text->setReturnKeyType(ui::ReturnKeyType::Done);
    text->setDelegate(weakAs<ui::TextViewDelegate>());
    text->setTextColor(gfx::Color::white(119 / 255.0));
    text->setFont(gfx::Font::systemFont(16));
    // The placeholder is real text in the view, not an overlay. Code that reads the text has to
    // compare it with kPlaceholder, as publicComment does.
    text->setText(kPlaceholder);
    inputFrame_->addSubview(text);
    textView_ = text;
    wordCountlabel_ =
        cover::label({212, 115, 90, 25}, fnd::format("还剩%d字", static_cast<int>(kLimit)),
                     gfx::Font::systemFont(16), gfx::Color::white(119 / 255.0), gfx::TextAlignment::Center);
    wordCountlabel_->setBackgroundColor(gfx::Color::white(233 / 255.0));
    wordCountlabel_->setHidden(true);
    inputFrame_->addSubview(wordCountlabel_);
}

void WriteViewController::viewWillAppear(bool animated) {
    BaseViewControllerViewController::viewWillAppear(animated);
    // Every appearance discards what was typed. An editor uncovered again after pushCon_ therefore
    // starts afresh, and textViewShouldBeginEditing resets the counter.
    if (auto text = textView()) text->setText(kPlaceholder);
    SingletonState::sharedStateInstance().setError_class("WriteViewController");
}

void WriteViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHiddenAnimated(false, false);
        nav->navigationBar()->setFrame({0, 20, 320, 44});
    }
}

// Clears the text only while it is still the placeholder, so returning to a half-written comment
// keeps both the text and its count.
bool WriteViewController::textViewShouldBeginEditing(ui::TextView& textView) {
    if (textView.text() == kPlaceholder) {
        textView.setText("");
        wordCountlabel_->setText(fnd::format("还剩%d字", static_cast<int>(kLimit)));
        wordCountlabel_->setHidden(false);
    }
    return true;
}

bool WriteViewController::textViewShouldChangeTextInRange(ui::TextView& textView, ui::Range,
                                                          const std::string& text) {
    // Only an edit that is exactly one line break counts as the return key; pasted text with
    // breaks among other characters is let through.
    if (text == "\n") {
        // Closed after the refused edit has returned to the text view.
        fnd::RunLoop::main().after(0, textView.sharedAs<ui::TextView>(),
                                   [weak = textView.weakAs<ui::TextView>()] {
                                       if (auto view = weak.lock()) view->resignFirstResponder();
                                   });
        return false;
    }
    return true;
}

std::string WriteViewController::cutToLimit(const std::string& text) {
    std::u16string units = gfx::unicode::utf16(text);
    if (units.size() <= kLimit) return text;
    size_t keep = kLimit;
    // With 299 plain units followed by a two-unit emoji the size is 301 and the unit at index 299
    // is a high surrogate, so 299 units are kept and the emoji goes as a whole.
    if (gfx::unicode::isHighSurrogate(units[keep - 1])) --keep;
    units.resize(keep);
    return gfx::unicode::utf8(units);
}

void WriteViewController::textViewDidChange(ui::TextView& textView) {
    // An overlong paste is cut rather than refused. The remaining count is taken from the text
    // after the cut, so it does not fall below 0; it counts UTF-16 units, so an emoji outside the
    // basic plane uses up two.
    if (gfx::unicode::utf16(textView.text()).size() > kLimit) textView.setText(cutToLimit(textView.text()));
    const int left = static_cast<int>(kLimit) - static_cast<int>(gfx::unicode::utf16(textView.text()).size());
    wordCountlabel_->setText(fnd::format("还剩%d字", left));
}

bool WriteViewController::isIncludeSpecialCharact(const std::optional<std::string>& text) {
    if (!text) return true;
    const std::u16string units = gfx::unicode::utf16(*text);
    // An empty string has no units and gives false; publicComment turns blank text away before it
    // gets here.
    for (char16_t unit : units)
        if (forbidden().count(unit)) return true;
    return false;
}

void WriteViewController::closeKeyboard() {
    if (auto text = textView()) text->resignFirstResponder();
}

// Locks the post button and the text together but leaves the back button alone, so the user can
// still leave during a request. rightBack_ must exist, so creatLeftAndRight has to run first.
void WriteViewController::setInputEnabled(bool on) {
    rightBack_->setUserInteractionEnabled(on);
    if (auto text = textView()) text->setUserInteractionEnabled(on);
}

// Blank text and the 6-second rule are checked before whetherPublic_ is set, so a first try
// refused by either still counts in back() as leaving without posting.
void WriteViewController::publicComment() {
    closeKeyboard();
    auto text = textView();
    const std::string typed = text ? text->text() : "";
    if (Utils::isBlank(typed)) {
        recommentAndSuggestalert("评论失败!");
        return;
    }
    const long long now = nowSeconds();
    // A missing mark reads as 0, far in the past, so a first post passes. With a mark of 1000, a
    // post at 1005 is refused and one at 1006 goes on.
    const long long last = fnd::intValue(fnd::Defaults::standard().stringForKey(kTimeMarkKey).value_or("0"));
    // A mark in the future (the clock was set back) counts as expired.
    if (last <= now && now - last < 6) {
        recommentAndSuggestalert("别上火!慢点说!");
        return;
    }
    if (now - timeinterVal_ < 2) return;
    // Set before the placeholder and character checks, so a try they refuse also starts the 2
    // seconds, and a quick second tap gets no message.
    timeinterVal_ = now;
    PVService::sharedPVService()->setPV("param_tch_ios2_09");
    whetherPublic_ = true;
    if (typed == kPlaceholder) {
        alert1("请输入评论内容..");
        whetherSuccess_ = false;
        return;
    }
    if (isIncludeSpecialCharact(typed)) {
        alert1("含有非法字符..");
        whetherSuccess_ = false;
        return;
    }
    // A missing id and an empty one end the same way, with the fixed id, so the request is never
    // sent with an empty user.
    std::string user = fnd::Defaults::standard().stringForKey("userid").value_or("");
    if (user.empty()) user = "8000000";
    subsevice_->getDataContentUserName(bookId_, typed, user);
}

// The lock taken here is released in serviceFailed or afterSubmit, except after a success that
// returns to the list.
void WriteViewController::serviceStarted(int) {
    showFireWheel();
    setInputEnabled(false);
}

void WriteViewController::serviceFinished(int handle) {
    if (handle != SubmitService::kHandle) return;
    hideFireWheel();
    afterSubmit();
}

void WriteViewController::serviceFailed(int) {
    hideFireWheel();
    // Unlocked before the two cases part, so the user can try again with the text still in place.
    setInputEnabled(true);
    if (serviceGotAnswer(*subsevice_)) {
        // An error page or an empty body: the post failed on the server, as one it refuses.
        recommentAndSuggestalert("评论失败!");
        whetherSuccess_ = false;
        return;
    }
    alert("哎呀，网络好像有问题");
}

void WriteViewController::afterSubmit() {
    auto nav = navigationController();
    // Only the exact text "1" is a success; a reply without a code is treated as a refusal.
    const bool accepted = subsevice_->submitCode.value_or("") == "1";
    if (!accepted) {
        recommentAndSuggestalert("评论失败!");
        setInputEnabled(true);
        whetherSuccess_ = false;
        return;
    }
    std::shared_ptr<MoreCommentViewController> list;
    if (nav) {
        const auto& stack = nav->viewControllers();
        // The editor is the last entry and the screen that opened it the one before: in a stack of
        // 3 that is index 1. The size test comes first because the subtraction is unsigned and
        // would wrap for a single entry.
        if (stack.size() >= 2)
            list = std::dynamic_pointer_cast<MoreCommentViewController>(stack[stack.size() - 2]);
    }
    auto& defaults = fnd::Defaults::standard();
    if (list) {
        // The input stays locked on this path, so no second post can start in the second before
        // the editor closes.
        closeKeyboard();
        defaults.setString(kTimeMarkKey, fnd::format("%lld", nowSeconds()));
        recommentAndSuggestalert("评论成功!");
        item_ = std::make_shared<MoreCommentItem>();
        // Keeps the fraction, unlike the time mark: 1000.5 is stored as "1000.500000".
        item_->bbsTime = fnd::format("%f", fnd::now());
        std::string name = defaults.stringForKey("nickname").value_or("");
        item_->bbsIdUserName = name.empty() ? "游客" : name;
        item_->bbsContent = textView() ? textView()->text() : "";
        whetherSuccess_ = true;
        // The user may leave during this second, so the callback holds the screen weakly and
        // popCon_ checks the stack again.
        fnd::RunLoop::main().after(1.0, sharedAs<WriteViewController>(),
                                   [weak = weakAs<WriteViewController>()] {
                                       if (auto self = weak.lock()) self->popCon_();
                                   });
        return;
    }
    // Unlocked here because the editor stays in the stack below the comment list and can be used
    // again.
    setInputEnabled(true);
    recommentAndSuggestalert("评论成功!");
    defaults.setString(kTimeMarkKey, fnd::format("%lld", nowSeconds()));
    fnd::RunLoop::main().after(1.0, sharedAs<WriteViewController>(), [weak = weakAs<WriteViewController>()] {
        if (auto self = weak.lock()) self->pushCon_();
    });
}

bool WriteViewController::onTop() const {
    auto nav = navigationController();
    return nav && nav->topViewController().get() == this;
}

void WriteViewController::popCon_() {
    if (!onTop()) return;
    // onTop() has already shown that the controller exists. The stack is read anew because it may
    // have changed since afterSubmit looked at it.
    auto nav = navigationController();
    const auto& stack = nav->viewControllers();
    if (stack.size() < 2) return;
    auto list = std::dynamic_pointer_cast<MoreCommentViewController>(stack[stack.size() - 2]);
    if (!list) return;
    // Inserted before the pop, so the list already holds the comment when it comes into view.
    list->dataArr().insert(list->dataArr().begin(), item_);
    list->setIsfromWrite(true);
    nav->popViewControllerAnimated(true);
}

void WriteViewController::pushCon_() {
    if (!onTop()) return;
    // Only the book id is passed on; this path builds no item_, unlike the return to an existing
    // list.
    ScreenRegistry::push(navigationController().get(), screen::CommentList{bookId_});
}

void WriteViewController::back() {
    // No attempt and a failed attempt are counted under different codes; after a recorded success
    // nothing is counted.
    if (!whetherPublic_)
        PVService::sharedPVService()->setPV("param_tch_ios2_10");
    else if (!whetherSuccess_)
        PVService::sharedPVService()->setPV("param_tch_ios2_26");
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
