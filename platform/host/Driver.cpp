/*
 * Acts on the UI as a user would and reports what the screen shows. Lookups walk the key window's
 * tree front to back and keep what is visible; a tap turns the found view into a point and sends
 * touches there through the main run loop. Most actions then move the clock a little, so that the
 * app has reacted before the caller looks again. On the manual clock that time passes in small
 * slices, with one real-time budget for network serving shared by all slices of a wait. The
 * finger's state outlives a call, so a drag can be held and lifted later.
 */
#include "host/Driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>

#include "codec/Utf8.h"
#include "device/Push.h"
#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "gfx/Surface.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/KeyboardInput.h"
#include "ui/Label.h"
#include "ui/PickerView.h"
#include "ui/Screen.h"
#include "ui/SmsComposer.h"
#include "ui/TextField.h"
#include "ui/View.h"
#include "ui/WebView.h"
#include "ui/Window.h"

namespace host {

namespace {

// Slices of manual time between network services while the clock advances.
constexpr double kStep = 0.01;

// The list is built on first use and never deleted, so a reader can be registered during static
// initialisation and the list is still valid while other statics are destroyed.
std::vector<Driver::TextReader>& readers() {
    static auto* list = new std::vector<Driver::TextReader>();
    return *list;
}

std::string frameText(const gfx::Rect& r) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "(%g %g; %g %g)", r.x(), r.y(), r.width(), r.height());
    return buf;
}

// Looks at this view alone; isOnScreen applies it to the ancestors too.
bool visibleItself(const ui::View& v) {
    return !v.isHidden() && v.alpha() >= 0.01;
}

}  // namespace

Driver::Driver() = default;
Driver::~Driver() = default;

std::shared_ptr<ui::Window> Driver::window() const {
    return ui::Window::keyWindow();
}

// Readers belong to the process, not to one driver, and stay registered for good.
void Driver::addTextReader(TextReader reader) {
    readers().push_back(std::move(reader));
}

std::optional<std::string> Driver::textOf(const ui::View& view) {
    // The newest reader is asked first, and any reader comes before the built-in kinds below. A
    // reader that returns nullopt passes the view on to the next one; an empty string counts as an
    // answer and ends the search.
    for (auto it = readers().rbegin(); it != readers().rend(); ++it)
        if (auto t = (*it)(view)) return t;
    if (auto* label = dynamic_cast<const ui::Label*>(&view)) return label->text();
    if (auto* button = dynamic_cast<const ui::Button*>(&view)) {
        auto t = button->currentTitle();
        if (!t.empty()) return t;
        return std::nullopt;
    }
    if (auto* picker = dynamic_cast<const ui::PickerView*>(&view)) {
        int row = picker->selectedRowInComponent(0);
        if (row < 0) return std::nullopt;
        return const_cast<ui::PickerView*>(picker)->titleForRow(row);
    }
    if (auto* picker = dynamic_cast<const ui::DatePicker*>(&view)) {
        std::string shown;
        for (size_t i = 0; i < picker->numberOfWheels(); ++i)
            shown += (i > 0 && picker->datePickerMode() == ui::DatePickerMode::Time ? ":" : "") +
                     picker->titleForRow(i, picker->selectedRowOfWheel(i));
        return shown;
    }
    if (auto* field = dynamic_cast<const ui::TextField*>(&view)) {
        // An empty field reads as its placeholder, so a lookup by the placeholder finds the field
        // only until something is typed into it.
        if (field->text().empty()) return field->placeholder();
        // Secure entry reads as the screen shows it, a bullet a character: a dump or a failed line's
        // list of texts never shows a password.
        return field->isSecureTextEntry() ? codec::utf8(field->displayedText()) : field->text();
    }
    return std::nullopt;
}

// Starts from the view's whole bounds and only ever shrinks them. A view 100 points wide whose
// clipping ancestor cuts it off after 60 comes out 60 wide, so a tap at its centre lands at 30, on
// the part that shows. A view that is wholly clipped away comes out empty, which isOnScreen relies
// on.
gfx::Rect Driver::screenRect(const ui::View& view) const {
    auto win = view.window();
    gfx::Rect r = view.convertRectToView(view.bounds(), nullptr);
    // Clip by every ancestor that clips.
    for (auto v = view.superview(); v; v = v->superview()) {
        if (v->clipsToBounds()) r = r.intersection(v->convertRectToView(v->bounds(), nullptr));
    }
    return r.intersection(ui::Screen::main().bounds());
}

