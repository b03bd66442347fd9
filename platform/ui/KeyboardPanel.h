#pragma once
// The on-screen keyboard: a 216-point panel drawn by the platform along the bottom of the key window.
// It slides up in 0.25 s when a text field or text view becomes first responder and down when the last
// one resigns, and posts "UIKeyboardWillShowNotification" and "UIKeyboardDidShowNotification" (then
// "UIKeyboardWillHideNotification" and "UIKeyboardDidHideNotification") through the default notification
// centre. Their user info holds "UIKeyboardFrameBeginUserInfoKey" and "UIKeyboardFrameEndUserInfoKey" as
// "{{x, y}, {w, h}}" texts in screen points and "UIKeyboardAnimationDurationUserInfoKey" as "0.25".
// The did- notifications come when the slide ends on the clock.
//
// Its keys type into the first responder. Which keys it has follows the input's keyboard type: letters
// with space, backspace and return (default, ASCII, name-phone pad); letters with "@" and "." beside
// the space bar (e-mail), or "." and "/" (URL); a digit pad (number and phone pads); a row of digits
// over punctuation (numbers and punctuation). The return key is labelled by the input's return-key
// kind. An input with an input view (a picker) shows that view in the panel instead of keys.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/View.h"

namespace ui {

class KeyboardPanel : public View {
public:
    static constexpr double kHeight = 216;
    static constexpr double kAnimationDuration = 0.25;

    static std::shared_ptr<KeyboardPanel> shared();
    static void show();
    static void hide();
    static bool isVisible();
    // Puts the panel back as it is at launch, saying nothing: down, out of every window, without an
    // input view, and a slide under way forgotten so that its did- notification never comes. For a host
    // starting a new run after one that ended with the keyboard up.
    static void reset();
    // The panel's frame on screen while shown.
    static gfx::Rect shownFrame();
    // A rectangle as the user info writes it: "{{0, 264}, {320, 216}}".
    static std::string rectText(const gfx::Rect& r);
    // The rectangle of a notification's frame text ("{{x, y}, {w, h}}"); nothing when it is not one.
    static std::optional<gfx::Rect> rectFromText(const std::string& text);

    // While alive, a resigning text input does not hide the panel (focus moves to another input).
    class Transfer {
    public:
        Transfer();
        ~Transfer();
        Transfer(const Transfer&) = delete;
        Transfer& operator=(const Transfer&) = delete;
    };
    static bool transferring();

    KeyboardPanel();
    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void touchesBeganWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesEndedWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesMovedWithEvent(const TouchSet&, const Event&) override {}
    void touchesCancelledWithEvent(const TouchSet&, const Event&) override {}

    // One key: where it is in the panel, what it types (a character, " ", "\b" for backspace or "\n"
    // for return) and what is written on it.
    struct Key {
        gfx::Rect frame;
        std::string types;
        std::string label;
    };
    // The keys for the current first responder's keyboard type, in a panel of this width.
    std::vector<Key> keys() const;
    // The key under a point of the panel: what it types; "" for none.
    std::string keyAtPoint(gfx::Point p) const;
    void layoutSubviews() override;

private:
    // Puts the current input's input view in the panel, or takes a view that is no longer wanted out.
    void updateInputView();
    void post(const std::string& name, const gfx::Rect& begin, const gfx::Rect& end);
    std::shared_ptr<View> inputView_;
    bool shown_ = false;
    int generation_ = 0;
};

}  // namespace ui
