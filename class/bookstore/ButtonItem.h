#pragma once
// A main-category button of the category browser: the category's id and its position in the table.
#include <string>

#include "ui/Button.h"

class ButtonItem : public ui::Button {
public:
    ButtonItem() : ui::Button({}, ui::ButtonType::Custom) {}
    ButtonItem(int /*buttonType*/, std::string keybookId, std::string keybookName, std::string keybookNum)
        : ButtonItem() {
        KeybookId = std::move(keybookId);
        KeybookName = std::move(keybookName);
        KeybookNum = std::move(keybookNum);
    }

    int cid_ = 0;
    int theTag_ = 0;
    std::string KeybookId;
    std::string KeybookName;
    std::string KeybookNum;

    std::string className() const override { return "ButtonItem"; }
};
