#pragma once
// The device screen: 320 points wide and 480 (or 568 on the tall screen) high, at scale 2.
#include <memory>

#include "gfx/Geometry.h"

namespace ui {

class Screen {
public:
    static Screen& main();

    gfx::Rect bounds() const { return {0, 0, 320, tall_ ? 568.0 : 480.0}; }
    // The bounds less the status bar when it is shown.
    gfx::Rect applicationFrame() const;
    double scale() const { return 2; }
    // Pixels: 640 x 960, or 640 x 1136 on the tall screen.
    gfx::Size currentModeSize() const { return {640, tall_ ? 1136.0 : 960.0}; }
    bool isTall() const { return tall_; }
    // Chosen by the host before the app starts.
    void setTall(bool tall) { tall_ = tall; }
    // Screen brightness from 0 to 1.
    double brightness() const { return brightness_; }
    void setBrightness(double b);

private:
    bool tall_ = false;
    double brightness_ = 0.5;
};

}  // namespace ui