bool Driver::isOnScreen(const ui::View& view) const {
    if (!view.window()) return false;
    // A hidden or transparent ancestor hides everything below it. Each alpha is tested by itself,
    // not multiplied down the tree: 0.05 inside 0.05 still counts as visible.
    for (const ui::View* v = &view; v; v = v->superview().get())
        if (!visibleItself(*v)) return false;
    auto r = screenRect(view);
    // A view with no size can still show a text (labels that draw outside their bounds are rare); count
    // only views with some visible area.
    return !r.isEmpty();
}

namespace {
// Children are added before their parent, because a parent draws behind them. With subviews A and
// B the order is B's subtree, A's subtree, then v. All finders that return the first match depend
// on this order.
void collect(const std::shared_ptr<ui::View>& v, std::vector<std::shared_ptr<ui::View>>& out) {
    // Front-most first: later subviews are in front.
    const auto& subs = v->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) collect(*it, out);
    out.push_back(v);
}
}  // namespace

// Every finder starts here, so even a const lookup can run layout code. The result holds shared
// pointers, which keep the views alive while the caller walks them. Overlays go in ahead of the
// window's tree, the last one first.
static std::vector<std::shared_ptr<ui::View>> allViews(const std::shared_ptr<ui::Window>& win) {
    std::vector<std::shared_ptr<ui::View>> out;
    if (!win) return out;
    // What the user would see: layout that is due has happened before the screen is looked at.
    win->layoutWindowIfNeeded();
    const auto& overlays = win->overlays();
    for (auto it = overlays.rbegin(); it != overlays.rend(); ++it) collect(*it, out);
    collect(win, out);
    return out;
}

std::vector<std::shared_ptr<ui::View>> Driver::findAllByText(const std::string& text, bool contains) const {
    std::vector<std::shared_ptr<ui::View>> out;
    for (auto& v : allViews(window())) {
        auto t = textOf(*v);
        if (!t) continue;
        // With contains set, an empty text matches every view that has a text at all, since find
        // returns 0 for it.
        bool match = contains ? t->find(text) != std::string::npos : *t == text;
        if (match && isOnScreen(*v)) out.push_back(v);
    }
    return out;
}

// For a titled button this is usually the label inside it, as children come first. That is enough
// for tapping, which goes by position.
std::shared_ptr<ui::View> Driver::findByText(const std::string& text, bool contains) const {
    auto all = findAllByText(text, contains);
    return all.empty() ? nullptr : all.front();
}

std::shared_ptr<ui::View> Driver::findByTag(int tag) const {
    for (auto& v : allViews(window()))
        if (v->tag() == tag && isOnScreen(*v)) return v;
    return nullptr;
}

std::shared_ptr<ui::View> Driver::findByClassName(const std::string& name) const {
    for (auto& v : allViews(window()))
        if (v->className() == name && isOnScreen(*v)) return v;
    return nullptr;
}

std::shared_ptr<ui::View> Driver::findByAccessibilityLabel(const std::string& label) const {
    for (auto& v : allViews(window()))
        if (v->accessibilityLabel() == label && isOnScreen(*v)) return v;
    return nullptr;
}

// Compares each match with every other one and keeps the outermost: a button and its inner label
// both reading "OK" leave just the button. Front-most order is kept.
std::vector<std::shared_ptr<ui::View>> Driver::findDistinctByText(const std::string& text) const {
    const auto all = findAllByText(text);
    std::vector<std::shared_ptr<ui::View>> out;
    for (const auto& v : all) {
        bool inside = false;
        // The test for other != v keeps a view from being ruled out by itself.
        for (const auto& other : all)
            if (other != v && v->isDescendantOfView(other.get())) inside = true;
        if (!inside) out.push_back(v);
    }
    return out;
}

std::vector<std::string> Driver::textsOnScreen() const {
    std::vector<std::string> out;
    for (auto& v : allViews(window())) {
        auto t = textOf(*v);
        if (!t || t->empty() || !isOnScreen(*v)) continue;
        // A linear search instead of a set, so that the texts stay in front-most order with the
        // first occurrence kept.
        if (std::find(out.begin(), out.end(), *t) == out.end()) out.push_back(*t);
    }
    return out;
}

