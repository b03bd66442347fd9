#pragma once
// The base of the app's screens: the application delegate in `app`, the loading wheel, the one-second
// error and message panels, the system alert, the standard back button, portrait-only orientation and
// small view factories. Each screen builds its own view, title and navigation items.
#include <memory>
#include <string>

#include "gfx/Color.h"
#include "gfx/Font.h"
#include "gfx/Text.h"
#include "ui/ViewController.h"

class AppServices;
namespace ui {
class ImageView;
class Label;
class TableView;
}  // namespace ui

class BaseViewControllerViewController : public ui::ViewController {
public:
    // Whether the main screen is the 568-point one, where screens lay out their taller rectangles.
    static bool tall();
    // Hides or shows the tab shell's strip; nothing happens before the shell exists.
    static void setTabBarHiddenAnimated(bool hidden, bool animated);

    // A plain list with no separators on a clear background, whose rows and taps this screen gives and
    // answers: the screen, which implements both, is its data source and delegate.
    std::shared_ptr<ui::TableView> makePlainList(const gfx::Rect& frame);

    // View tags every screen keeps free for these panels.
    static constexpr int kFireWheelTag = 124716;
    static constexpr int kErrorPanelTag = 159785;
    static constexpr int kMessagePanelTag = 159786;

    BaseViewControllerViewController();

    void superTitleViewTextColorTitleNameTextFont(const gfx::Rect& frame, gfx::Color color,
                                                  const std::string& text, double fontSize);
    virtual void creatBackBtn();
    virtual void backAction();
    // A system alert titled "温馨提示" with one button "确定".
    void alert1(const std::string& message);
    void showFireWheel();
    void hideFireWheel();
    std::shared_ptr<ui::ViewController> viewControllerForPresentingModalView() const;
    // The error panel: replaces any earlier one and fades 1.0 s later.
    void alert(const std::string& message);
    void removeAlert();
    void remove();
    // The message panel: replaces any earlier one and goes 1.0 s later.
    void recommentAndSuggestalert(const std::string& message);
    void remove2();

    static std::shared_ptr<ui::Label>
    getLabelWithRectTextFontTextColorTextAlignmentTextLabeltagBackgroundColor(
        const gfx::Rect& frame, const gfx::Font& font, gfx::Color color, gfx::TextAlignment alignment,
        const std::string& text, int tag, gfx::Color backgroundColor);
    static std::shared_ptr<ui::Label>
    getAutoLabelWithRectTextFontTextColorTextAlignmentTextLabeltagBackgroundColorNumberOfLines(
        const gfx::Rect& frame, const gfx::Font& font, gfx::Color color, gfx::TextAlignment alignment,
        const std::string& text, int tag, gfx::Color backgroundColor, int numberOfLines);
    static std::shared_ptr<ui::ImageView> getLocalImageViewWithImageTagBackgroundColorImgViewtag(
        const gfx::Rect& frame, std::shared_ptr<gfx::Image> image, int ignoredTag, gfx::Color backgroundColor,
        int imgViewTag);

    void viewDidLoad() override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;

    // Set when the view has loaded; the delegate outlives every screen.
    std::shared_ptr<AppServices> app() const { return app_.lock(); }

    std::string className() const override { return "BaseViewControllerViewController"; }

private:
    std::weak_ptr<AppServices> app_;
};
