/*
 * A clear, non-opaque view whose content is one picture, added in didMake at the size of the
 * frame.
 */
#include "util/CLMphud.h"

#include "ui/ImageView.h"

CLMphud::CLMphud(const gfx::Rect& frame) : ui::View(frame) {
    setBackgroundColor(gfx::Color::clear());
    setOpaque(false);
}

void CLMphud::didMake() {
    auto image = ui::make<ui::ImageView>(gfx::Rect(0, 0, frame().width(), frame().height()));
    image->setImage(gfx::Image::named("loadingBg.png"));
    addSubview(image);
}
