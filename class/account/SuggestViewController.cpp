/*
 * Lets the user type feedback, limits its length while typing and sends it through a
 * SuggestService. Text view callbacks keep the counter and the submit button in step with the
 * text; submmit applies the blank and time checks before sending. Input is locked from
 * serviceStarted until a failure unlocks it, while a success stores the time mark and closes the
 * screen a second later.
 */
#include "account/SuggestViewController.h"

#include <cmath>

#include "codec/Utf8.h"
#include "foundation/Clock.h"
#include "foundation/Defaults.h"
#include "foundation/RunLoop.h"
#include "foundation/TextValue.h"
#include "gfx/Image.h"
#include "ui/BarButtonItem.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "util/Utils.h"

namespace {

const gfx::Color kGrey = gfx::Color::white(119 / 255.0);

// Wall time in whole seconds, because the stored mark has to be comparable after a restart.
int64_t nowSeconds() {
    return static_cast<int64_t>(std::floor(fnd::Clock::current().wallNow()));
}

// Both operands are made signed before subtracting, since an unsigned difference would wrap for a
// length above 300. A length of 0 gives "还剩300字".
std::string remaining(size_t length) {
    return "还剩" +
           std::to_string(static_cast<long long>(SuggestViewController::kMaxLength) -
                          static_cast<long long>(length)) +
           "字";
}

}  // namespace

SuggestViewController::SuggestViewController() = default;

void SuggestViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    setTitle("意见反馈");
    view()->setBackgroundColor(gfx::Color::white(244 / 255.0));
    shuRuKuang();
    customBackBtn();
    submmitBtn();
    suggestService = std::make_shared<SuggestService>();
    suggestService->setDelegate(weakAs<ServiceDelegate>());
}

void SuggestViewController::viewWillAppear(bool animated) {
    BaseViewControllerViewController::viewWillAppear(animated);
    setTabBarHiddenAnimated(true, false);
}

void SuggestViewController::shuRuKuang() {
    auto box = ui::make<ui::ImageView>(gfx::Rect(10, 10, 300, 150));
    box->setImage(gfx::Image::named("content.png"));
    box->setBackgroundColor(gfx::Color::whiteColor());
    box->setUserInteractionEnabled(true);
    auto text = ui::make<ui::TextView>(gfx::Rect(1, 1, 298, 118));
    text->setBackgroundColor(gfx::Color::clear());
    text->setReturnKeyType(ui::ReturnKeyType::Done);
    text->setFont(gfx::Font::systemFont(13));
    text->setTextColor(kGrey);
    text->setDelegate(weakAs<ui::TextViewDelegate>());
    // The prompt is ordinary text in the view, not a separate placeholder.
    // textViewShouldBeginEditing recognises it by comparing with kPrompt, so both places must use
    // the same constant.
    text->setText(kPrompt);
    text->setTag(kTextTag);
    box->addSubview(text);
    wordCountlabel = ui::make<ui::Label>(gfx::Rect(205, 120, 90, 25));
    wordCountlabel->setBackgroundColor(gfx::Color::white(233 / 255.0));
    wordCountlabel->setTextAlignment(gfx::TextAlignment::Center);
    wordCountlabel->setTextColor(kGrey);
    wordCountlabel->setText(remaining(0));
    // The counter stays hidden until editing starts, as it would make no sense beside the prompt.
    wordCountlabel->setHidden(true);
    box->addSubview(wordCountlabel);
    view()->addSubview(box);
}

void SuggestViewController::customBackBtn() {
    auto button = Utils::BackBtn({10, 4.5, 26, 25});
    button->setBackgroundImageForState(gfx::Image::named("back_2.3.png"), ui::ControlState::Highlighted);
    button->addTarget(sharedAs<SuggestViewController>(), &SuggestViewController::back,
                      ui::ControlEvents::TouchUpInside);
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(button));
}

void SuggestViewController::submmitBtn() {
    auto button = ui::make<ui::Button>(gfx::Rect(10, 180, 300, 45));
    button->setTitleForState("提交", ui::ControlState::Normal);
    button->setTitleColorForState(gfx::Color::whiteColor(), ui::ControlState::Normal);
    button->titleLabel()->setFont(gfx::Font::systemFont(16));
    button->setBackgroundColor(gfx::Color::clear());
    button->setBackgroundImageForState(Utils::stretchImageWithLeftCapWidthTopCapHeightCapInsetsResizingMode(
                                           gfx::Image::named("button_2.png"), 10, 10, {10, 10, 10, 10}, 1),
                                       ui::ControlState::Normal);
    button->setTag(kSubmitTag);
    // Disabled until textViewDidChange sees some text, which also keeps the untouched prompt from
    // being submitted.
    button->setUserInteractionEnabled(false);
    button->addTarget(sharedAs<SuggestViewController>(), &SuggestViewController::submmit,
                      ui::ControlEvents::TouchUpInside);
    view()->addSubview(button);
}

// The view is found by its tag instead of being kept in a member. The result is null when no view
// has the tag or it is of another type, so callers test it. The const_cast is there because view()
// is called on a non-const controller.
std::shared_ptr<ui::TextView> SuggestViewController::textView() const {
    return std::dynamic_pointer_cast<ui::TextView>(
        const_cast<SuggestViewController*>(this)->view()->viewWithTag(kTextTag));
}

