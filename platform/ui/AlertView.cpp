/*
 * Puts an alert on the key window and carries a button press back to its delegate. show marks the
 * alert visible, enters it in the list of open alerts, builds labels and buttons and lays them
 * out; a tap runs through pressButton into dismissWithClickedButtonIndexAnimated, which undoes
 * this. buttonTitles_ is the master list: buttons_ is rebuilt from it in the same order, so one
 * index serves both. layoutSubviews computes panel_, which drawRect then paints.
 */
#include "ui/AlertView.h"

#include <algorithm>

#include "gfx/TextMeasurer.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/OpenList.h"
#include "ui/Window.h"

namespace ui {

namespace {

using Open = OpenList<AlertView>;

constexpr double kPanelWidth = 284;
constexpr double kButtonHeight = 43;
constexpr double kMargin = 12;

}  // namespace

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
    // cancelIndex_ stays -1 without a cancel title, so no button index ever equals it. With
    // "Cancel" and two other titles, the cancel button is 0 and the others are 1 and 2.
    if (!cancelButtonTitle.empty()) {
        cancelIndex_ = 0;
        buttonTitles_.push_back(std::move(cancelButtonTitle));
    }
    for (auto& t : otherButtonTitles) buttonTitles_.push_back(std::move(t));
}

void AlertView::setTitle(std::string t) {
    title_ = std::move(t);
    // The label gets its text in layoutSubviews, so asking for layout both updates the words and
    // resizes the panel.
    setNeedsLayout();
}

void AlertView::setMessage(std::string m) {
    message_ = std::move(m);
    setNeedsLayout();
}

