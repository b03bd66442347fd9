#pragma once
// What the one-line and the multi-line text inputs share: the text (UTF-8, edited in UTF-16 code units),
// its font, colour and alignment, the caret and the selection, the input method's composition, the
// clipboard keys, and the order of editing. Beginning asks the input, makes it first responder (handing
// the keyboard over when another input had it), says it began, posts the began notification and shows
// the keyboard; ending mirrors that. Each edit asks the input with the range it replaces (the selection,
// or an empty range at the caret; for a backspace the character before the caret), replaces, puts the
// caret after the new text, says it changed and posts the changed notification.
//
// Secure entry: copy and cut do nothing, and an input that begins editing again with text in it
// replaces the whole text with the first key typed (a backspace then empties it), as the phone does.
#include <memory>
#include <string>

#include "gfx/Color.h"
#include "gfx/Font.h"
#include "gfx/Text.h"
#include "ui/KeyboardInput.h"

namespace ui {

class Responder;
class View;

// A range of text in UTF-16 code units.
struct Range {
    size_t location = 0;
    size_t length = 0;
    bool operator==(const Range&) const = default;
};

class EditableText : public KeyboardInput {
public:
    // The notifications an input posts, with itself as the object.
    struct NotificationNames {
        const char* didBeginEditing;
        const char* didEndEditing;
        const char* didChange;
    };

    EditableText(NotificationNames names, gfx::Font font) : names_(names), font_(font) {}

    const std::string& text() const { return text_; }
    // Puts the caret at the end of the new text.
    void setText(std::string text);
    const gfx::Font& font() const { return font_; }
    void setFont(const gfx::Font& font);
    gfx::Color textColor() const { return textColor_; }
    void setTextColor(gfx::Color color);
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment);
    bool isEditing() const { return editing_; }

    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool on);
    ReturnKeyType returnKeyType() const override { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type);
    KeyboardType keyboardType() const override { return keyboardType_; }
    void setKeyboardType(KeyboardType type);
    std::shared_ptr<View> inputView() const override { return inputView_; }
    // Shown in the keyboard's place while this input is edited.
    void setInputView(std::shared_ptr<View> view) { inputView_ = std::move(view); }

    // The selection in UTF-16 units; an empty one is the caret. Clamped to the text and kept off the
    // middle of a surrogate pair.
    Range selectedRange() const;
    void setSelectedRange(Range range);
    const std::string& markedText() const { return marked_; }

    void insertText(const std::string& utf8) override;
    void deleteBackward() override;
    bool hasText() const override { return !text_.empty(); }
    void pressEditKey(EditKey key, bool extendSelection) override;
    void setMarkedText(const std::string& utf8) override;

    // Resigns even when the delegate would keep editing (View::endEditing with EndEditing::Force).
    void forceEndEditing() { endEditingText(true); }

protected:
    // The input as a responder, and as the object of its notifications.
    virtual Responder& editingResponder() = 0;
    virtual std::shared_ptr<const void> notificationObject() = 0;
    // The delegate's answers and the input's own reactions.
    virtual bool shouldBeginEditing() = 0;
    virtual void didBeginEditing() = 0;
    virtual bool shouldEndEditing() = 0;
    virtual void didEndEditing() = 0;
    virtual bool shouldChangeText(Range range, const std::string& replacement) = 0;
    virtual void didChangeText() = 0;
    // After editing began or ended and the keyboard was told.
    virtual void editingStateDidChange() = 0;
    // The text or font changed (what is drawn and how much room it takes), or only its colour or alignment.
    virtual void textLayoutDidChange() = 0;
    virtual void textAppearanceDidChange() = 0;
    // Where Home and End go from a caret: the line's start and end (the text's, for one line).
    virtual size_t lineStart(const std::u16string& units, size_t caret) const;
    virtual size_t lineEnd(const std::u16string& units, size_t caret) const;

    bool beginEditingText();
    bool endEditingText(bool force = false);
    bool replace(Range range, const std::string& replacement);
    // The change signal every edit sends: the input's own reaction, then the changed notification.
    void postTextChanged();
    void clearSelectionToEnd();
    // The caret (the selection's free end) at an index, keeping the anchor when extending.
    void moveCaretTo(size_t index, bool extendSelection);

    std::string text_;
    bool editing_ = false;
    size_t anchor_ = 0, caret_ = 0;
    std::string marked_;
    // A secure input's first edit after beginning again replaces the whole text.
    bool replaceAllOnEdit_ = false;

private:
    NotificationNames names_;
    gfx::Font font_;
    gfx::Color textColor_ = gfx::Color::blackColor();
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
    bool secure_ = false;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    KeyboardType keyboardType_ = KeyboardType::Default;
    std::shared_ptr<View> inputView_;
};

}  // namespace ui
