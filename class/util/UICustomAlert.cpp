/*
 * Sizes a bubble to its measured text, adds it to the given view and has removeAlert take away
 * whichever bubble is current a second later.
 */
#include "util/UICustomAlert.h"

#include "foundation/RunLoop.h"
#include "gfx/TextMeasurer.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

void UICustomAlert::setTextInView(const std::string& text, const std::shared_ptr<ui::View>& view) {
    targ_ = view;
    if (alertView_) alertView_->removeFromSuperview();
    alertView_ = ui::make<ui::ImageView>();
    alertView_->setImage(gfx::Image::named("loadingBg.png"));
    auto font = gfx::Font::systemFont(14);
    gfx::Size size;
    if (!text.empty())
        size = gfx::TextMeasurer::shared().sizeOfText(std::string_view(text), font, {320, 1e9},
                                                      gfx::LineBreakMode::WordWrap);
    // Centred in a width of 320, with 10 points of padding at each side and 15 above and below:
    // text 100 wide gives x 100 and width 120, leaving 100 on the right.
    alertView_->setFrame({(300 - size.width) / 2, 160, size.width + 20, size.height + 30});
    auto label = ui::make<ui::Label>(gfx::Rect(10, 15, size.width, size.height));
    label->setText(text);
    label->setFont(font);
    label->setTextColor(gfx::Color::whiteColor());
    label->setBackgroundColor(gfx::Color::clear());
    label->setNumberOfLines(0);
    label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    alertView_->addSubview(label);
    // Without a view the bubble is built but not shown.
    if (view) view->addSubview(alertView_);
    auto self = sharedAs<UICustomAlert>();
    fnd::RunLoop::main().after(
        1.0, self, [self] { self->removeAlert(); }, fnd::TargetHold::Keep);
}

void UICustomAlert::removeAlert() {
    if (alertView_) alertView_->removeFromSuperview();
}
