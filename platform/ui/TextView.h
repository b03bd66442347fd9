#pragma once
// A multi-line text input that scrolls its text. It takes typing like a text field (always at the end of
// the text); the return key inserts a line break. The delegate order is the text field's:
// textViewShouldBeginEditing, textViewDidBeginEditing, then per edit shouldChangeTextInRange (UTF-16 range)
// and textViewDidChange; resigning asks textViewShouldEndEditing, then textViewDidEndEditing.
// Text is drawn wrapped by words inside an 8-point inset; the content size follows the text.
#include <memory>
#include <string>

#include "gfx/Font.h"
#include "gfx/Text.h"
#include "ui/KeyboardInput.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ui {

class TextView;

class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView& textView) { return (void)textView, true; }
    virtual void textViewDidBeginEditing(TextView& textView) { (void)textView; }
    virtual bool textViewShouldEndEditing(TextView& textView) { return (void)textView, true; }
    virtual void textViewDidEndEditing(TextView& textView) { (void)textView; }
    virtual bool textViewShouldChangeTextInRange(TextView& textView, Range range, const std::string& text) {
        return (void)textView, (void)range, (void)text, true;
    }
    virtual void textViewDidChange(TextView& textView) { (void)textView; }
};

class TextView : public ScrollView, public KeyboardInput {
public:
    static constexpr double kInset = 8;

    explicit TextView(const gfx::Rect& frame = {});
    ~TextView() override;

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const gfx::Font& font() const { return font_; }
    void setFont(const gfx::Font& font);
    gfx::Color textColor() const { return textColor_; }
    void setTextColor(gfx::Color color);
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);

    std::shared_ptr<TextViewDelegate> delegate() const { return textDelegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(const std::weak_ptr<TextViewDelegate>& delegate);
    bool isEditing() const { return editing_; }

    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void insertText(const std::string& utf8) override;
    void deleteBackward() override;
    void pressReturn() override { insertText("\n"); }
    bool hasText() const override { return !text_.empty(); }

    void setFrame(const gfx::Rect& frame) override;
    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;

private:
    bool replace(Range range, const std::string& replacement);
    void updateContentSize();

    std::string text_;
    gfx::Font font_ = gfx::Font::systemFont(12);
    gfx::Color textColor_ = gfx::Color::blackColor();
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
    bool editable_ = true;
    bool editing_ = false;
    std::weak_ptr<TextViewDelegate> textDelegate_;
};

}  // namespace ui
