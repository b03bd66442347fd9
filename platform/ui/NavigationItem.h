#pragma once
// What a screen shows in the navigation bar while it is on top: a title or a title view, the left and
// right items, and whether the back button is hidden.
#include <memory>
#include <string>

#include "foundation/Object.h"
#include "ui/BarButtonItem.h"

namespace ui {

class View;

class NavigationItem : public fnd::Object {
public:
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::shared_ptr<View>& titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<View> view);
    const std::shared_ptr<BarButtonItem>& leftBarButtonItem() const { return left_; }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item);
    void setLeftBarButtonItemAnimated(std::shared_ptr<BarButtonItem> item, bool) {
        setLeftBarButtonItem(std::move(item));
    }
    const std::shared_ptr<BarButtonItem>& rightBarButtonItem() const { return right_; }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item);
    void setRightBarButtonItemAnimated(std::shared_ptr<BarButtonItem> item, bool) {
        setRightBarButtonItem(std::move(item));
    }
    // The item shown as the back button of the screen pushed above this one.
    const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) { back_ = std::move(item); }
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides);
    void setHidesBackButtonAnimated(bool hides, bool) { setHidesBackButton(hides); }

    // Called when anything changes, so the bar showing the item can rebuild.
    void setOnChange(std::function<void()> fn) { onChange_ = std::move(fn); }

private:
    void changed() {
        if (onChange_) onChange_();
    }
    std::string title_;
    std::shared_ptr<View> titleView_;
    std::shared_ptr<BarButtonItem> left_, right_, back_;
    bool hidesBackButton_ = false;
    std::function<void()> onChange_;
};

}  // namespace ui
