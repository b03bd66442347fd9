/*
 * Draws a push button whose titles, colours and images sit in maps keyed by the numeric control
 * state, all read through one lookup that falls back to the normal entry. The per-state setters
 * store a value, then refresh the subviews or ask for layout or display. applyState copies the
 * resolved values into the label and image view; it runs again on each layout and render, which is
 * how a state change made in Control reaches them. layoutSubviews places the two subviews, while
 * drawRect paints the background itself.
 */
#include "ui/Button.h"

#include <algorithm>
#include <cmath>

#include "gfx/TextMeasurer.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace ui {

namespace {
const gfx::Color kRoundedTitle = gfx::Color::rgba(0.22, 0.33, 0.53);
}

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) {
    return make<Button>(gfx::Rect(), type);
}

Button::Button(const gfx::Rect& frame, ButtonType type) : Control(frame), type_(type) {
    if (type == ButtonType::RoundedRect) {
        titleColors_[0] = kRoundedTitle;
        titleColors_[unsigned(ControlState::Highlighted)] = gfx::Color::whiteColor();
    } else {
        titleColors_[0] = gfx::Color::whiteColor();
    }
}

// The label must be made after the image view, because applyState takes a non-null titleLabel_ as
// the sign that both exist. Both stay hidden until layoutSubviews finds something to show.
void Button::didMake() {
    imageView_ = make<ImageView>(gfx::Rect());
    imageView_->setHidden(true);
    addSubview(imageView_);
    titleLabel_ = make<Label>(gfx::Rect());
    titleLabel_->setBackgroundColor(gfx::Color::clear());
    titleLabel_->setFont(gfx::Font::boldSystemFont(15));
    titleLabel_->setLineBreakMode(gfx::LineBreakMode::MiddleTruncation);
    titleLabel_->setHidden(true);
    addSubview(titleLabel_);
    applyState();
}

// Tries the exact combination of state bits, then key 0. A combination is not broken into its
// parts: highlighted and selected is 1 | 4 = 5, so a value stored under 1 is passed over and the
// normal one is used.
template <class T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& m, ControlState state) {
    if (auto it = m.find(unsigned(state)); it != m.end()) return it->second;
    if (auto it = m.find(0); it != m.end()) return it->second;
    return std::nullopt;
}

void Button::setTitleForState(const std::string& title, ControlState state) {
    titles_[unsigned(state)] = title;
    applyState();
    setNeedsLayout();
}
std::optional<std::string> Button::titleForState(ControlState state) const {
    return lookup(titles_, state);
}

void Button::setTitleColorForState(gfx::Color color, ControlState state) {
    titleColors_[unsigned(state)] = color;
    applyState();
}
std::optional<gfx::Color> Button::titleColorForState(ControlState state) const {
    return lookup(titleColors_, state);
}

void Button::setTitleShadowColorForState(gfx::Color color, ControlState state) {
    shadowColors_[unsigned(state)] = color;
    applyState();
}
std::optional<gfx::Color> Button::titleShadowColorForState(ControlState state) const {
    return lookup(shadowColors_, state);
}

// A null image still makes an entry: lookup finds it and that state shows no image, without
// falling back to the normal one.
void Button::setImageForState(std::shared_ptr<gfx::Image> image, ControlState state) {
    images_[unsigned(state)] = std::move(image);
    applyState();
    setNeedsLayout();
}
std::shared_ptr<gfx::Image> Button::imageForState(ControlState state) const {
    return lookup(images_, state).value_or(nullptr);
}

void Button::setBackgroundImageForState(std::shared_ptr<gfx::Image> image, ControlState state) {
    backgrounds_[unsigned(state)] = std::move(image);
    setNeedsDisplay();
}
std::shared_ptr<gfx::Image> Button::backgroundImageForState(ControlState state) const {
    return lookup(backgrounds_, state).value_or(nullptr);
}

std::string Button::currentTitle() const {
    return titleForState(state()).value_or("");
}
gfx::Color Button::currentTitleColor() const {
    return titleColorForState(state()).value_or(gfx::Color::whiteColor());
}
std::shared_ptr<gfx::Image> Button::currentImage() const {
    return imageForState(state());
}
std::shared_ptr<gfx::Image> Button::currentBackgroundImage() const {
    return backgroundImageForState(state());
}