std::string Driver::describe(const ui::View& view) const {
    std::string out = view.className() + " " + frameText(screenRect(view));
    if (auto t = textOf(view); t && !t->empty())
        out += " \"" + *t + "\"";
    else if (!view.accessibilityLabel().empty())
        out += " label=\"" + view.accessibilityLabel() + "\"";
    return out;
}

// Without a key window the event is dropped silently. All fingers of one call share the phase,
// which is translated from the host's enum to the UI's.
void Driver::touches(TouchPhase phase, const std::vector<FingerSample>& fingers) {
    auto win = window();
    if (!win) return;
    std::vector<ui::TouchInput> inputs;
    for (auto& f : fingers) {
        ui::TouchInput in;
        in.finger = f.finger;
        in.location = f.location;
        switch (phase) {
            case TouchPhase::Began:
                in.phase = ui::TouchPhase::Began;
                break;
            case TouchPhase::Moved:
                in.phase = ui::TouchPhase::Moved;
                break;
            case TouchPhase::Ended:
                in.phase = ui::TouchPhase::Ended;
                break;
            case TouchPhase::Cancelled:
                in.phase = ui::TouchPhase::Cancelled;
                break;
        }
        inputs.push_back(in);
    }
    // Input goes through the run loop's dispatch, like every other callback, so an exception thrown by
    // a touch handler reaches the crash hooks.
    fnd::RunLoop::main().dispatch([&] {
        // Layout comes first so that the touches are matched against up-to-date frames. The lambda
        // captures locals by reference and so relies on dispatch running it before it returns.
        win->layoutWindowIfNeeded();
        win->sendTouches(inputs);
    });
}

// Always finger 0, so that the down, move and up events of a tap or drag belong to one finger.
void Driver::sendFinger(TouchPhase phase, gfx::Point p) {
    touches(phase, {{0, p}});
}

// Clock time passes while the finger is down, so work due within those 0.05 s runs before the
// lift. The slice after it lets the app act on the tap before the caller looks.
void Driver::tap(gfx::Point p) {
    sendFinger(TouchPhase::Began, p);
    advance(0.05);
    sendFinger(TouchPhase::Ended, p);
    advance(kStep);
}

// Returns false, sending nothing, for a null view or one that is not on screen. True means only
// that the touches were sent, not that the view handled them.
bool Driver::tap(const std::shared_ptr<ui::View>& view) {
    if (!view || !isOnScreen(*view)) return false;
    tap(screenRect(*view).center());
    return true;
}

// A view showing the text wins over a web link with the same text; links are searched only when no
// view matches.
bool Driver::tapText(const std::string& text) {
    if (auto v = findByText(text)) return tap(v);
    return tapWebLink(text);
}

bool Driver::tapWebLink(const std::string& text) {
    // Strips spaces and newlines from the end but only spaces from the start: "  Next \n" becomes
    // "Next".
    auto trimmed = [](std::string t) {
        while (!t.empty() && (t.back() == ' ' || t.back() == '\n')) t.pop_back();
        size_t b = t.find_first_not_of(' ');
        return b == std::string::npos ? std::string() : t.substr(b);
    };
    for (auto& v : allViews(window())) {
        auto web = std::dynamic_pointer_cast<ui::WebView>(v);
        if (!web || !isOnScreen(*web)) continue;
        auto& fragments = web->pageLayout().fragments();
        for (size_t i = 0; i < fragments.size(); ++i) {
            const ui::HtmlFragment& first = fragments[i];
            if (first.href.empty()) continue;
            std::string joined;
            size_t j = i;
            // One link can be split into several fragments. Neighbours are joined while they share
            // the address, the frame and exactly the same y, so a link wrapped over two lines is
            // matched line by line. The outer loop still moves on by one fragment, so the tail of
            // a link matches too: "Read " and "more" answer to "Read more" and also to "more".
            while (j < fragments.size() && fragments[j].href == first.href &&
                   fragments[j].frameIndex == first.frameIndex && fragments[j].frame.y() == first.frame.y()) {
                joined += codec::utf8(fragments[j].text);
                ++j;
            }
            if (trimmed(joined) != text) continue;
            auto scroll = web->scrollView();
            gfx::Rect visible = scroll->bounds();
            // The scroll view's bounds are the part of the page now showing, in page coordinates.
            // If the fragment's centre is outside, the page scrolls to put it at mid-height within
            // the scroll limits: centre 900 in a 400-point view asks for offset 700, or 600 if
            // that is the maximum. The horizontal offset is left alone.
            if (!visible.contains(first.frame.center())) {
                double y = std::clamp(first.frame.center().y - visible.height() / 2,
                                      scroll->minimumContentOffset().y, scroll->maximumContentOffset().y);
                scroll->setContentOffset({scroll->contentOffset().x, y});
            }
            // Converted only after scrolling, because the screen position depends on the new
            // offset. The tap goes to the first fragment of the link.
            tap(scroll->convertPointToView(first.frame.center(), nullptr));
            return true;
        }
    }
    return false;
}

