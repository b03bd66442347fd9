#pragma once
// A sheet of buttons rising from the bottom of the screen over a dim overlay. Buttons are numbered in
// the phone's order: the destructive button first when given, then the other titles, then the cancel
// button. Like alerts, several may be open (newest on top), each kept alive while open; pressing a
// button tells the delegate clickedButtonAtIndex, willDismiss, then (after removal) didDismiss.
#include <memory>
#include <string>
#include <vector>

#include "ui/View.h"

namespace ui {

class ActionSheet;
class Button;
class Label;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet&, int) {}
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet&, int) {}
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet&, int) {}
};

class ActionSheet : public View {
public:
    // Empty cancel or destructive titles mean no such button.
    ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::string cancelButtonTitle,
                std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return title_; }
    int numberOfButtons() const { return int(titles_.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return cancelIndex_; }
    int destructiveButtonIndex() const { return destructiveIndex_; }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> d) { delegate_ = std::move(d); }

    // Shows the sheet over the window of view (or the key window).
    void showInView(const std::shared_ptr<View>& view);
    bool isVisible() const { return visible_; }
    void dismissWithClickedButtonIndexAnimated(int index, bool animated);
    bool pressButton(int index);
    bool pressButtonWithTitle(const std::string& title);

    // Open sheets, oldest first.
    static std::vector<std::shared_ptr<ActionSheet>> openSheets();
    // Takes every open sheet away without telling any delegate (the application's reset does it).
    static void closeAll();
    // Dismisses every open sheet with its first button, newest first (the reset between tests).
    static void dismissAll();

    void layoutSubviews() override;
    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;

private:
    std::string title_;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    std::vector<std::string> titles_;
    int cancelIndex_ = -1;
    int destructiveIndex_ = -1;
    bool visible_ = false;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::shared_ptr<Label> titleLabel_;
    gfx::Rect panel_;
};

}  // namespace ui
