#pragma once
// A multi-line text input that scrolls its text. It takes typing like a text field (at the caret, or over
// the selection; a tap while editing moves the caret; Home and End go to the start and end of the line);
// the return key inserts a line break. The delegate order is the text field's:
// textViewShouldBeginEditing, textViewDidBeginEditing, then per edit shouldChangeTextInRange (UTF-16 range)
// and textViewDidChange; resigning asks textViewShouldEndEditing, then textViewDidEndEditing.
// Text is drawn wrapped by words inside an 8-point inset; the content size follows the text. While
// editing, the view scrolls to keep the caret's line in view after typing, pasting, deleting, composing
// and moving the caret (by key or by tap), as the phone's text view does.
#include <memory>
#include <string>

#include "gfx/Font.h"
#include "gfx/Text.h"
#include "ui/EditableText.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ui {

class TextView;

class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    virtual bool textViewShouldChangeTextInRange(TextView&, Range, const std::string&) { return true; }
    virtual void textViewDidChange(TextView&) {}
};

class TextView : public ScrollView, public EditableText {
public:
    static constexpr double kInset = 8;

    explicit TextView(const gfx::Rect& frame = {});
    ~TextView() override;

    bool isEditable() const { return editable_; }
    void setEditable(bool editable);

    std::shared_ptr<TextViewDelegate> delegate() const { return textDelegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(const std::weak_ptr<TextViewDelegate>& delegate);

    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void pressReturn() override { insertText("\n"); }
    void pressEditKey(EditKey key, bool extendSelection) override;
    void setMarkedText(const std::string& utf8) override;

    void setFrame(const gfx::Rect& frame) override;
    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void touchesEndedWithEvent(const TouchSet& touches, const Event& event) override;
    // The caret's index in the text for a point in the view's content (the nearest boundary).
    size_t characterIndexAtPoint(gfx::Point p) const;
    // The caret's line in content coordinates (the caret's x, the line's top, 2 wide, one line high).
    gfx::Rect caretRect() const;

private:
    Responder& editingResponder() override { return *this; }
    std::shared_ptr<const void> notificationObject() override { return sharedAs<TextView>(); }
    bool shouldBeginEditing() override;
    void didBeginEditing() override;
    bool shouldEndEditing() override;
    void didEndEditing() override;
    bool shouldChangeText(Range range, const std::string& replacement) override;
    void didChangeText() override;
    void editingStateDidChange() override;
    void textLayoutDidChange() override { updateContentSize(); }
    void textAppearanceDidChange() override { setNeedsDisplay(); }
    void updateContentSize();
    // Scrolls the least distance that shows the caret's line and the inset around it.
    void scrollCaretToVisible();
    size_t lineStart(const std::u16string& units, size_t caret) const override;
    size_t lineEnd(const std::u16string& units, size_t caret) const override;
    // The text as drawn: with the composition at the caret.
    std::u16string shownText() const;

    bool editable_ = true;
    std::weak_ptr<TextViewDelegate> textDelegate_;
};

}  // namespace ui
