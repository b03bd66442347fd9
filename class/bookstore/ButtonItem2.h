/*
 * Keeps its data as plain strings on the button itself, so a touch handler that receives the
 * button can read them without a lookup.
 */
#pragma once
// A button carrying an author and one of the author's books; no screen makes it.
#include <string>

#include "ui/Button.h"

class ButtonItem2 : public ui::Button {
public:
    ButtonItem2() : ui::Button({}, ui::ButtonType::Custom) {}
    // The first argument is ignored: the type is Custom whatever is passed. Since this constructor
    // delegates, the fields have to be assigned in the body.
    ButtonItem2(int /*buttonType*/, std::string keyauthorId, std::string keyauthorName,
                std::string keyauthorBookId, std::string keyauthorBookname, std::string keyauthorNum)
        : ButtonItem2() {
        KeyauthorId = std::move(keyauthorId);
        KeyauthorName = std::move(keyauthorName);
        KeyauthorBookId = std::move(keyauthorBookId);
        KeyauthorBookname = std::move(keyauthorBookname);
        KeyauthorNum = std::move(keyauthorNum);
    }

    std::string KeyauthorId;
    std::string KeyauthorName;
    std::string KeyauthorBookId;
    std::string KeyauthorBookname;
    std::string KeyauthorNum;

    std::string className() const override { return "ButtonItem2"; }
};
