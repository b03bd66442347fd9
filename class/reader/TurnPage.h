#pragma once
// The full-screen view the reading screen shows its pages on: three page containers side by side at
// x -320 (previous), 0 (current) and 320 (next page). A one-finger drag slides them; a drag released
// 20 points or more from where it began turns the page with a 0.2-second slide, a shorter one springs
// back. A tap on the left or right part turns at once; a tap in the middle shows or hides the menu.
// Knows nothing of chapters: the data source gives the page views, the delegate hears of every move.
//
// Rules kept where the reading screen leaves room:
// - When the delegate takes over a drag's move without rebuilding the turner, the containers spring
//   back to their resting places; so does a cancelled touch, whose gesture then ends.
// - removeTag with view tag 0 removes nothing, so the page view itself is never taken for the mark.
#include <memory>
#include <string>
#include <vector>

#include "reader/TurnPageDataSource.h"
#include "reader/TurnPageDelegate.h"
#include "ui/View.h"

class TurnPage : public ui::View {
public:
    explicit TurnPage(const gfx::Rect& frame = {});

    std::shared_ptr<TurnPageDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TurnPageDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<TurnPageDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<TurnPageDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    // The three containers in the order they were built; turning moves them without reordering.
    const std::vector<std::shared_ptr<ui::View>>& viewArray() const { return viewArray_; }
    const std::shared_ptr<ui::View>& _curview() const { return curview_; }
    // True from creation; while false a release never counts as a tap and a drag ends without a last move.
    bool _userInteractionEnabled() const { return userInteractionEnabled_; }
    void set_userInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    // Middle taps since the last reset; its parity decides whether the next middle tap shows the menu.
    int tipNumber() const { return tipNumber_; }
    void setTipNumber(int value) { tipNumber_ = value; }
    // Set while the menu this pager asked for is shown: a side tap then only closes it. The owner clears
    // it when it puts the menu away by itself, so that the next side tap turns the page.
    bool ishidden() const { return ishidden_; }
    void setIshidden(bool value) { ishidden_ = value; }

    // Shows view as the current page and refills both neighbours from the data source.
    void setCurrentViewFromFunc(std::shared_ptr<ui::View> view, std::string fromFunc);
    // Replaces all three containers: preView, the current view, nextView.
    void layoutSubviewsOfArray();
    // One page forward or back at once, without animation.
    void nextpage();
    void prepage();
    // Moves every container by offset less the offset of the previous move.
    void Move(double offset);
    // Finishes a drag that ended offset points from where it began.
    void amendFrame(double offset);
    // Whether the current page carries a bookmark mark.
    bool isTag() const;
    // Puts a mark on top of the current page, or takes the one with the given view tag away.
    void addTag(const std::shared_ptr<ui::View>& view);
    void removeTag(int viewTag);

    void touchesBeganWithEvent(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMovedWithEvent(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEndedWithEvent(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesCancelledWithEvent(const ui::TouchSet& touches, const ui::Event& event) override;

    static constexpr double kPageWidth = 320;
    static constexpr double kTurnDistance = 20;
    static constexpr double kTapSlop = 2;
    static constexpr double kSlideSeconds = 0.2;

private:
    enum class Zone { Left, Middle, Right };
    static double screenHeight();
    Zone zoneAt(gfx::Point p) const;
    std::shared_ptr<ui::View> currentContainer() const;
    // The container whose x lies strictly between low and high.
    std::shared_ptr<ui::View> containerBetween(double low, double high) const;
    std::shared_ptr<ui::View> containerWithin(double low, double high) const;
    void placeContainer(ui::View& container, double x) const;
    // Empties a container, puts it at x and fills it with the page view (and its tag).
    void refill(ui::View& container, double x, const std::shared_ptr<ui::View>& page) const;
    // Asks the delegate about a move; no delegate answers false.
    bool askPageMoveFinish(bool next);
    // Slides the containers of a short drag back to their resting places.
    void springBack();
    // Slides every container back by the offset a drag moved it, to the nearest resting place.
    void slideBack(double offset);
    void endGesture();

    std::vector<std::shared_ptr<ui::View>> viewArray_;
    std::weak_ptr<TurnPageDelegate> delegate_;
    std::weak_ptr<TurnPageDataSource> dataSource_;
    double previousDistance_ = 0;
    double distance_ = 0;
    double down_ = 0;
    std::shared_ptr<ui::View> curview_;
    bool pinchZoom_ = false;
    int tipNumber_ = 0;
    bool userInteractionEnabled_ = true;
    bool ishidden_ = false;
};
