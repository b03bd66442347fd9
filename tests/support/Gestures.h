#pragma once
// Gestures a user makes on a list, through the driver: scrolled to its end and pulled on past it, the
// way a list that loads its next page from a footer is asked for more. Header only, so that the
// support library itself needs no view classes.
#include <algorithm>

#include "host/Driver.h"
#include "ui/ScrollView.h"

namespace folia::test {

// Scrolls the list to its end, then drags it up by 180 points over 0.8 s (10 points of slop, then half
// speed past the end: 85 points past it), holds, lets go and advances the clock by `settle` seconds.
inline void pullUpPastTheEnd(host::Driver& driver, ui::ScrollView& list, double settle = 1) {
    list.setContentOffset({0, std::max(0.0, list.maximumContentOffset().y)});
    driver.advance(0.1);
    const gfx::Rect r = driver.screenRect(list);
    const double from = std::min(r.maxY() - 20, r.y() + 250);
    const double x = r.center().x;
    driver.dragPath({{x, from}, {x, from - 180}}, 0.8, true);
    driver.advance(0.1);
    driver.lift();
    driver.advance(settle);
}

}  // namespace folia::test
