#pragma once
// What tests and scripts use to act as a user and look at the screen: find views, tap, drag along
// timed paths, type, answer alerts, move the clock, send the app to the background, deliver pushes,
// dump the view tree and write screenshots. The driver runs on the manual clock: advancing it steps
// in small slices and serves the network at every step until what is in flight has arrived or is
// waiting for its peer, so a wait sees the same replies however busy the machine is.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/Geometry.h"
#include "host/InputSink.h"

namespace ui {
class View;
class Window;
class AlertView;
}  // namespace ui

namespace dev {
enum class MessageComposeResult;
}  // namespace dev

namespace host {

struct AlertInfo {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    int tag = 0;
};

class Driver : public InputSink {
public:
    Driver();
    ~Driver() override;

    std::shared_ptr<ui::Window> window() const;

    // Texts a view shows (label text, button title, text field text or placeholder, a secure field's
    // text masked as it is drawn, navigation titles, a picker's chosen row, a date picker's chosen wheels
    // run together: "2013年5月20日", "08:30").
    // Screens with views of their own kinds can teach the driver to read them.
    using TextReader = std::function<std::optional<std::string>(const ui::View&)>;
    static void addTextReader(TextReader reader);
    static std::optional<std::string> textOf(const ui::View& view);

    // Finding: only views that are on screen (in the window, not hidden, visible alpha, inside their
    // ancestors' clipping) count, overlays first, front-most first.
    std::vector<std::shared_ptr<ui::View>> findAllByText(const std::string& text,
                                                         bool contains = false) const;
    std::shared_ptr<ui::View> findByText(const std::string& text, bool contains = false) const;
    std::shared_ptr<ui::View> findByTag(int tag) const;
    std::shared_ptr<ui::View> findByClassName(const std::string& className) const;
    std::shared_ptr<ui::View> findByAccessibilityLabel(const std::string& label) const;
    // The views on screen showing exactly this text, leaving out those inside another match (the
    // title label inside its button): what a user would call one thing each.
    std::vector<std::shared_ptr<ui::View>> findDistinctByText(const std::string& text) const;
    // Every text on screen, front-most first, each once.
    std::vector<std::string> textsOnScreen() const;
    // A view as a person would point at it: class, screen rectangle and text or label.
    std::string describe(const ui::View& view) const;
    bool isOnScreen(const ui::View& view) const;
    // The view's visible rectangle in screen points.
    gfx::Rect screenRect(const ui::View& view) const;

    // Touching. A tap is a touch-down and lift-off 0.05 s apart at the centre of the view's visible part.
    bool tap(const std::shared_ptr<ui::View>& view);
    void tap(gfx::Point screenPoint);
    // The on-screen view showing the text or, when there is none, a web page's link with that text.
    bool tapText(const std::string& text);
    // Taps the first link of a web view on screen whose text (the link's fragments on one line joined,
    // ends trimmed) is `text`, in the page or in a frame; the page is scrolled to bring it into view.
    bool tapWebLink(const std::string& text);
    // A one-finger drag from `from` to `to` over `seconds`, in moves of 1/60 s.
    void drag(gfx::Point from, gfx::Point to, double seconds);
    // A drag through the points with the given time between consecutive points; keepDown leaves the
    // finger on the screen at the end (release it with lift()).
    void dragPath(const std::vector<gfx::Point>& points, double secondsPerSegment, bool keepDown = false);
    void lift();
    // InputSink: raw fingers, text and keys (the window host feeds the same entries).
    void touches(TouchPhase phase, const std::vector<FingerSample>& fingers) override;
    void insertText(const std::string& utf8) override;
    void deleteBackward() override;
    void pressReturn() override;
    void pressEditKey(ui::EditKey key, bool extendSelection) override;
    void setMarkedText(const std::string& utf8) override;
    void type(const std::string& utf8) { insertText(utf8); }

    // Alerts and action sheets that are open, oldest first.
    std::vector<AlertInfo> alerts() const;
    bool pressAlertButton(const std::string& title);
    bool pressAlertButtonAtIndex(int index);

    // Answers the text-message composer on screen; false when none is shown.
    bool answerSms(dev::MessageComposeResult result);

    // Time. Advancing steps the clock in slices of 10 ms and, at each, serves the network until the
    // transfers in flight have arrived or stopped making progress (see RunLoop::settleSources), for at
    // most the serving limit of real time over the whole advance: past it, the steps serve only what has
    // come and the clock moves on, so an advance ends in bounded real time whatever a peer does.
    void advance(double seconds);
    // Advances as above until cond holds (checked at every step) or `seconds` of the clock have passed.
    bool advanceUntil(const std::function<bool()>& cond, double seconds);
    // The most real time, in seconds, one advance spends serving the network (5 unless set; the same as
    // one step may serve at most).
    void setWaitServingLimit(double seconds) { waitServingLimit_ = seconds; }
    double waitServingLimit() const { return waitServingLimit_; }
    // Spins the run loop, time frozen, until cond holds or realSeconds pass.
    bool waitFor(const std::function<bool()>& cond, double realSeconds = 5);

    // The application's life cycle.
    void background();
    void foreground();
    // A remote notification's payload as JSON, e.g. {"aps":{"badge":3}}.
    bool push(const std::string& json);

    // The tree as indented text: class, frame in its superview and on the screen, text, accessibility
    // label, image name, tag, hidden.
    std::string dump() const;
    bool screenshot(const std::string& pngPath) const;
    // Draws the key window as a screenshot would, keeping nothing: what a user would see after a step,
    // drawn so that the canvas notes what it could not draw (characters without a glyph).
    void drawScreen() const;

private:
    class ServingBudget;
    void advanceServing(double seconds, ServingBudget& budget);
    void sendFinger(TouchPhase phase, gfx::Point p);
    double waitServingLimit_ = 5;
    bool fingerDown_ = false;
    gfx::Point fingerAt_;
};

}  // namespace host
