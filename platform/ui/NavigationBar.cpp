/*
 * Shows the top navigation item as a title between a left and a right view. Changes to the items
 * or the tint set a flag and ask for layout; the next layout pass rebuilds the subviews if the
 * flag is set, then places them, so several changes in a row cost one rebuild. Taps go out through
 * the bar button item or, for the back button, through the bar's back callback; the bar does not
 * change its items itself. The background is drawn separately, from an image, a style or the tint.
 */
#include "ui/NavigationBar.h"

#include <algorithm>

#include "gfx/TextMeasurer.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace ui {

namespace {
// Distance of the side views from the bar's ends, and below it the space kept between them and a
// text title.
constexpr double kEdge = 5;
constexpr double kGap = 6;
const char* const kDefaultBackTitle = "返回";
// Shared by all bars; it applies to those without a setting of their own.
bool drawsDefaultBackgroundForAllBars = true;
}  // namespace

NavigationBar::NavigationBar(const gfx::Rect& frame) : View(frame) {
    setAutoresizingMask(AutoresizingMask::FlexibleWidth);
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items) {
    // Items leaving the bar may live on elsewhere, so they are detached before the list is
    // replaced.
    for (auto& item : items_) item->setOnChange(nullptr);
    items_ = std::move(items);
    // Weak, so that an item held elsewhere does not keep the bar alive.
    std::weak_ptr<NavigationBar> weak = sharedAs<NavigationBar>();
    if (auto top = topItem()) {
        top->setOnChange([weak] {
            if (auto bar = weak.lock()) {
                bar->itemsChanged_ = true;
                bar->setNeedsLayout();
            }
        });
    }
    itemsChanged_ = true;
    setNeedsLayout();
    setNeedsDisplay();
}

void NavigationBar::setBackgroundImageForBarMetrics(std::shared_ptr<gfx::Image> image, BarMetrics) {
    background_ = std::move(image);
    setNeedsDisplay();
}

void NavigationBar::setDrawsDefaultBackgroundForAllBars(bool on) {
    drawsDefaultBackgroundForAllBars = on;
}

bool NavigationBar::drawsDefaultBackground() const {
    return drawsDefaultBackground_.value_or(drawsDefaultBackgroundForAllBars);
}

void NavigationBar::setDrawsDefaultBackground(bool on) {
    drawsDefaultBackground_ = on;
    setNeedsDisplay();
}

void NavigationBar::setBarStyle(BarStyle style) {
    style_ = style;
    setNeedsDisplay();
}

void NavigationBar::setTintColor(gfx::Color c) {
    tint_ = c;
    // The buttons copy the tint when they are built, so a redraw of the bar alone would leave them
    // in the old colour.
    itemsChanged_ = true;
    setNeedsLayout();
    setNeedsDisplay();
}

std::shared_ptr<View> NavigationBar::viewForItem(const std::shared_ptr<BarButtonItem>& item) {
    if (!item) return nullptr;
    // A custom view is used as it is, with its own size.
    if (item->customView()) return item->customView();
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setTitleForState(item->title(), ControlState::Normal);
    button->titleLabel()->setFont(gfx::Font::boldSystemFont(12));
    gfx::Size s = button->sizeThatFits({});
    // Adds 20 to the title's width, with 50 as the least: a title 24 wide gives 50, one 60 wide
    // gives 80.
    button->setFrame({0, 0, std::max(s.width + 20, 50.0), 30});
    button->layer().setCornerRadius(5);
    button->layer().setBorderWidth(1);
    button->layer().setBorderColor(gfx::Color::white(0.2, 0.6));
    button->setBackgroundColor(tint_);
    button->setEnabled(item->isEnabled());
    std::weak_ptr<BarButtonItem> weak = item;
    button->addTarget(
        item,
        [weak](Control&) {
            if (auto i = weak.lock()) i->trigger();
        },
        ControlEvents::TouchUpInside);
    return button;
}

