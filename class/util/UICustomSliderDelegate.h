#pragma once
// What the number slider tells its owner about a drag; every operation is optional.

class UICustomSliderDelegate {
public:
    virtual ~UICustomSliderDelegate() = default;
    // A drag began on the thumb.
    virtual void slidermoveBegin() {}
    // The thumb moved; number is the new number.
    virtual void sliderMoveing(int /*number*/) {}
    // A drag ended away from where it began. The slider takes its bubble away after it only for a
    // delegate that answers it.
    virtual bool respondsToSlidermoveEnd() const { return false; }
    virtual void slidermoveEnd() {}
};