void Button::setContentEdgeInsets(gfx::EdgeInsets e) {
    contentInsets_ = e;
    setNeedsLayout();
}
void Button::setTitleEdgeInsets(gfx::EdgeInsets e) {
    titleInsets_ = e;
    setNeedsLayout();
}
void Button::setImageEdgeInsets(gfx::EdgeInsets e) {
    imageInsets_ = e;
    setNeedsLayout();
}

template <class T>
bool Button::fadesWhenDisabled(const std::map<unsigned, T>& m) const {
    return !isEnabled() && !m.count(unsigned(state())) && !m.count(unsigned(ControlState::Disabled));
}

// Does nothing until didMake has made the label; values set before then wait in the maps.
void Button::applyState() {
    if (!titleLabel_) return;
    std::string title = currentTitle();
    titleLabel_->setText(title);
    gfx::Color color = currentTitleColor();
    // Scales the colour's own alpha, so 0.5 becomes 0.225, not a flat 0.45.
    if (fadesWhenDisabled(titleColors_)) color = color.withAlpha(color.a * kDisabledAlpha);
    titleLabel_->setTextColor(color);
    if (auto shadow = titleShadowColorForState(state())) {
        titleLabel_->setShadowColor(*shadow);
    } else {
        titleLabel_->setShadowColor(std::nullopt);
    }
    auto image = currentImage();
    imageView_->setImage(image);
    bool explicitHighlight = images_.count(unsigned(ControlState::Highlighted)) != 0;
    imageView_->setDimmed(isHighlighted() && adjustsWhenHighlighted_ && !explicitHighlight);
    imageView_->setAlpha(adjustsWhenDisabled_ && fadesWhenDisabled(images_) ? kDisabledAlpha : 1);
}

gfx::Size Button::titleSize() const {
    std::string title = currentTitle();
    if (title.empty() || !titleLabel_) return {};
    gfx::Size s = gfx::TextMeasurer::shared().sizeOfText(std::string_view(title), titleLabel_->font());
    return {std::ceil(s.width), std::ceil(s.height)};
}

gfx::Size Button::imageSize() const {
    auto image = currentImage();
    return image ? image->size() : gfx::Size{};
}

gfx::Rect Button::contentRectForBounds(const gfx::Rect& bounds) const {
    return bounds.inset(contentInsets_);
}

// Treats image and title as one row of width total, with the title offset by the image width. In a
// 200 by 44 area without insets, a 20 by 20 image and a 60 by 18 title total 80: centred, the
// image lands at (60, 12) and the title at (80, 13). Either output pointer may be null.
void Button::placeContent(const gfx::Rect& content, gfx::Rect* imageRect, gfx::Rect* titleRect) const {
    gfx::Size is = imageSize(), ts = titleSize();
    auto place = [&](const gfx::Rect& area, double offset, gfx::Size size, double total) {
        double x;
        switch (contentHorizontalAlignment()) {
            case ContentHorizontalAlignment::Left:
                x = area.x();
                break;
            case ContentHorizontalAlignment::Right:
                x = area.maxX() - total;
                break;
            default:
                x = area.x() + (area.width() - total) / 2;
                break;
        }
        double y;
        switch (contentVerticalAlignment()) {
            case ContentVerticalAlignment::Top:
                y = area.y();
                break;
            case ContentVerticalAlignment::Bottom:
                y = area.maxY() - size.height;
                break;
            default:
                y = area.y() + (area.height() - size.height) / 2;
                break;
        }
        return gfx::Rect(x + offset, y, size.width, size.height);
    };
    // Each part is aligned in its own inset area, so insets move one without the other. On a
    // centred row a left title inset of 10 moves the title by only 5, since its area starts 10
    // later but is also 10 narrower.
    gfx::Rect imageArea = content.inset(imageInsets_);
    gfx::Rect titleArea = content.inset(titleInsets_);
    // The image keeps its width and the title gives way: in a 50 wide area a 20 wide image leaves
    // 30, so a 60 wide title is cut to 30. The floor of 0 covers an image wider than the area.
    double titleRoom = std::max(0.0, titleArea.width() - is.width);
    ts.width = std::min(ts.width, titleRoom);
    double total = is.width + ts.width;
    if (imageRect) *imageRect = place(imageArea, 0, is, total);
    if (titleRect) {
        *titleRect = place(titleArea, is.width, ts, total);
        if (contentHorizontalAlignment() == ContentHorizontalAlignment::Fill) {
            *titleRect = {titleArea.x() + is.width, titleRect->y(), titleRoom, ts.height};
        }
    }
}

