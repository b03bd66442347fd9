#pragma once
// What a host delivers to the app: finger touches in screen points, typed text and keys. The window
// host and the driver both feed the UI through this one interface.
#include <string>
#include <vector>

#include "gfx/Geometry.h"

namespace host {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct FingerSample {
    int finger = 0;  // stable id while the finger is down
    gfx::Point location;
};

class InputSink {
public:
    virtual ~InputSink() = default;
    // All fingers that changed in one event, with the same phase.
    virtual void touches(TouchPhase phase, const std::vector<FingerSample>& fingers) = 0;
    virtual void insertText(const std::string& utf8) = 0;
    virtual void deleteBackward() = 0;
    virtual void pressReturn() = 0;
};

}  // namespace host
