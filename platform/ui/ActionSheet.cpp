/*
 * Shows a titled column of buttons over a window and reports the chosen one to a delegate. The
 * constructor fixes the titles and their indexes; showInView() makes the views and enters the
 * sheet in the list of open sheets, and layoutSubviews() stacks them at the bottom. A press goes
 * through pressButton() into dismissWithClickedButtonIndexAnimated(), which takes the sheet off
 * the window and the list. visible_ guards these steps, so presses and dismissals of a closed
 * sheet do nothing.
 */
#include "ui/ActionSheet.h"

#include <algorithm>

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/OpenList.h"
#include "ui/Window.h"

namespace ui {

namespace {

using Open = OpenList<ActionSheet>;

constexpr double kButtonHeight = 44;
constexpr double kMargin = 20;

}  // namespace

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::string cancelButtonTitle, std::string destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(std::move(delegate)) {
    if (!destructiveButtonTitle.empty()) {
        destructiveIndex_ = 0;
        titles_.push_back(std::move(destructiveButtonTitle));
    }
    for (auto& t : otherButtonTitles) titles_.push_back(std::move(t));
    if (!cancelButtonTitle.empty()) {
        // Destructive "Delete", others "Copy" and "Move" and cancel "Cancel" get 0, 1, 2 and 3.
        // Without "Delete" the cancel index is 2 and the destructive one stays -1.
        cancelIndex_ = int(titles_.size());
        titles_.push_back(std::move(cancelButtonTitle));
    }
}

std::string ActionSheet::buttonTitleAtIndex(int index) const {
    // An index of -1, as for an absent cancel button, gives an empty string.
    if (index < 0 || index >= int(titles_.size())) return {};
    return titles_[size_t(index)];
}

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::openSheets() {
    return Open::all();
}

void ActionSheet::dismissAll() {
    Open::dismissAll();
}

void ActionSheet::closeAll() {
    for (auto& sheet : Open::takeAll()) {
        // Cleared so that a later press or dismissal of this sheet does not reach the delegate.
        sheet->visible_ = false;
        sheet->removeFromSuperview();
    }
}

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
    if (visible_) return;
    auto self = sharedAs<ActionSheet>();
    if (!self) return;
    // A missing view, or one that is in no window, falls back to the key window.
    auto window = view && view->window() ? view->window() : Window::keyWindow();
    visible_ = true;
    Open::open(self);
    setBackgroundColor(gfx::Color::white(0, 0.4));
    // The sheet owns its buttons, so their handlers hold it weakly; a strong pointer would form a
    // cycle and keep it from being freed.
    std::weak_ptr<ActionSheet> weak = self;
    if (!title_.empty()) {
        titleLabel_ = make<Label>();
        titleLabel_->setText(title_);
        titleLabel_->setFont(gfx::Font::systemFont(13));
        titleLabel_->setTextColor(gfx::Color::white(0.85));
        titleLabel_->setBackgroundColor(gfx::Color::clear());
        titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
        addSubview(titleLabel_);
    }
    for (size_t i = 0; i < titles_.size(); ++i) {
        auto b = Button::buttonWithType(ButtonType::Custom);
        b->setTitleForState(titles_[i], ControlState::Normal);
        int index = int(i);
        // An absent button's index is -1, which matches no i, so its colour is never used.
        gfx::Color bg = index == destructiveIndex_ ? gfx::Color::rgba(0.8, 0.1, 0.1)
                        : index == cancelIndex_    ? gfx::Color::white(0.2)
                                                   : gfx::Color::white(0.95);
        b->setBackgroundColor(bg);
        if (index != destructiveIndex_ && index != cancelIndex_) {
            b->setTitleColorForState(gfx::Color::blackColor(), ControlState::Normal);
        }
        b->layer().setCornerRadius(8);
        b->addTarget(
            [weak, index](Control&) {
                if (auto sheet = weak.lock()) sheet->pressButton(index);
            },
            ControlEvents::TouchUpInside);
        addSubview(b);
        buttons_.push_back(b);
    }
    // Without a window the sheet still counts as open and takes pressButton(), but nothing is put
    // on screen.
    if (window) {
        setFrame(window->bounds());
        window->addOverlay(self);
    }
    layoutIfNeeded();
}

void ActionSheet::layoutSubviews() {
    gfx::Rect b = bounds();
    double titleH = titleLabel_ ? 30 : 0;
    // Must add up to the steps taken by y below. A title and three buttons, one of them cancel,
    // give 10 + 30 + 3 * 52 + 8 + 6 = 210; in bounds 480 high the panel starts at 270.
    double height = 10 + titleH + buttons_.size() * (kButtonHeight + 8) + (cancelIndex_ >= 0 ? 8 : 0) + 6;
    panel_ = {0, b.height() - height, b.width(), height};
    double y = panel_.y() + 10;
    if (titleLabel_) {
        titleLabel_->setFrame({kMargin, y, b.width() - 2 * kMargin, titleH - 6});
        y += titleH;
    }
    for (size_t i = 0; i < buttons_.size(); ++i) {
        // Sets the cancel button apart from the others.
        if (int(i) == cancelIndex_) y += 8;
        buttons_[i]->setFrame({kMargin, y, b.width() - 2 * kMargin, kButtonHeight});
        y += kButtonHeight + 8;
    }
}

void ActionSheet::drawRect(gfx::Canvas& canvas, const gfx::Rect&) {
    // The panel is empty until the first layout.
    if (!panel_.isEmpty()) canvas.fillRect(panel_, gfx::Color::white(0.1, 0.85));
}

void ActionSheet::dismissWithClickedButtonIndexAnimated(int index, bool) {
    if (!visible_) return;
    // Leaving the open list may drop the last reference, yet the sheet is still passed to the
    // delegate afterwards.
    auto self = sharedAs<ActionSheet>();
    if (auto d = delegate_.lock()) d->actionSheetWillDismissWithButtonIndex(*this, index);
    visible_ = false;
    removeFromSuperview();
    Open::close(this);
    // Locked again, since the first call may have replaced or freed the delegate.
    if (auto d = delegate_.lock()) d->actionSheetDidDismissWithButtonIndex(*this, index);
}

bool ActionSheet::pressButton(int index) {
    if (!visible_ || index < 0 || index >= int(titles_.size())) return false;
    auto self = sharedAs<ActionSheet>();
    if (auto d = delegate_.lock()) d->actionSheetClickedButtonAtIndex(*this, index);
    // If the delegate has already dismissed the sheet from the click call, this finds visible_
    // false and does nothing more.
    dismissWithClickedButtonIndexAnimated(index, true);
    return true;
}

bool ActionSheet::pressButtonWithTitle(const std::string& title) {
    // Of equal titles the first one is pressed.
    auto it = std::find(titles_.begin(), titles_.end(), title);
    if (it == titles_.end()) return false;
    return pressButton(int(it - titles_.begin()));
}

}  // namespace ui
