/*
 * Builds the plain views the cover page's parts are made of, each with its frame set and a clear
 * background, and wires buttons to their owners. The functions keep no state; a caller adds the
 * returned view to its own tree. Pictures are looked up by name, and touch handlers hold their
 * owner weakly.
 */
#pragma once
// Small view factories shared by the cover page's parts.
#include <memory>
#include <string>

#include "gfx/Color.h"
#include "gfx/Font.h"
#include "gfx/Image.h"
#include "gfx/Text.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace cover {

inline std::shared_ptr<gfx::Image> image(const std::string& name) {
    return gfx::Image::named(name);
}

inline std::shared_ptr<gfx::Image> stretched(const std::string& name, int left, int top) {
    auto picture = gfx::Image::named(name);
    // A picture that is not found gives null rather than a call through an empty pointer, so
    // callers must accept null.
    return picture ? picture->stretchableImageWithLeftCapWidthTopCapHeight(left, top) : nullptr;
}

inline std::shared_ptr<ui::View> clearView(const gfx::Rect& frame) {
    auto view = ui::make<ui::View>(frame);
    view->setBackgroundColor(gfx::Color::clear());
    return view;
}

inline std::shared_ptr<ui::ImageView> imageView(const gfx::Rect& frame, std::shared_ptr<gfx::Image> picture) {
    auto view = ui::make<ui::ImageView>(frame);
    view->setImage(std::move(picture));
    view->setBackgroundColor(gfx::Color::clear());
    return view;
}

inline std::shared_ptr<ui::ImageView> imageView(const gfx::Rect& frame, const std::string& name) {
    return imageView(frame, image(name));
}

inline std::shared_ptr<ui::Label> label(const gfx::Rect& frame, const std::string& text,
                                        const gfx::Font& font, gfx::Color color,
                                        gfx::TextAlignment alignment = gfx::TextAlignment::Left) {
    auto view = ui::make<ui::Label>(frame);
    view->setText(text);
    view->setFont(font);
    view->setTextColor(color);
    view->setTextAlignment(alignment);
    view->setBackgroundColor(gfx::Color::clear());
    return view;
}

inline std::shared_ptr<ui::Button> customButton(const gfx::Rect& frame) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setBackgroundColor(gfx::Color::clear());
    return button;
}

// Every "第" and "章" of a package label left out: 第1-30章 shows 1-30.
inline std::string withoutChapterMarks(std::string text) {
    // Lengths are in bytes, so mark.size() removes the whole character. After an erase the search
    // goes on from the same position, because the following text has moved there; this also
    // catches marks standing side by side. In 第1-30章 the first pass leaves 1-30章 and the second
    // 1-30.
    for (const std::string mark : {"第", "章"}) {
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
            text.erase(at, mark.size());
    }
    return text;
}

}  // namespace cover

namespace cover {

// Calls f(*owner, control) on touch-up while the owner lives; the button does not keep it alive.
template <class Owner, class F>
void onTouchUp(const std::shared_ptr<ui::Button>& button, const std::weak_ptr<Owner>& weak, F f) {
    // The handler captures the weak pointer. A strong one would form a cycle when the owner holds
    // the button among its subviews, and neither would be freed.
    button->addTarget(
        [weak, f](ui::Control& control) {
            // The locked pointer keeps the owner alive until f returns; once the owner is gone, a
            // touch does nothing.
            if (auto self = weak.lock()) f(*self, control);
        },
        ui::ControlEvents::TouchUpInside);
}

}  // namespace cover
