/*
 * Runs the on-screen keyboard as one shared panel that slides over the key window, posts the
 * keyboard notifications and turns touches into calls on the first responder. show and hide each
 * raise generation_, and their animation endings compare it to learn whether a later call has
 * overtaken them. The key layout is not stored: keys() works it out from the current first
 * responder for both drawing and hit testing, so the two match. A first responder's own input view
 * takes the place of the keys.
 */
#include "ui/KeyboardPanel.h"

#include <cstdio>
#include <map>

#include "foundation/NotificationCenter.h"
#include "ui/KeyboardInput.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace ui {

namespace {

// A count rather than a flag, so that with nested Transfer objects transferring() stays true until
// the last one is destroyed.
int transfers = 0;

const char* const kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
constexpr double kKeyHeight = 54;

bool isDigitPad(KeyboardType type) {
    return type == KeyboardType::NumberPad || type == KeyboardType::PhonePad;
}

// %g drops trailing zeros, so 264.0 is written "264", and keeps six significant digits.
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

// Casting an empty pointer gives an empty one, so callers see no first responder and one that
// takes no typing alike.
std::shared_ptr<KeyboardInput> KeyboardInput::current() {
    return std::dynamic_pointer_cast<KeyboardInput>(Responder::currentFirstResponder());
}

KeyboardPanel::Transfer::Transfer() {
    ++transfers;
}
KeyboardPanel::Transfer::~Transfer() {
    --transfers;
}
bool KeyboardPanel::transferring() {
    return transfers > 0;
}

KeyboardPanel::KeyboardPanel() : View(gfx::Rect()) {
    setBackgroundColor(gfx::Color::rgb255(200, 203, 210));
    setAccessibilityLabel("keyboard");
}

// Created on first use and held by the static pointer, so taking the panel off a window does not
// destroy it.
std::shared_ptr<KeyboardPanel> KeyboardPanel::shared() {
    static std::shared_ptr<KeyboardPanel> panel = make<KeyboardPanel>();
    return panel;
}

gfx::Rect KeyboardPanel::shownFrame() {
    gfx::Rect screen = Screen::main().bounds();
    return gfx::Rect(0, screen.height() - kHeight, screen.width(), kHeight);
}

std::string KeyboardPanel::rectText(const gfx::Rect& r) {
    return "{{" + number(r.x()) + ", " + number(r.y()) + "}, {" + number(r.width()) + ", " +
           number(r.height()) + "}}";
}

std::optional<gfx::Rect> KeyboardPanel::rectFromText(const std::string& text) {
    double x = 0, y = 0, w = 0, h = 0;
    char end = 0;
    // The outer closing brace is read as a fifth item because sscanf does not report a literal
    // that fails to match after the last conversion. Text after that brace is not looked at.
    if (std::sscanf(text.c_str(), "{{%lf, %lf}, {%lf, %lf}%c", &x, &y, &w, &h, &end) != 5 || end != '}')
        return std::nullopt;
    return gfx::Rect(x, y, w, h);
}

bool KeyboardPanel::isVisible() {
    return shared()->shown_;
}

// Takes the keyboard down at once, with no animation and no notifications. Raising generation_
// makes the ending of any show or hide still running do nothing.
void KeyboardPanel::reset() {
    auto panel = shared();
    panel->shown_ = false;
    ++panel->generation_;
    // The input view belongs to the responder and may have been put elsewhere since, so it is
    // removed only while it is still in this panel.
    if (panel->inputView_ && panel->inputView_->superview().get() == panel.get())
        panel->inputView_->removeFromSuperview();
    panel->inputView_.reset();
    if (panel->superview()) panel->removeFromSuperview();
    panel->setFrame(gfx::Rect());
}

void KeyboardPanel::post(const std::string& name, const gfx::Rect& begin, const gfx::Rect& end) {
    std::map<std::string, std::string> info = {{"UIKeyboardFrameBeginUserInfoKey", rectText(begin)},
                                               {"UIKeyboardFrameEndUserInfoKey", rectText(end)},
                                               {"UIKeyboardAnimationDurationUserInfoKey", "0.25"}};
    fnd::NotificationCenter::defaultCenter().post(name, nullptr, info);
}

// The input view is updated before the early return, so moving from one field to another while the
// keyboard is up changes the keys or picker without a second round of notifications.
void KeyboardPanel::show() {
    auto panel = shared();
    panel->updateInputView();
    if (panel->shown_) return;
    panel->shown_ = true;
    int generation = ++panel->generation_;
    gfx::Rect end = shownFrame();
    gfx::Rect begin = end.offsetBy(0, kHeight);
    if (auto window = Window::keyWindow()) {
        // A hide that has not finished leaves the panel on the window, so it is taken off before
        // being added again.
        window->removeOverlay(panel.get());
        window->addOverlay(panel);
    }
    // The start position is set outside the animation block, so the slide begins just below the
    // shown place.
    panel->setFrame(begin);
    panel->post("UIKeyboardWillShowNotification", begin, end);
    View::animateWithDuration(
        kAnimationDuration, [&] { panel->setFrame(end); },
        [generation, begin, end](bool) {
            auto p = shared();
            // If show is followed by hide before the slide ends, generation_ has moved on and the
            // "did show" notification is not sent.
            if (p->generation_ == generation && p->shown_)
                p->post("UIKeyboardDidShowNotification", begin, end);
        });
}

// The panel stays on the window while it slides down and is removed only in the ending. inputView_
// is left set; the next show compares it with the new responder's.
void KeyboardPanel::hide() {
    auto panel = shared();
    if (!panel->shown_) return;
    panel->shown_ = false;
    int generation = ++panel->generation_;
    gfx::Rect begin = shownFrame();
    gfx::Rect end = begin.offsetBy(0, kHeight);
    panel->post("UIKeyboardWillHideNotification", begin, end);
    View::animateWithDuration(
        kAnimationDuration, [&] { panel->setFrame(end); },
        [generation, begin, end](bool) {
            auto p = shared();
            // A show during the slide has put the panel back, so removing it here would take away
            // a keyboard in use.
            if (p->generation_ != generation || p->shown_) return;
            if (auto window = Window::keyWindow()) window->removeOverlay(p.get());
            p->post("UIKeyboardDidHideNotification", begin, end);
        });
}

const char* returnKeyTitle(ReturnKeyType type) {
    switch (type) {
        case ReturnKeyType::Default:
            return "return";
        case ReturnKeyType::Go:
            return "Go";
        case ReturnKeyType::Google:
        case ReturnKeyType::Search:
        case ReturnKeyType::Yahoo:
            return "Search";
        case ReturnKeyType::Join:
            return "Join";
        case ReturnKeyType::Next:
            return "Next";
        case ReturnKeyType::Route:
            return "Route";
        case ReturnKeyType::Send:
            return "Send";
        case ReturnKeyType::Done:
            return "Done";
        case ReturnKeyType::EmergencyCall:
            return "Emergency Call";
    }
    // Reached only for a value outside the enum.
    return "return";
}

// Each key has a frame in the panel's coordinates, the text it types and the label it shows.
// Backspace and return type "\b" and "\n", which touchesEndedWithEvent turns into their own calls.
// With no first responder that takes typing, the default letters are laid out.
std::vector<KeyboardPanel::Key> KeyboardPanel::keys() const {
    auto input = KeyboardInput::current();
    KeyboardType type = input ? input->keyboardType() : KeyboardType::Default;
    std::string returnLabel = returnKeyTitle(input ? input->returnKeyType() : ReturnKeyType::Default);
    double w = bounds().width();
    std::vector<Key> out;
    auto row = [&](const std::string& chars, int r, double left, double keyW) {
        for (size_t i = 0; i < chars.size(); ++i)
            out.push_back({gfx::Rect(left + keyW * i, r * kKeyHeight, keyW, kKeyHeight), chars.substr(i, 1),
                           chars.substr(i, 1)});
    };
    if (isDigitPad(type)) {
        // Three columns of four rows: 1 to 9, then "+" (phone pad only), 0 and backspace.
        double keyW = w / 3;
        const char* digits = "123456789";
        for (int i = 0; i < 9; ++i)
            out.push_back({gfx::Rect(keyW * (i % 3), (i / 3) * kKeyHeight, keyW, kKeyHeight),
                           std::string(1, digits[i]), std::string(1, digits[i])});
        if (type == KeyboardType::PhonePad)
            out.push_back({gfx::Rect(0, 3 * kKeyHeight, keyW, kKeyHeight), "+", "+"});
        // On the number pad the place to the left stays empty, so 0 keeps its column. Neither pad
        // has a space or return key.
        out.push_back({gfx::Rect(keyW, 3 * kKeyHeight, keyW, kKeyHeight), "0", "0"});
        out.push_back({gfx::Rect(2 * keyW, 3 * kKeyHeight, keyW, kKeyHeight), "\b", "\u232B"});
        return out;
    }
    double keyW = w / 10;
    if (type == KeyboardType::NumbersAndPunctuation) {
        row("1234567890", 0, 0, keyW);
        row("-/:;()$&@\"", 1, 0, keyW);
        // Centres the five keys in the space left of backspace: at width 320 a key is 32 wide, so
        // they start at 56 and end at 216, clear of backspace at 272.
        row(".,?!'", 2, (w - keyW * 1.5 - keyW * 5) / 2, keyW);
    } else {
        for (int r = 0; r < 3; ++r) {
            std::string letters = kRows[r];
            // Shorter rows are centred. At width 320 the seven letters of the last row run from 48
            // to 272, exactly where backspace begins, so a longer row would overlap it.
            row(letters, r, (w - keyW * letters.size()) / 2, keyW);
        }
    }
    out.push_back({gfx::Rect(w - keyW * 1.5, 2 * kKeyHeight, keyW * 1.5, kKeyHeight), "\b", "\u232B"});
    double returnW = keyW * 2.5;
    double spaceLeft = 0;
    if (type == KeyboardType::EmailAddress || type == KeyboardType::URL) {
        std::string extra = type == KeyboardType::EmailAddress ? "@." : "./";
        // Two keys of one and a half widths take three in all, which is where the space key then
        // starts.
        row(extra, 3, 0, keyW * 1.5);
        spaceLeft = keyW * 3;
    }
    out.push_back({gfx::Rect(spaceLeft, 3 * kKeyHeight, w - returnW - spaceLeft, kKeyHeight), " ", "space"});
    out.push_back({gfx::Rect(w - returnW, 3 * kKeyHeight, returnW, kKeyHeight), "\n", returnLabel});
    return out;
}

// Empty when the point is beside a shorter row, and also while an input view covers the keys,
// since the keys are then not drawn.
std::string KeyboardPanel::keyAtPoint(gfx::Point p) const {
    if (inputView_) return {};
    for (const auto& k : keys())
        if (k.frame.contains(p)) return k.types;
    return {};
}

void KeyboardPanel::updateInputView() {
    auto input = KeyboardInput::current();
    auto wanted = input ? input->inputView() : nullptr;
    if (wanted != inputView_) {
        if (inputView_ && inputView_->superview().get() == this) inputView_->removeFromSuperview();
        inputView_ = wanted;
        if (inputView_) addSubview(inputView_);
    }
    // Done even when the input view is the same, because a new first responder may want other keys
    // or another return label.
    setNeedsLayout();
    setNeedsDisplay();
}

void KeyboardPanel::layoutSubviews() {
    View::layoutSubviews();
    if (inputView_) inputView_->setFrame(bounds());
}

void KeyboardPanel::drawRect(gfx::Canvas& canvas, const gfx::Rect&) {
    if (inputView_) return;
    gfx::Font font = gfx::Font::systemFont(20);
    for (const auto& k : keys()) {
        // Only the drawn cap is inset; the touch area remains the full frame, so the gaps between
        // caps still type.
        gfx::Rect cap = k.frame.insetBy(3, 5);
        canvas.fillRoundedRect(cap, 5, gfx::Color::whiteColor());
        // The length is in bytes. The backspace sign takes three in UTF-8 and keeps the large
        // font, while "space" and "return" get the smaller one.
        gfx::Font f = k.label.size() > 4 ? gfx::Font::systemFont(15) : font;
        canvas.drawTextInRect(
            k.label, gfx::Rect(cap.x(), cap.midY() - f.lineHeight() / 2, cap.width(), f.lineHeight()), f,
            gfx::Color::blackColor(), gfx::TextAlignment::Center, gfx::LineBreakMode::Clip, 1);
    }
}

// Touching down types nothing: the key is the one under the finger when it lifts, so sliding to
// another key before lifting types that one.
void KeyboardPanel::touchesBeganWithEvent(const TouchSet&, const Event&) {}

void KeyboardPanel::touchesEndedWithEvent(const TouchSet& touches, const Event&) {
    if (touches.empty()) return;
    std::string k = keyAtPoint(touches.front()->locationInView(this));
    // The responder is looked up at each touch, so typing goes to whichever field has the focus
    // now. Only the first touch of the set is used.
    auto input = KeyboardInput::current();
    if (!input || k.empty()) return;
    if (k == "\b") {
        input->deleteBackward();
    } else if (k == "\n") {
        input->pressReturn();
    } else {
        input->insertText(k);
    }
}

}  // namespace ui
