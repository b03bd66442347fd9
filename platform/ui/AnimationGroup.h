#pragma once
// One animation block (animateWithDuration or beginAnimationsContext ... commitAnimations): its timing, the
// properties it moves and its completion. The block's changes all start when it is committed and end
// together after delay + duration on the clock; an empty block completes on the next pass of the loop.
// A property taken over by another animation, or stopped, makes the block report not finished; when
// every property of a block was taken over, it completes at once (on the next pass).
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Timer.h"
#include "ui/ViewAnimation.h"

namespace ui {

class View;

class AnimationGroup : public std::enable_shared_from_this<AnimationGroup> {
public:
    std::string name;
    void* context = nullptr;
    double duration = 0.2;
    double delay = 0;
    AnimationOptions options;
    std::function<void(bool)> completion;
    std::function<void(const std::string&, bool)> didStop;
    bool hasDelegate = false;
    std::weak_ptr<const void> delegate;

    // Clock time motion begins (infinite until committed).
    double begin = std::numeric_limits<double>::infinity();

    // The innermost open block, or nullptr when none is open or animations are disabled.
    static std::shared_ptr<AnimationGroup> current();
    static void open(std::shared_ptr<AnimationGroup> group);
    // Closes the innermost block and starts it.
    static void commit();
    static bool enabled();
    static void setEnabled(bool enabled);
    // Number of committed blocks still running (the frame timer runs while there are any).
    static int running();

    void addEntry(const std::shared_ptr<View>& view, AnimatedProperty property);
    // A property of this block was taken over or stopped.
    void entryInterrupted();
    double fractionAt(double now) const;

private:
    void start();
    void finishAll();
    void complete(bool finished);

    struct Entry {
        std::weak_ptr<View> view;
        AnimatedProperty property;
    };
    std::vector<Entry> entries_;
    size_t live_ = 0;
    bool interrupted_ = false;
    bool started_ = false;
    bool completed_ = false;
    bool counted_ = false;
};

}  // namespace ui