// Continues a drag left down by an earlier keepDown call: no second Began is sent, and the first
// point only becomes the place the moves start from. An empty path does nothing and does not lift
// a finger that is down.
void Driver::dragPath(const std::vector<gfx::Point>& points, double secondsPerSegment, bool keepDown) {
    if (points.empty()) return;
    if (!fingerDown_) {
        sendFinger(TouchPhase::Began, points.front());
        fingerDown_ = true;
    }
    fingerAt_ = points.front();
    for (size_t i = 1; i < points.size(); ++i) {
        gfx::Point a = points[i - 1], b = points[i];
        // Sixty moves a second: a 0.25 s segment gets 15 moves. The minimum of one makes a segment
        // of zero seconds still reach its end point in a single move.
        int steps = std::max(1, int(std::ceil(secondsPerSegment * 60)));
        for (int s = 1; s <= steps; ++s) {
            double t = double(s) / steps;
            // The clock moves before the finger, so each move arrives at the time it stands for
            // and the last one, with t = 1, at the end of the segment.
            advance(secondsPerSegment / steps);
            fingerAt_ = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            sendFinger(TouchPhase::Moved, fingerAt_);
        }
    }
    if (!keepDown) lift();
}

void Driver::drag(gfx::Point from, gfx::Point to, double seconds) {
    dragPath({from, to}, seconds);
}

// Harmless when no finger is held. The lift happens at the last point the drag reached, and the
// flag is cleared so that the next drag begins with a new Began.
void Driver::lift() {
    if (!fingerDown_) return;
    fingerDown_ = false;
    sendFinger(TouchPhase::Ended, fingerAt_);
    advance(kStep);
}

// Text goes to whichever input is current and is dropped without notice when there is none. The
// zero-wait turn of the loop handles what is already pending without moving the manual clock; code
// that needs time to pass must call advance. The other key entries below work the same way.
void Driver::insertText(const std::string& utf8) {
    fnd::RunLoop::main().dispatch([&] {
        if (auto input = ui::KeyboardInput::current()) input->insertText(utf8);
    });
    fnd::RunLoop::main().runOnce(0);
}

void Driver::deleteBackward() {
    fnd::RunLoop::main().dispatch([&] {
        if (auto input = ui::KeyboardInput::current()) input->deleteBackward();
    });
    fnd::RunLoop::main().runOnce(0);
}

void Driver::pressReturn() {
    fnd::RunLoop::main().dispatch([&] {
        if (auto input = ui::KeyboardInput::current()) input->pressReturn();
    });
    fnd::RunLoop::main().runOnce(0);
}

void Driver::pressEditKey(ui::EditKey key, bool extendSelection) {
    fnd::RunLoop::main().dispatch([&] {
        if (auto input = ui::KeyboardInput::current()) input->pressEditKey(key, extendSelection);
    });
    fnd::RunLoop::main().runOnce(0);
}

void Driver::setMarkedText(const std::string& utf8) {
    fnd::RunLoop::main().dispatch([&] {
        if (auto input = ui::KeyboardInput::current()) input->setMarkedText(utf8);
    });
    fnd::RunLoop::main().runOnce(0);
}

// All alerts are listed before all sheets, whichever opened first; age orders them only within
// each kind. A sheet's message is left empty.
std::vector<AlertInfo> Driver::alerts() const {
    std::vector<AlertInfo> out;
    for (auto& a : ui::AlertView::openAlerts()) {
        AlertInfo info{a->title(), a->message(), {}, a->tag()};
        for (int i = 0; i < a->numberOfButtons(); ++i) info.buttons.push_back(a->buttonTitleAtIndex(i));
        out.push_back(std::move(info));
    }
    for (auto& s : ui::ActionSheet::openSheets()) {
        AlertInfo info{s->title(), {}, {}, s->tag()};
        for (int i = 0; i < s->numberOfButtons(); ++i) info.buttons.push_back(s->buttonTitleAtIndex(i));
        out.push_back(std::move(info));
    }
    return out;
}

