#pragma once
// What the one-line and the multi-line text inputs share: the text (UTF-8, edited in UTF-16 code units),
// its font, colour and alignment, typing at the end of the text, and the order of editing. Beginning
// asks the input, makes it first responder (handing the keyboard over when another input had it), says
// it began, posts the began notification and shows the keyboard; ending mirrors that. Each edit asks the
// input with the range, replaces, says it changed and posts the changed notification.
#include <memory>
#include <string>

#include "gfx/Color.h"
#include "gfx/Font.h"
#include "gfx/Text.h"
#include "ui/KeyboardInput.h"

namespace ui {

class Responder;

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
    void setText(std::string text);
    const gfx::Font& font() const { return font_; }
    void setFont(const gfx::Font& font);
    gfx::Color textColor() const { return textColor_; }
    void setTextColor(gfx::Color color);
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment);
    bool isEditing() const { return editing_; }

    void insertText(const std::string& utf8) override;
    void deleteBackward() override;
    bool hasText() const override { return !text_.empty(); }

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

    bool beginEditingText();
    bool endEditingText();
    bool replace(Range range, const std::string& replacement);

    std::string text_;
    bool editing_ = false;

private:
    NotificationNames names_;
    gfx::Font font_;
    gfx::Color textColor_ = gfx::Color::blackColor();
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
};

}  // namespace ui
