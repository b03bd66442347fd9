#pragma once
// What a host delivers to the app: finger touches in screen points, typed text, keys and the input
// method's composition. The window
// host and the driver both feed the UI through this one interface.
#include <string>
#include <vector>

#include "gfx/Geometry.h"
#include "ui/KeyboardInput.h"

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
    // Caret, selection and clipboard keys; extendSelection when shift is held.
    virtual void pressEditKey(ui::EditKey key, bool extendSelection) = 0;
    // The input method's pre-edit text while composing ("" when the composition ends).
    virtual void setMarkedText(const std::string& utf8) = 0;
};

}  // namespace host