// The newest alert or sheet is the one on top: it takes the press.
bool Driver::pressAlertButton(const std::string& title) {
    // Only the last sheet and the last alert can take the press. A sheet is tried first, and if it
    // has no button with this title the alert still gets its chance.
    auto sheets = ui::ActionSheet::openSheets();
    if (!sheets.empty() && sheets.back()->pressButtonWithTitle(title)) {
        advance(kStep);
        return true;
    }
    auto open = ui::AlertView::openAlerts();
    if (!open.empty() && open.back()->pressButtonWithTitle(title)) {
        advance(kStep);
        return true;
    }
    return false;
}

// Unlike the press by title, an open sheet takes the index for itself: if it refuses, no alert is
// tried. The clock moves only when a button was pressed.
bool Driver::pressAlertButtonAtIndex(int index) {
    auto sheets = ui::ActionSheet::openSheets();
    bool ok = false;
    if (!sheets.empty()) {
        ok = sheets.back()->pressButton(index);
    } else {
        auto open = ui::AlertView::openAlerts();
        ok = !open.empty() && open.back()->pressButton(index);
    }
    if (ok) advance(kStep);
    return ok;
}

bool Driver::answerSms(dev::MessageComposeResult result) {
    auto composer = dev::SmsComposer::shown();
    if (!composer) return false;
    // Answered through dispatch, as touches are, so that an exception in the app's handler takes
    // the same route.
    fnd::RunLoop::main().dispatch([&] { composer->answer(result); });
    advance(kStep);
    return true;
}

// The real time one wait may still spend serving the network. Each step serves the transfers in flight
// until they have arrived or stopped making progress; a peer that keeps a transfer moving for ever (a
// byte every so often) would hold every step of the wait for the longest one may serve. Once the wait
// has spent its share, its later steps serve only what has already come, and the clock moves on: the
// app's own network time-outs, which run on that clock, end such a transfer.
class Driver::ServingBudget {
public:
    explicit ServingBudget(double seconds) : left_(seconds) {}
    void settle() {
        // The last serving can overrun its share slightly, leaving the rest below zero, hence <=
        // and not a test for equality.
        if (left_ <= 0) return;
        fnd::RealClock real;
        // Measured on a real clock of its own, since a manual clock stands still while transfers
        // are served. With a limit of 5 s, a first call that takes 1.2 s leaves 3.8 s for the rest
        // of the wait.
        const double start = real.now();
        fnd::RunLoop::main().settleSources(left_);
        left_ -= real.now() - start;
    }

private:
    double left_;
};

// Each call gets a fresh budget, so an action that advances twice, such as a tap, may spend up to
// twice the limit.
void Driver::advance(double seconds) {
    ServingBudget budget(waitServingLimit_);
    advanceServing(seconds, budget);
}

// The caller owns the budget, which lets advanceUntil spread one limit over many short calls. On a
// real clock the budget is not used.
void Driver::advanceServing(double seconds, ServingBudget& budget) {
    auto& clock = fnd::Clock::current();
    if (!clock.isManual()) {
        // On the real clock, turn the loop for that long.
        double end = clock.now() + seconds;
        while (clock.now() < end) fnd::RunLoop::main().runOnce(std::min(0.01, end - clock.now()));
        return;
    }
    // The cast is unchecked and depends on isManual being true only for a ManualClock.
    auto& manual = static_cast<fnd::ManualClock&>(clock);
    double end = manual.now() + seconds;
    // Served before time moves, so that replies to requests already under way arrive at the
    // present clock time and not a slice late.
    budget.settle();
    // Whole slices run while more than one is left, and the remainder goes in one last step: 0.025
    // s becomes 0.01, 0.01 and 0.005.
    while (manual.now() + kStep < end) {
        manual.advance(kStep);
        budget.settle();
    }
    // The lower bound of zero matters if the clock has already passed the end, as it would if a
    // callback advanced it too; the clock must not be turned back.
    manual.advance(std::max(0.0, end - manual.now()));
    budget.settle();
    ui::Window::layoutAllWindows();
}

