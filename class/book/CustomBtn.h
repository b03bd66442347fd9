#pragma once
// A button that carries a state and a title: the cover page's collect and follow buttons (state YES =
// collected / followed) and its keyword tags (titleStr).
#include <string>

#include "ui/Button.h"

class CustomBtn : public ui::Button {
public:
    explicit CustomBtn(const gfx::Rect& frame = {}) : ui::Button(frame, ui::ButtonType::Custom) {}

    std::string bookType, bookName, bookId;
    bool state = false;
    std::string titleStr;

    std::string className() const override { return "CustomBtn"; }
};
