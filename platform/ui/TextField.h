#pragma once
// A one-line text input. Tapping it makes it first responder, which shows the keyboard panel (the caret
// at the end of the text); a tap while editing puts the caret at the tapped character boundary. Typing
// comes in through insertText, deleteBackward, pressReturn and the editing keys (from the keyboard
// panel, the window host or the driver) and edits at the caret or replaces the selection. A text wider
// than the field scrolls to keep the caret in view while editing, and shows its start otherwise.
//
// Delegate order, as on the phone: textFieldShouldBeginEditing, textFieldDidBeginEditing (then the
// keyboard's will-show notification); for each edit shouldChangeCharactersInRange with the range in
// UTF-16 code units, then the editing-changed actions; the return key asks textFieldShouldReturn and,
// when it answers yes, sends the did-end-on-exit actions (a field with such actions resigns). Resigning
// asks textFieldShouldEndEditing, then textFieldDidEndEditing.
#include <memory>
#include <optional>
#include <string>

#include "gfx/Font.h"
#include "gfx/Image.h"
#include "gfx/Text.h"
#include "ui/Control.h"
#include "ui/EditableText.h"

namespace ui {

class TextField;

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    virtual bool textFieldShouldChangeCharactersInRange(TextField&, Range, const std::string&) {
        return true;
    }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

class TextField : public Control, public EditableText {
public:
    explicit TextField(const gfx::Rect& frame = {});
    ~TextField() override;

    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style);
    std::shared_ptr<gfx::Image> background() const { return background_; }
    void setBackground(std::shared_ptr<gfx::Image> image);
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode mode);
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    void setClearsOnBeginEditing(bool on) { clearsOnBeginEditing_ = on; }
    std::shared_ptr<View> leftView() const { return leftView_; }
    void setLeftView(const std::shared_ptr<View>& view);
    TextFieldViewMode leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(TextFieldViewMode mode);
    std::shared_ptr<View> rightView() const { return rightView_; }
    void setRightView(const std::shared_ptr<View>& view);
    TextFieldViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(TextFieldViewMode mode);

    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<TextFieldDelegate>& delegate) { delegate_ = delegate; }

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // Line breaks are typed as spaces.
    void insertText(const std::string& utf8) override;
    void pressReturn() override;
    // What the clear button does: asks textFieldShouldClear, empties the text and sends the change
    // signal typing sends (the editing-changed actions and the text-did-change notification).
    void clearText();

    // Areas of the field: the text, the clear button.
    gfx::Rect textRectForBounds(const gfx::Rect& bounds) const;
    gfx::Rect clearButtonRectForBounds(const gfx::Rect& bounds) const;
    bool clearButtonShown() const;
    // What is drawn for the text: bullets for secure entry, the input method's composition at the caret.
    std::u16string displayedText() const;
    // The caret's index in the text for a point in the field (the nearest character boundary).
    size_t characterIndexAtPoint(gfx::Point p) const;

    void layoutSubviews() override;
    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void touchesEndedWithEvent(const TouchSet& touches, const Event& event) override;

private:
    Responder& editingResponder() override { return *this; }
    std::shared_ptr<const void> notificationObject() override { return sharedAs<TextField>(); }
    bool shouldBeginEditing() override;
    void didBeginEditing() override;
    bool shouldEndEditing() override;
    void didEndEditing() override;
    bool shouldChangeText(Range range, const std::string& replacement) override;
    void didChangeText() override;
    void editingStateDidChange() override;
    void textLayoutDidChange() override { setNeedsDisplay(); }
    void textAppearanceDidChange() override { setNeedsDisplay(); }
    bool modeShows(TextFieldViewMode mode) const;
    // Index in displayedText() of an index in the text (secure entry shows one bullet a character).
    size_t displayIndex(size_t unitIndex) const;
    // The x where the drawn text starts in the field, after alignment and scrolling to the caret.
    double textOriginX() const;

    std::string placeholder_;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    std::shared_ptr<gfx::Image> background_;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    bool clearsOnBeginEditing_ = false;
    std::shared_ptr<View> leftView_, rightView_;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
    std::weak_ptr<TextFieldDelegate> delegate_;
};

}  // namespace ui
