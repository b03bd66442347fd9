/*
 * Builds the pencil, count badge and caption once in didMake, then recolours them as touches come
 * and go. A touch shows the pressed look; its end calls showReleased to restore the normal one and
 * gotoRecomment to pass the tap on. The handlers use the subviews unchecked, so didMake must have
 * run first.
 */
#include "util/CustomImageView.h"

#include "foundation/TextValue.h"
#include "ui/Label.h"

CustomImageView::CustomImageView(const gfx::Rect& frame, std::string bbsCount)
    : ui::ImageView(frame), bbsCount_(std::move(bbsCount)) {}

long long CustomImageView::count() const {
    return fnd::intValue(bbsCount_);
}

void CustomImageView::didMake() {
    pencilImgView_ = ui::make<ui::ImageView>(gfx::Rect{152, 5, 16, 16});
    pencilImgView_->setImage(gfx::Image::named("cover_1.png"));
    pencilImgView_->setBackgroundColor(gfx::Color::clear());
    addSubview(pencilImgView_);

    countLabel_ = ui::make<ui::Label>(gfx::Rect{166, 8, 22, 10});
    countLabel_->setTextColor(gfx::Color::whiteColor());
    countLabel_->setTextAlignment(gfx::TextAlignment::Center);
    countLabel_->setFont(gfx::Font::systemFont(7));
    countLabel_->layer().setCornerRadius(1);
    // The number picks the look, while below 500 the text is bbsCount_ itself: "730" shows 500+,
    // "42" shows 42, and "0" leaves an empty label on a clear background.
    long long c = count();
    if (c >= 500) {
        countLabel_->setText("500+");
        countLabel_->setBackgroundColor(gfx::Color::redColor());
    } else if (c >= 1) {
        countLabel_->setText(bbsCount_);
        countLabel_->setBackgroundColor(gfx::Color::redColor());
    } else {
        countLabel_->setText("");
        countLabel_->setBackgroundColor(gfx::Color::clear());
    }
    addSubview(countLabel_);

    label_ = ui::make<ui::Label>(gfx::Rect{145, 22, 30, 20});
    label_->setBackgroundColor(gfx::Color::clear());
    label_->setTextColor(captionColor());
    label_->setText("评 论");
    label_->setFont(gfx::Font::systemFont(13));
    addSubview(label_);
}

void CustomImageView::touchesBeganWithEvent(const ui::TouchSet&, const ui::Event&) {
    pencilImgView_->setImage(gfx::Image::named("cover_2.png"));
    label_->setTextColor(gfx::Color::rgb255(77, 77, 78));
    // The count is read again from bbsCount_ here, but the badge's text stays as didMake set it. A
    // zero count keeps the background clear, so that no empty badge appears during the press.
    countLabel_->setBackgroundColor(count() != 0 ? gfx::Color::rgb255(187, 68, 68) : gfx::Color::clear());
    countLabel_->setTextColor(gfx::Color::rgb255(221, 221, 221));
}

void CustomImageView::showReleased() {
    pencilImgView_->setImage(gfx::Image::named("cover_1.png"));
    label_->setTextColor(captionColor());
    countLabel_->setBackgroundColor(count() != 0 ? gfx::Color::redColor() : gfx::Color::clear());
    countLabel_->setTextColor(gfx::Color::whiteColor());
}

void CustomImageView::touchesEndedWithEvent(const ui::TouchSet&, const ui::Event&) {
    showReleased();
    gotoRecomment();
}

void CustomImageView::gotoRecomment() {
    auto delegate = customImgViewDelegate();
    // The opener is a separate interface, so it is looked up on the delegate's actual object. An
    // expired delegate and one that lacks the interface both give null and end here quietly.
    if (auto opener = std::dynamic_pointer_cast<CustomImgViewCommentOpener>(delegate)) opener->gotoPingLun();
}