void NavigationBar::rebuild() {
    for (auto& v : itemViews_) {
        // A custom view may have been moved to another parent since the last rebuild; it is then
        // left there.
        if (v->superview().get() == this) v->removeFromSuperview();
    }
    itemViews_.clear();
    left_ = right_ = title_ = nullptr;
    backButton_ = nullptr;
    titleLabel_ = nullptr;
    auto top = topItem();
    // Without items the bar stays empty, as the old views are already gone.
    if (!top) return;
    // The item's own left button takes precedence over the back button.
    if (top->leftBarButtonItem()) {
        left_ = viewForItem(top->leftBarButtonItem());
    } else if (auto back = backItem(); back && !top->hidesBackButton()) {
        // The name comes from the previous item: its back button item if it has one, else its
        // title.
        std::string title = back->backBarButtonItem() ? back->backBarButtonItem()->title() : back->title();
        if (title.empty()) title = kDefaultBackTitle;
        backButton_ = Button::buttonWithType(ButtonType::Custom);
        backButton_->setTitleForState(title, ControlState::Normal);
        backButton_->titleLabel()->setFont(gfx::Font::boldSystemFont(12));
        gfx::Size s = backButton_->sizeThatFits({});
        // Limited to 100 so that a long name leaves room for the title: 90 wide plus 24 would be
        // 114 and becomes 100.
        backButton_->setFrame({0, 0, std::min(std::max(s.width + 24, 50.0), 100.0), 30});
        backButton_->layer().setCornerRadius(5);
        backButton_->setBackgroundColor(tint_);
        // The bar holds the button and the button its action, so a strong reference here would
        // form a cycle and keep both alive.
        std::weak_ptr<NavigationBar> weak = sharedAs<NavigationBar>();
        backButton_->addTarget(
            [weak](Control&) {
                auto bar = weak.lock();
                if (bar && bar->onBack_) bar->onBack_();
            },
            ControlEvents::TouchUpInside);
        left_ = backButton_;
    }
    right_ = viewForItem(top->rightBarButtonItem());
    if (top->titleView()) {
        title_ = top->titleView();
    } else if (!top->title().empty()) {
        titleLabel_ = make<Label>(gfx::Rect());
        titleLabel_->setText(top->title());
        titleLabel_->setFont(gfx::Font::boldSystemFont(20));
        titleLabel_->setTextColor(gfx::Color::whiteColor());
        titleLabel_->setShadowColor(gfx::Color::white(0, 0.5));
        titleLabel_->setBackgroundColor(gfx::Color::clear());
        titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
        title_ = titleLabel_;
    }
    // The title goes in first, so the side views lie above it where they overlap.
    for (auto& v : {title_, left_, right_}) {
        if (!v) continue;
        addSubview(v);
        itemViews_.push_back(v);
    }
}

void NavigationBar::layoutSubviews() {
    if (itemsChanged_) {
        // Cleared before rebuilding, so a change reported during the rebuild is kept for the next
        // pass.
        itemsChanged_ = false;
        rebuild();
    }
    gfx::Rect b = bounds();
    double leftEdge = kEdge, rightEdge = b.width() - kEdge;
    if (left_) {
        gfx::Rect f = left_->frame();
        left_->setFrame({kEdge, (b.height() - f.height()) / 2, f.width(), f.height()});
        leftEdge = kEdge + f.width() + kGap;
    }
    if (right_) {
        gfx::Rect f = right_->frame();
        right_->setFrame(
            {b.width() - kEdge - f.width(), (b.height() - f.height()) / 2, f.width(), f.height()});
        rightEdge = b.width() - kEdge - f.width() - kGap;
    }
    if (title_ && title_ == titleLabel_) {
        gfx::Size s = titleLabel_->sizeThatFits({});
        // In a bar 320 wide with a button of 50 on each side, the edges are 61 and 259, leaving
        // 198.
        double room = std::max(0.0, rightEdge - leftEdge);
        double w = std::min(s.width, room);
        // Centred in the bar if possible, otherwise pushed off the buttons: with a left button of
        // 100 and no right one, a title 150 wide would start at 85 but is moved to 111. The inner
        // max keeps the upper limit from falling below the lower one, as std::clamp requires.
        double x = std::clamp((b.width() - w) / 2, leftEdge, std::max(leftEdge, rightEdge - w));
        titleLabel_->setFrame({x, (b.height() - s.height) / 2, w, s.height});
    } else if (title_) {
        // A custom title view keeps its size and is centred in the bar regardless of the side
        // views.
        gfx::Rect f = title_->frame();
        title_->setFrame({(b.width() - f.width()) / 2, (b.height() - f.height()) / 2, f.width(), f.height()});
    }
}

void NavigationBar::drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) {
    // The image comes first and applies even when the default background is turned off.
    if (background_) {
        canvas.drawImage(background_, rect);
        return;
    }
    if (!drawsDefaultBackground()) return;
    if (style_ != BarStyle::Default) {
        canvas.fillLinearGradient(rect, gfx::Color::white(0.25), gfx::Color::white(0.05));
        return;
    }
    // The gradient starts 0.25 lighter than the tint, each component capped at 1: 0.5 becomes 0.75
    // and 0.9 becomes 1.
    gfx::Color top{std::min(1.0, tint_.r + 0.25), std::min(1.0, tint_.g + 0.25),
                   std::min(1.0, tint_.b + 0.25), 1};
    canvas.fillLinearGradient(rect, top, tint_);
}

}  // namespace ui
