#pragma once
// What a first responder that takes typing offers the host and the driver: text in, a backspace, the
// return key, the editing keys (caret movement, selection, the clipboard) and the input method's
// composition. Text fields and text views implement it; the on-screen keyboard asks it which keys and
// which return-key label to draw, and whether a view of its own replaces the keys.
#include <memory>
#include <string>

namespace ui {

class View;

enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class KeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress
};

// The keys of a desk keyboard that edit: arrows, Home and End move the caret (with shift held they
// move the selection's free end); select-all, copy, cut and paste are Ctrl+A, C, X and V.
enum class EditKey { Left, Right, Home, End, SelectAll, Copy, Cut, Paste };

class KeyboardInput {
public:
    virtual ~KeyboardInput() = default;
    virtual void insertText(const std::string& utf8) = 0;
    virtual void deleteBackward() = 0;
    virtual void pressReturn() = 0;
    virtual bool hasText() const = 0;
    virtual void pressEditKey(EditKey key, bool extendSelection) = 0;
    // The input method's pre-edit text, shown at the caret while composing; an empty text ends the
    // composition. The composed text itself arrives through insertText.
    virtual void setMarkedText(const std::string& utf8) = 0;

    virtual ReturnKeyType returnKeyType() const { return ReturnKeyType::Default; }
    virtual KeyboardType keyboardType() const { return KeyboardType::Default; }
    // A view shown in the keyboard's place (a picker), or nullptr for the keys.
    virtual std::shared_ptr<View> inputView() const { return nullptr; }

    // The first responder when it takes typing, else nullptr: where the host sends key and text events.
    static std::shared_ptr<KeyboardInput> current();
};

// The label of the on-screen keyboard's return key for a kind.
const char* returnKeyTitle(ReturnKeyType type);

}  // namespace ui
