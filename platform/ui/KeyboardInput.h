#pragma once
// What a first responder that takes typing offers the host and the driver: text in, a backspace and the
// return key. Text fields and text views implement it.
#include <memory>
#include <string>

namespace ui {

class KeyboardInput {
public:
    virtual ~KeyboardInput() = default;
    virtual void insertText(const std::string& utf8) = 0;
    virtual void deleteBackward() = 0;
    virtual void pressReturn() = 0;
    virtual bool hasText() const = 0;

    // The first responder when it takes typing, else nullptr: where the host sends key and text events.
    static std::shared_ptr<KeyboardInput> current();
};

}  // namespace ui
