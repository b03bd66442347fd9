#pragma once
// An item of a navigation bar: either a custom view the screen built, or a title with an action.
#include <functional>
#include <memory>
#include <string>

#include "foundation/Object.h"

namespace ui {

class View;

enum class BarButtonItemStyle { Plain, Bordered, Done };

class BarButtonItem : public fnd::Object {
public:
    using Action = std::function<void(BarButtonItem&)>;

    explicit BarButtonItem(std::shared_ptr<View> customView) : customView_(std::move(customView)) {}
    BarButtonItem(std::string title, BarButtonItemStyle style, Action action)
        : title_(std::move(title)), style_(style), action_(std::move(action)) {}

    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view) { customView_ = std::move(view); }
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    BarButtonItemStyle style() const { return style_; }
    const Action& action() const { return action_; }
    void setAction(Action action) { action_ = std::move(action); }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // Runs the action (the navigation bar's button for a titled item calls it).
    void trigger() {
        if (action_ && enabled_) action_(*this);
    }

private:
    std::shared_ptr<View> customView_;
    std::string title_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    Action action_;
    int tag_ = 0;
    bool enabled_ = true;
};

}  // namespace ui