std::shared_ptr<ui::Button> SuggestViewController::submitButton() const {
    return std::dynamic_pointer_cast<ui::Button>(
        const_cast<SuggestViewController*>(this)->view()->viewWithTag(kSubmitTag));
}

void SuggestViewController::setInputEnabled(bool on) {
    if (auto button = submitButton()) button->setUserInteractionEnabled(on);
    if (auto text = textView()) text->setUserInteractionEnabled(on);
}

void SuggestViewController::back() {
    // Back returns to the root screen, whereas popview_ goes up one level. The tab bar hidden in
    // viewWillAppear is shown again here.
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
    setTabBarHiddenAnimated(false, false);
}

bool SuggestViewController::textViewShouldBeginEditing(ui::TextView& text) {
    // Matches while the prompt is still in place. Later edits keep the user's text and count, and
    // a text deleted by the user stays empty without the prompt returning.
    if (text.text() == kPrompt) {
        text.setText("");
        wordCountlabel->setText(remaining(0));
        wordCountlabel->setHidden(false);
    }
    return true;
}

bool SuggestViewController::textViewShouldChangeTextInRange(ui::TextView& text, ui::Range,
                                                            const std::string& with) {
    // The return key arrives as a single line break; it closes the keyboard and is not inserted.
    // Pasted text that merely contains line breaks is longer than "\n" and passes.
    if (with == "\n") {
        text.resignFirstResponder();
        return false;
    }
    return true;
}

void SuggestViewController::textViewDidChange(ui::TextView& text) {
    // Blanks alone enable the button too; submmit rejects them later.
    if (auto button = submitButton()) button->setUserInteractionEnabled(!text.text().empty());
    std::u16string units = codec::utf16(text.text());
    if (units.size() > kMaxLength) {
        // With 305 units the text is cut to 300 and the counter shows 0. If unit 299 is the first
        // half of a pair, the cut moves to 299 and the counter shows 1.
        size_t cut = kMaxLength;
        // Never leaves half of a character written as two units.
        if (cut > 0 && units[cut - 1] >= 0xD800 && units[cut - 1] <= 0xDBFF) --cut;
        units.resize(cut);
        text.setText(codec::utf8(units));
    }
    wordCountlabel->setText(remaining(units.size()));
}

void SuggestViewController::submmit() {
    auto text = textView();
    if (!text) return;
    text->resignFirstResponder();
    if (Utils::isBlank(text->text())) return recommentAndSuggestalert("评论失败!");
    const int64_t now = nowSeconds();
    const auto mark = fnd::Defaults::standard().stringForKey("newTimeMark_Suggest");
    // Without a mark, last is 0 and the difference is far above 5, so the first submission passes.
    // With a mark of 1000, a tap at 1005 is refused, one at 1006 passes, and one at 990 passes
    // because the difference is negative.
    const int64_t last = mark ? static_cast<int64_t>(std::floor(fnd::floatValue(*mark))) : 0;
    // A mark in the future (a clock set back) has expired.
    if (now - last >= 0 && now - last <= 5) return recommentAndSuggestalert("别上火!慢点说!");
    // This second limit lives in the controller and drops quick repeated taps without a message. A
    // difference of 1 is ignored and 2 goes through. The time is taken before sending, so it also
    // applies after a failed attempt.
    if (now - timeinterVal < 2) return;
    timeinterVal = now;
    // The screen has no contact field, so the contact is empty; the prompt asks for it in the text
    // itself.
    suggestService->getDataContact(text->text(), "");
}

void SuggestViewController::popview_() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void SuggestViewController::serviceStarted(int) {
    showFireWheel();
    // Locks the text and the button while the request runs, so the text cannot change or be sent
    // twice.
    setInputEnabled(false);
}

void SuggestViewController::serviceFinished(int) {
    hideFireWheel();
    auto text = textView();
    if (suggestService->result() == std::optional<std::string>("1")) {
        if (text) text->resignFirstResponder();
        // The mark is written on success alone, so a failed submission can be retried without the
        // 5-second wait.
        fnd::Defaults::standard().setString("newTimeMark_Suggest",
                                            std::to_string(static_cast<long long>(nowSeconds())));
        recommentAndSuggestalert("提交成功!");
        // The delayed call holds a weak reference, so it does not keep the controller alive and
        // does nothing if the controller is gone. Input stays locked on this path because the
        // screen is about to close.
        std::weak_ptr<SuggestViewController> weak = sharedAs<SuggestViewController>();
        fnd::RunLoop::main().after(1.0, [weak] {
            if (auto self = weak.lock()) self->popview_();
        });
        return;
    }
    recommentAndSuggestalert("提交失败!");
    setInputEnabled(true);
    if (text) text->resignFirstResponder();
}

void SuggestViewController::serviceFailed(int) {
    hideFireWheel();
    // The text is still in the view, so unlocking lets the user send it again as it is.
    setInputEnabled(true);
    if (auto text = textView()) text->resignFirstResponder();
    alert("哎呀，网络好像有问题");
}