bool Driver::advanceUntil(const std::function<bool()>& cond, double seconds) {
    auto& clock = fnd::Clock::current();
    const double end = clock.now() + seconds;
    ServingBudget budget(waitServingLimit_);
    // Serving once before the first check lets a reply that is ready satisfy cond without any
    // clock time passing.
    budget.settle();
    while (!cond()) {
        // cond is checked before the deadline, so a condition met by the very last slice still
        // counts as success.
        if (clock.now() >= end) {
            ui::Window::layoutAllWindows();
            return false;
        }
        // Calls advanceServing and not advance, which would renew the budget at every slice. The
        // slice is cut short near the end so that the clock does not pass it.
        advanceServing(std::min(kStep, end - clock.now()), budget);
    }
    ui::Window::layoutAllWindows();
    return true;
}

// The deadline is in real time, and the loop is turned for up to 5 ms between checks. cond is
// tested at least once, even with a limit of zero.
bool Driver::waitFor(const std::function<bool()>& cond, double realSeconds) {
    fnd::RealClock real;
    double end = real.now() + realSeconds;
    while (!cond()) {
        if (real.now() > end) return false;
        fnd::RunLoop::main().runOnce(0.005);
    }
    ui::Window::layoutAllWindows();
    return true;
}

void Driver::background() {
    ui::Application::shared().enterBackground();
    advance(kStep);
}

void Driver::foreground() {
    ui::Application::shared().enterForeground();
    advance(kStep);
}

// The clock moves on even when the payload is refused; the result is what deliverJSON reported.
bool Driver::push(const std::string& json) {
    // Through the push stand-in, as a payload from outside would come.
    bool ok = dev::Push::shared().deliverJSON(json);
    advance(kStep);
    return ok;
}

namespace {
// The image a view shows by itself, if any: an image view's, or an image-only button's.
std::string imageNameOf(const ui::View& v) {
    if (auto* iv = dynamic_cast<const ui::ImageView*>(&v)) return iv->image() ? iv->image()->name() : "";
    // A titled button gives no image name. Without a title its own image is preferred to its
    // background.
    if (auto* b = dynamic_cast<const ui::Button*>(&v); b && b->currentTitle().empty()) {
        if (auto img = b->currentImage()) return img->name();
        if (auto bg = b->currentBackgroundImage()) return bg->name();
    }
    return "";
}

// Unlike the finders, this goes through subviews back to front and includes hidden and transparent
// views, marking them as such.
void dumpView(const ui::View& v, int depth, std::ostringstream& out) {
    out << std::string(depth * 2, ' ') << v.className() << ' ' << frameText(v.frame());
    // The screen position is unclipped, unlike the one from describe, and is printed only when its
    // origin differs from the frame's.
    const gfx::Rect onScreen = v.convertRectToView(v.bounds(), nullptr);
    if (onScreen.origin != v.frame().origin) out << " screen " << frameText(onScreen);
    if (auto t = Driver::textOf(v); t && !t->empty()) out << " \"" << *t << '"';
    if (!v.accessibilityLabel().empty()) out << " label=\"" << v.accessibilityLabel() << '"';
    if (auto image = imageNameOf(v); !image.empty()) out << " image=" << image;
    if (v.tag() != 0) out << " tag=" << v.tag();
    if (v.isHidden()) out << " hidden";
    if (v.alpha() < 0.01) out << " transparent";
    out << '\n';
    for (auto& s : v.subviews()) dumpView(*s, depth + 1, out);
}
}  // namespace

std::string Driver::dump() const {
    std::ostringstream out;
    auto win = window();
    if (!win) return "(no window)\n";
    win->layoutWindowIfNeeded();
    dumpView(*win, 0, out);
    // Overlays are held apart from the window's subviews, so they are added here, after the
    // window's own tree and indented as if they were its children.
    for (auto& o : win->overlays()) dumpView(*o, 1, out);
    return out.str();
}

namespace {

// The key window drawn into a new surface at the screen's scale.
std::unique_ptr<gfx::Surface> screenDrawn(const std::shared_ptr<ui::Window>& win) {
    auto bounds = ui::Screen::main().bounds();
    auto surface = std::make_unique<gfx::Surface>(bounds.width(), bounds.height(), 2);
    surface->clear(gfx::Color::blackColor());
    // With no window the picture is plain black, so a screenshot can still be written.
    if (win) win->renderScreen(surface->canvas());
    return surface;
}

}  // namespace

bool Driver::screenshot(const std::string& pngPath) const {
    return screenDrawn(window())->writePNG(pngPath);
}

void Driver::drawScreen() const {
    screenDrawn(window());
}

}  // namespace host