int AlertView::addButtonWithTitle(const std::string& title) {
    buttonTitles_.push_back(title);
    // A closed alert has only its title stored here; show builds the buttons later.
    if (visible_) rebuildButtons();
    return int(buttonTitles_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(int index) const {
    // The range is tested while the index is still signed; a negative index would turn into a huge
    // one in the size_t cast. Out of range gives an empty string.
    if (index < 0 || index >= int(buttonTitles_.size())) return {};
    return buttonTitles_[size_t(index)];
}

std::vector<std::shared_ptr<AlertView>> AlertView::openAlerts() {
    return Open::all();
}

void AlertView::dismissAll() {
    Open::dismissAll();
}

void AlertView::closeAll() {
    for (auto& alert : Open::takeAll()) {
        // Clearing the flag here makes a later press or dismiss on an alert someone still holds do
        // nothing, and lets show open it again.
        alert->visible_ = false;
        alert->removeFromSuperview();
    }
}

void AlertView::rebuildButtons() {
    for (auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    // The alert owns its buttons and they own their handlers, so a strong reference in a handler
    // would form a cycle and keep the alert alive for good.
    std::weak_ptr<AlertView> weak = sharedAs<AlertView>();
    for (size_t i = 0; i < buttonTitles_.size(); ++i) {
        auto b = Button::buttonWithType(ButtonType::Custom);
        b->setTitleForState(buttonTitles_[i], ControlState::Normal);
        b->titleLabel()->setFont(int(i) == cancelIndex_ ? gfx::Font::boldSystemFont(17)
                                                        : gfx::Font::systemFont(17));
        b->setBackgroundColor(gfx::Color::rgba(0.35, 0.42, 0.6, 0.9));
        b->layer().setCornerRadius(5);
        b->layer().setBorderWidth(1);
        b->layer().setBorderColor(gfx::Color::white(1, 0.4));
        // Copied for the handler, so each button keeps its own number after the loop moves on.
        int index = int(i);
        b->addTarget(
            [weak, index](Control&) {
                if (auto alert = weak.lock()) alert->pressButton(index);
            },
            ControlEvents::TouchUpInside);
        addSubview(b);
        buttons_.push_back(b);
    }
    setNeedsLayout();
}

void AlertView::show() {
    if (visible_) return;
    auto window = Window::keyWindow();
    auto self = sharedAs<AlertView>();
    // The list of open alerts needs shared ownership, so an alert not held by a shared_ptr is not
    // shown.
    if (!self) return;
    if (auto d = delegate_.lock()) d->willPresentAlertView(*this);
    visible_ = true;
    Open::open(self);
    setBackgroundColor(gfx::Color::white(0, 0.4));
    // The labels are made on the first show and kept, so showing the alert again does not add them
    // twice. The buttons are rebuilt each time, as titles may have been added while it was closed.
    if (!titleLabel_) {
        titleLabel_ = make<Label>();
        titleLabel_->setFont(gfx::Font::boldSystemFont(18));
        messageLabel_ = make<Label>();
        messageLabel_->setFont(gfx::Font::systemFont(16));
        messageLabel_->setNumberOfLines(0);
        messageLabel_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
        for (auto& l : {titleLabel_, messageLabel_}) {
            l->setTextColor(gfx::Color::whiteColor());
            l->setBackgroundColor(gfx::Color::clear());
            l->setTextAlignment(gfx::TextAlignment::Center);
            addSubview(l);
        }
    }
    rebuildButtons();
    // Without a key window the alert still counts as open and can be answered through pressButton;
    // it just has no overlay on screen.
    if (window) {
        setFrame(window->bounds());
        window->addOverlay(self);
    }
    // Lays out now, so that panelFrame is already right when the delegate hears
    // didPresentAlertView.
    layoutIfNeeded();
    if (auto d = delegate_.lock()) d->didPresentAlertView(*this);
}

void AlertView::layoutSubviews() {
    // The labels exist only after the first show; before that there is nothing to place.
    if (!titleLabel_) return;
    gfx::Rect b = bounds();
    // 284 less two margins of 12 leaves 260 points for text and buttons.
    double inner = kPanelWidth - 2 * kMargin;
    titleLabel_->setText(title_);
    messageLabel_->setText(message_);
    double y = kMargin;
    double titleH = title_.empty() ? 0 : titleLabel_->font().lineHeight();
    gfx::Size ms = message_.empty() ? gfx::Size{} : messageLabel_->sizeThatFits({inner, 0});
    // Two buttons share one row of 43 points; any other number is stacked at 51 points each, so
    // three take 153. This must match the placing below, or the buttons would not fit the panel.
    double buttonsH = buttons_.size() == 2 ? kButtonHeight : buttons_.size() * (kButtonHeight + 8);
    double height =
        kMargin + titleH + (titleH > 0 ? 8 : 0) + ms.height + (ms.height > 0 ? 12 : 0) + buttonsH + kMargin;
    // Centred, but never closer than 20 points to the top: in a window 480 high a panel of 460
    // would start at 10 and is moved to 20.
    panel_ = {(b.width() - kPanelWidth) / 2, std::max(20.0, (b.height() - height) / 2), kPanelWidth, height};
    y = panel_.y() + kMargin;
    titleLabel_->setFrame({panel_.x() + kMargin, y, inner, titleH});
    y += titleH + (titleH > 0 ? 8 : 0);
    messageLabel_->setFrame({panel_.x() + kMargin, y, inner, ms.height});
    y += ms.height + (ms.height > 0 ? 12 : 0);
    if (buttons_.size() == 2) {
        // Each button is (260 - 8) / 2 = 126 points wide, with index 0, the cancel button if there
        // is one, on the left.
        double w = (inner - 8) / 2;
        buttons_[0]->setFrame({panel_.x() + kMargin, y, w, kButtonHeight});
        buttons_[1]->setFrame({panel_.x() + kMargin + w + 8, y, w, kButtonHeight});
    } else {
        // Stacked, the cancel button last, as on the phone.
        std::vector<size_t> order;
        for (size_t i = 0; i < buttons_.size(); ++i) {
            if (int(i) != cancelIndex_) order.push_back(i);
        }
        // Only the position changes, not the numbering: with three buttons and cancel at 0 the
        // order from the top is 1, 2, 0.
        if (cancelIndex_ >= 0 && size_t(cancelIndex_) < buttons_.size())
            order.push_back(size_t(cancelIndex_));
        for (size_t i : order) {
            buttons_[i]->setFrame({panel_.x() + kMargin, y, inner, kButtonHeight});
            y += kButtonHeight + 8;
        }
    }
}

void AlertView::drawRect(gfx::Canvas& canvas, const gfx::Rect&) {
    if (panel_.isEmpty()) return;
    canvas.fillRoundedRect(panel_, 10, gfx::Color::rgba(0.02, 0.1, 0.3, 0.85));
    // The outline is inset by one point and its radius reduced by one, so its corners stay
    // concentric with those of the fill.
    canvas.strokeRoundedRect(panel_.insetBy(1, 1), 9, gfx::Color::white(1, 0.8), 2);
}

void AlertView::dismissWithClickedButtonIndexAnimated(int index, bool) {
    if (!visible_) return;
    // Open::close may drop the last other reference; this one keeps the alert alive until the
    // delegate has been told.
    auto self = sharedAs<AlertView>();
    if (auto d = delegate_.lock()) d->alertViewWillDismissWithButtonIndex(*this, index);
    // Cleared before didDismiss, so the delegate may show the same alert again from there.
    visible_ = false;
    removeFromSuperview();
    Open::close(this);
    if (auto d = delegate_.lock()) d->alertViewDidDismissWithButtonIndex(*this, index);
}

bool AlertView::pressButton(int index) {
    if (!visible_ || index < 0 || index >= int(buttonTitles_.size())) return false;
    auto self = sharedAs<AlertView>();
    if (auto d = delegate_.lock()) d->alertViewClickedButtonAtIndex(*this, index);
    // If the delegate already dismissed the alert in its click handler, this call returns at once
    // and the dismissal is not reported twice.
    dismissWithClickedButtonIndexAnimated(index, true);
    return true;
}

bool AlertView::pressButtonWithTitle(const std::string& title) {
    // With duplicate titles the first one is pressed.
    auto it = std::find(buttonTitles_.begin(), buttonTitles_.end(), title);
    if (it == buttonTitles_.end()) return false;
    return pressButton(int(it - buttonTitles_.begin()));
}

}  // namespace ui
