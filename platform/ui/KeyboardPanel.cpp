#include "ui/KeyboardPanel.h"

#include <cstdio>
#include <map>

#include "foundation/NotificationCenter.h"
#include "ui/KeyboardInput.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace ui {

namespace {

int transfers = 0;

const char* const kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
constexpr double kKeyHeight = 54;

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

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

bool KeyboardPanel::isVisible() {
    return shared()->shown_;
}

void KeyboardPanel::post(const std::string& name, const gfx::Rect& begin, const gfx::Rect& end) {
    std::map<std::string, std::string> info = {{"UIKeyboardFrameBeginUserInfoKey", rectText(begin)},
                                               {"UIKeyboardFrameEndUserInfoKey", rectText(end)},
                                               {"UIKeyboardAnimationDurationUserInfoKey", "0.25"}};
    fnd::NotificationCenter::defaultCenter().post(name, nullptr, info);
}

void KeyboardPanel::show() {
    auto panel = shared();
    if (panel->shown_) return;
    panel->shown_ = true;
    int generation = ++panel->generation_;
    gfx::Rect end = shownFrame();
    gfx::Rect begin = end.offsetBy(0, kHeight);
    if (auto window = Window::keyWindow()) {
        window->removeOverlay(panel.get());
        window->addOverlay(panel);
    }
    panel->setFrame(begin);
    panel->post("UIKeyboardWillShowNotification", begin, end);
    View::animateWithDuration(
        kAnimationDuration, [&] { panel->setFrame(end); },
        [generation, begin, end](bool) {
            auto p = shared();
            if (p->generation_ == generation && p->shown_)
                p->post("UIKeyboardDidShowNotification", begin, end);
        });
}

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
            if (p->generation_ != generation || p->shown_) return;
            if (auto window = Window::keyWindow()) window->removeOverlay(p.get());
            p->post("UIKeyboardDidHideNotification", begin, end);
        });
}

std::string KeyboardPanel::keyAtPoint(gfx::Point p) const {
    double w = bounds().width();
    if (p.x < 0 || p.x >= w || p.y < 0) return {};
    int row = static_cast<int>(p.y / kKeyHeight);
    double keyW = w / 10;
    if (row < 3) {
        std::string letters = kRows[row];
        double left = (w - keyW * letters.size()) / 2;
        if (row == 2 && p.x >= w - keyW * 1.5) return "\b";
        int i = static_cast<int>((p.x - left) / keyW);
        if (p.x < left || i >= static_cast<int>(letters.size())) return {};
        return std::string(1, letters[i]);
    }
    if (row == 3) return p.x >= w - keyW * 2.5 ? "\n" : " ";
    return {};
}

void KeyboardPanel::drawRect(gfx::Canvas& canvas, const gfx::Rect&) {
    double w = bounds().width();
    double keyW = w / 10;
    gfx::Font font = gfx::Font::systemFont(20);
    auto key = [&](const gfx::Rect& r, const std::string& label) {
        gfx::Rect cap = r.insetBy(3, 5);
        canvas.fillRoundedRect(cap, 5, gfx::Color::whiteColor());
        canvas.drawTextInRect(
            label, gfx::Rect(cap.x(), cap.midY() - font.lineHeight() / 2, cap.width(), font.lineHeight()),
            font, gfx::Color::blackColor(), gfx::TextAlignment::Center, gfx::LineBreakMode::Clip, 1);
    };
    for (int row = 0; row < 3; ++row) {
        std::string letters = kRows[row];
        double left = (w - keyW * letters.size()) / 2;
        for (size_t i = 0; i < letters.size(); ++i) {
            key(gfx::Rect(left + keyW * i, row * kKeyHeight, keyW, kKeyHeight), std::string(1, letters[i]));
        }
    }
    key(gfx::Rect(w - keyW * 1.5, 2 * kKeyHeight, keyW * 1.5, kKeyHeight), "\u232B");
    key(gfx::Rect(0, 3 * kKeyHeight, w - keyW * 2.5, kKeyHeight), "space");
    key(gfx::Rect(w - keyW * 2.5, 3 * kKeyHeight, keyW * 2.5, kKeyHeight), "return");
}

void KeyboardPanel::touchesBegan(const TouchSet&, const Event&) {}

void KeyboardPanel::touchesEnded(const TouchSet& touches, const Event&) {
    if (touches.empty()) return;
    std::string k = keyAtPoint(touches.front()->locationInView(this));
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
