#pragma once
// A row of equal segments with titles. A tap selects the segment under the finger and sends
// valueChanged (a momentary control selects only while touched). No segment is selected at first
// (index -1).
#include <string>
#include <vector>

#include "ui/Control.h"

namespace ui {

class SegmentedControl : public Control {
public:
    static constexpr int noSegment = -1;
    explicit SegmentedControl(std::vector<std::string> items = {});

    int numberOfSegments() const { return int(items_.size()); }
    std::string titleForSegmentAtIndex(int index) const;
    void setTitleForSegmentAtIndex(const std::string& title, int index);
    void insertSegmentWithTitleAtIndexAnimated(const std::string& title, int index, bool animated);
    void removeAllSegments();
    int selectedSegmentIndex() const { return selected_; }
    // Does not send valueChanged.
    void setSelectedSegmentIndex(int index);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool on) { momentary_ = on; }
    gfx::Color tintColor() const { return tint_; }
    void setTintColor(gfx::Color c);
    // The segment under a point of the control, or -1.
    int segmentAtPoint(gfx::Point p) const;

    bool beginTrackingWithTouchWithEvent(const Touch& touch, const Event& event) override;
    void endTrackingWithTouchWithEvent(const Touch& touch, const Event& event) override;
    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;

private:
    std::vector<std::string> items_;
    int selected_ = noSegment;
    int pressed_ = noSegment;
    bool momentary_ = false;
    gfx::Color tint_ = gfx::Color::rgba(0.43, 0.52, 0.64);
};

}  // namespace ui