gfx::Rect Button::titleRectForContentRect(const gfx::Rect& contentRect) const {
    gfx::Rect r;
    placeContent(contentRect, nullptr, &r);
    return r;
}

gfx::Rect Button::imageRectForContentRect(const gfx::Rect& contentRect) const {
    gfx::Rect r;
    placeContent(contentRect, &r, nullptr);
    return r;
}

// Needs didMake to have run, as it uses both subviews directly. Frames come from the virtual rect
// methods, so a subclass can move one part by overriding one method.
void Button::layoutSubviews() {
    applyState();
    gfx::Rect content = contentRectForBounds(bounds());
    bool hasImage = currentImage() != nullptr;
    bool hasTitle = !currentTitle().empty();
    imageView_->setHidden(!hasImage);
    titleLabel_->setHidden(!hasTitle);
    if (hasImage) imageView_->setFrame(imageRectForContentRect(content));
    if (hasTitle) titleLabel_->setFrame(titleRectForContentRect(content));
    if (hasTitle) titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
}

// The setters for the image adjustment flags only store them, so this refresh lets a change show
// without a layout pass.
void Button::render(gfx::Canvas& canvas) {
    if (titleLabel_) applyState();
    View::render(canvas);
}

// Takes rect as the whole bounds: the background area and the centre of the touch glow are both
// worked out from it.
void Button::drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) {
    gfx::Rect bg = backgroundRectForBounds(rect);
    if (auto image = currentBackgroundImage()) {
        bool explicitHighlight = backgrounds_.count(unsigned(ControlState::Highlighted)) != 0;
        const bool faded = adjustsWhenDisabled_ && fadesWhenDisabled(backgrounds_);
        if (faded) {
            canvas.save();
            canvas.setAlpha(canvas.alpha() * kDisabledAlpha);
        }
        if (isHighlighted() && adjustsWhenHighlighted_ && !explicitHighlight) {
            ImageView::drawDimmedImage(canvas, *image, bg);
        } else {
            canvas.drawImage(image, bg);
        }
        if (faded) canvas.restore();
    } else if (type_ == ButtonType::RoundedRect) {
        // Half a unit in, the 1 unit wide stroke centred on this edge stays inside bg.
        gfx::Rect r = bg.insetBy(0.5, 0.5);
        if (isHighlighted()) {
            canvas.fillLinearGradient(r, gfx::Color::rgba(0.02, 0.55, 0.96),
                                      gfx::Color::rgba(0.01, 0.37, 0.90), 9);
        } else {
            canvas.fillRoundedRect(r, 9, gfx::Color::whiteColor());
        }
        canvas.strokeRoundedRect(r, 9, gfx::Color::white(0.55), 1);
    }
    if (showsTouch_ && isHighlighted()) {
        gfx::Point c = rect.center();
        canvas.fillEllipse({c.x - 18, c.y - 18, 36, 36}, gfx::Color::white(1, 0.55));
    }
}

// Ignores the size offered. A 20 by 20 image, a 60 by 18 title and content insets of 10 on each
// side give 100 by 40; a 120 by 30 background image raises that to 120 by 40.
gfx::Size Button::sizeThatFits(gfx::Size) const {
    gfx::Size is = imageSize(), ts = titleSize();
    double w = is.width + ts.width + contentInsets_.left + contentInsets_.right;
    double h = std::max(is.height, ts.height) + contentInsets_.top + contentInsets_.bottom;
    if (auto bg = currentBackgroundImage()) {
        w = std::max(w, bg->size().width);
        h = std::max(h, bg->size().height);
    }
    return {w, h};
}

}  // namespace ui
