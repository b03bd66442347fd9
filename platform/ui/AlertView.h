#pragma once
// A system alert: a centred panel over a dim overlay on the key window, with a title, a message and
// buttons. Buttons are numbered in order: the cancel button first when there is one, then the other
// titles. Several alerts may be open at once, the newest on top; an open alert is kept alive by the
// list of open alerts. Pressing a button tells the delegate clickedButtonAtIndex, then
// willDismissWithButtonIndex, removes the alert, then didDismissWithButtonIndex.
#include <memory>
#include <string>
#include <vector>

#include "ui/AlertViewDelegate.h"
#include "ui/View.h"

namespace ui {

class AlertView;
class Button;
class Label;

class AlertView : public View {
public:
    // An empty cancel title means no cancel button.
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
              std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return title_; }
    void setTitle(std::string t);
    const std::string& message() const { return message_; }
    void setMessage(std::string m);
    void setDelegate(std::weak_ptr<AlertViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }

    // Returns the new button's index.
    int addButtonWithTitle(const std::string& title);
    int numberOfButtons() const { return int(buttonTitles_.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return cancelIndex_; }
    int firstOtherButtonIndex() const {
        int first = cancelIndex_ == 0 ? 1 : 0;
        return first < int(buttonTitles_.size()) ? first : -1;
    }

    void show();
    bool isVisible() const { return visible_; }
    // Dismisses without telling clickedButtonAtIndex.
    void dismissWithClickedButtonIndexAnimated(int index, bool animated);
    // What a tap on the button does; false for an index out of range or a closed alert.
    bool pressButton(int index);
    bool pressButtonWithTitle(const std::string& title);

    // Open alerts, oldest first.
    static std::vector<std::shared_ptr<AlertView>> openAlerts();
    // Takes every open alert away without telling any delegate (the application's reset does it, so
    // that nothing of one run of the app stays over the next).
    static void closeAll();
    // Dismisses every open alert with its first button, newest first (the reset between tests).
    static void dismissAll();

    // The panel's frame in window coordinates, once shown.
    gfx::Rect panelFrame() const { return panel_; }

    void layoutSubviews() override;
    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;

private:
    void rebuildButtons();

    std::string title_, message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    int cancelIndex_ = -1;
    bool visible_ = false;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::shared_ptr<Label> titleLabel_, messageLabel_;
    gfx::Rect panel_;
};

}  // namespace ui
