#pragma once
// What the reading settings' two slide switches (day/night and the light) are built from alike: their
// captions, and a tap anywhere on the switch that flips it.
#include <memory>
#include <string>

#include "ui/GestureRecognizer.h"
#include "ui/Label.h"

namespace slideswitch {

inline std::shared_ptr<ui::Label> caption(const gfx::Rect& frame, const std::string& text, double size) {
    auto label = ui::make<ui::Label>(frame);
    label->setText(text);
    label->setBackgroundColor(gfx::Color::clear());
    label->setFont(gfx::Font::systemFont(size));
    return label;
}

// A tap on the switch calls its handleSingleTap() for as long as the switch lives.
template <class Switch>
void flipOnTap(Switch& view) {
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    std::weak_ptr<Switch> weak = view.template sharedAs<Switch>();
    tap->addTarget(weak.lock(), [weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->handleSingleTap();
    });
    view.addGestureRecognizer(tap);
    view.setUserInteractionEnabled(true);
}

}  // namespace slideswitch
