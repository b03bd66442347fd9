/*
 * Maps a thumb's position to a whole number between min_ and max_, and a number back to a
 * position. A touch on the thumb starts a drag, moves pass the total distance so far to Move, and
 * the delegate hears of the start, the new numbers and the end. placeThumb keeps the thumb, its
 * touch area, the tip and the tip's text in step for both dragging and moveOfNumber.
 */
#include "util/UICustomSlider.h"

#include <cmath>

#include "foundation/TextValue.h"
#include "ui/Event.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Touch.h"

UICustomSlider::UICustomSlider(const gfx::Rect& frame) : ui::View(frame) {}

void UICustomSlider::didMake() {
    setBackgroundColor(gfx::Color::clear());
    double w = frame().width();
    auto track = ui::make<ui::ImageView>(gfx::Rect{10, 10, w - 20, 5});
    track->setImage(gfx::Image::named("slider.png"));
    // moveBtnImg finds the track again by this tag.
    track->setTag(kTrackTag);
    addSubview(track);
    moveView_ = ui::make<ui::ImageView>(gfx::Rect{10, 10, 0, 5});
    moveView_->setImage(gfx::Image::named("slider.png"));

    moveButton_ = ui::make<ui::ImageView>(gfx::Rect{0, 1, 27, 22});
    buttonframe_ = moveButton_->frame();
    addSubview(moveButton_);
    number_ = min_;

    gfx::Rect thumb = moveButton_->frame();
    alertView_ = ui::make<ui::View>(gfx::Rect{thumb.x() + 1, thumb.y() - 10, 30, 20});
    alertView_->setBackgroundColor(gfx::Color::clear());
    auto frameImage = ui::make<ui::ImageView>(gfx::Rect{0, 0, 30, 18});
    frameImage->setImage(gfx::Image::named("ml_xuanFuKuang.png"));
    alertView_->addSubview(frameImage);
    numberLabel_ = ui::make<ui::Label>(gfx::Rect{0, -2, 30, 18});
    numberLabel_->setTextAlignment(gfx::TextAlignment::Center);
    numberLabel_->setTextColor(gfx::Color::whiteColor());
    numberLabel_->setFont(gfx::Font::systemFont(9));
    numberLabel_->setBackgroundColor(gfx::Color::clear());
    alertView_->addSubview(numberLabel_);
}

void UICustomSlider::moveBtnImg() {
    if (controllerMark_ == "day") {
        moveButton_->setImage(gfx::Image::named("readSlider_action.png"));
    } else if (controllerMark_ == "night") {
        moveButton_->setImage(gfx::Image::named("readSlider_action_night.png"));
        if (auto track = std::dynamic_pointer_cast<ui::ImageView>(viewWithTag(kTrackTag)))
            track->setImage(gfx::Image::named("slider_night.png"));
    } else {
        moveButton_->setImage(gfx::Image::named("slide-action.png"));
    }
}

void UICustomSlider::show() {
    number_ = min_;
    numberLabel_->setText(fnd::format("%d/%d", min_, max_));
}

// number_ must be set before the call, since the tip's text is made from it.
void UICustomSlider::placeThumb(float x) {
    moveButton_->setFrame({x, 1, 27, 22});
    buttonframe_ = moveButton_->frame();
    alertView_->setFrame({x + 1, moveButton_->frame().y() - 10, 30, 20});
    numberLabel_->setText(fnd::format("%d/%d", number_, max_));
}

// Positions count from 1: at width 330 the thumb has 300 to travel, so with min_ 1 and max_ 11, n
// 6 gives 30 * 5 = 150. An n that falls outside the track changes number_ but leaves the thumb.
void UICustomSlider::moveOfNumber(int n) {
    number_ = n;
    if (max_ == min_) return;
    float limit = static_cast<float>(frame().width() - 30);
    float x = limit / static_cast<float>(max_ - min_) * static_cast<float>(n - 1);
    if (std::isnan(x) || x < 0 || x > limit) return;
    placeThumb(x);
}

// offset is the drag's total and move_ the total before it, so totals of 12 then 20 shift the
// thumb by 8. A step past either end is dropped whole. The number is cut, not rounded: with 300 to
// travel and a range of 1 to 11, x 140 gives 5.67 and so 5.
void UICustomSlider::Move(float offset) {
    float limit = static_cast<float>(frame().width() - 30);
    float x = static_cast<float>(moveButton_->frame().x()) + offset - move_;
    if (x < 0 || x > limit) return;
    float value = static_cast<float>(max_ - min_) / limit * x + static_cast<float>(min_);
    number_ = static_cast<int>(value);
    placeThumb(x);
    if (auto d = delegate()) d->sliderMoveing(number_);
}

void UICustomSlider::touchesBeganWithEvent(const ui::TouchSet& touches, const ui::Event& event) {
    pinchZoom_ = false;
    if (event.allTouches().size() != 1 || touches.empty()) return;
    gfx::Point p = touches.front()->locationInView(this);
    gfx::Point o = buttonframe_.origin;
    if (p.x >= o.x && p.x <= o.x + 30 && p.y >= o.y && p.y <= o.y + 30) {
        pinchZoom_ = true;
        // Stays the starting x for the whole drag.
        previousDistance_ = static_cast<float>(p.x);
        if (auto d = delegate()) d->slidermoveBegin();
    }
}

void UICustomSlider::touchesMovedWithEvent(const ui::TouchSet& touches, const ui::Event& event) {
    if (!pinchZoom_ || event.allTouches().size() != 1 || touches.empty()) return;
    gfx::Point p = touches.front()->locationInView(this);
    // Saved before distance_ is overwritten, so that Move can take the difference.
    move_ = distance_;
    distance_ = static_cast<float>(p.x) - previousDistance_;
    if (distance_ != 0) Move(distance_);
}

void UICustomSlider::touchesEndedWithEvent(const ui::TouchSet&, const ui::Event&) {
    auto d = delegate();
    if (pinchZoom_ && d && d->respondsToSlidermoveEnd() && distance_ != 0) {
        d->slidermoveEnd();
        if (!isAllShowTip_) alertView_->removeFromSuperview();
    }
    // The next drag's first move copies this into move_; a total left over would be subtracted
    // from its first step.
    distance_ = 0;
}
