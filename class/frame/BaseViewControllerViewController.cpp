/*
 * Gives screens their shared furniture: title label, back button, loading wheel, two timed panels,
 * alerts and view factories. The wheel and the panels are not held in fields; each carries a fixed
 * tag on the screen's view and is found again by that tag when it has to go. Showing one first
 * removes its predecessor. The panels schedule their own removal on the main run loop through a
 * weak pointer, while the wheel stays until hideFireWheel is called. The application delegate is
 * picked up in viewDidLoad.
 */
#include "frame/BaseViewControllerViewController.h"

#include "foundation/RunLoop.h"
#include "frame/AppServices.h"
#include "frame/BCTabBarController.h"
#include "service/SingletonState.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "util/CLMphud.h"
#include "util/Utils.h"

namespace {

// The caption style shared by the loading wheel and both timed panels.
std::shared_ptr<ui::Label> whiteLabel(const gfx::Rect& frame, const std::string& text, double size) {
    auto label = ui::make<ui::Label>(frame);
    label->setText(text);
    label->setTextColor(gfx::Color::whiteColor());
    label->setFont(gfx::Font::systemFont(size));
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setBackgroundColor(gfx::Color::clear());
    return label;
}

}  // namespace

BaseViewControllerViewController::BaseViewControllerViewController() = default;

// Puts a label in the navigation item's title view, so colour and font size are chosen per screen.
void BaseViewControllerViewController::superTitleViewTextColorTitleNameTextFont(const gfx::Rect& frame,
                                                                                gfx::Color color,
                                                                                const std::string& text,
                                                                                double fontSize) {
    auto label = ui::make<ui::Label>(frame);
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setBackgroundColor(gfx::Color::clear());
    label->setTextColor(color);
    label->setText(text);
    label->setFont(gfx::Font::systemFont(fontSize));
    navigationItem()->setTitleView(label);
}

void BaseViewControllerViewController::creatBackBtn() {
    auto button = Utils::BackBtn({10, 4.5, 30, 30});
    // backAction is virtual, so a subclass that overrides it gets the tap without building its own
    // button.
    button->addTarget(sharedAs<BaseViewControllerViewController>(),
                      &BaseViewControllerViewController::backAction, ui::ControlEvents::TouchUpInside);
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(button));
}

void BaseViewControllerViewController::backAction() {
    // A screen outside any navigation stack ignores the tap.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void BaseViewControllerViewController::alert1(const std::string& message) {
    // The empty delegate means nobody is told when the alert is dismissed.
    auto alert = ui::make<ui::AlertView>("温馨提示", message, std::weak_ptr<ui::AlertViewDelegate>(), "确定",
                                         std::vector<std::string>{});
    alert->show();
}

void BaseViewControllerViewController::showFireWheel() {
    // Clears an earlier wheel first, so repeated calls leave one wheel and a single hideFireWheel
    // is enough.
    hideFireWheel();
    bool barHidden = false;
    if (auto nav = navigationController()) barHidden = nav->isNavigationBarHidden();
    // A hidden navigation bar moves the wheel 50 points down: 184 becomes 234 on the tall screen,
    // 140 becomes 190 on the other.
    double y = barHidden ? (tall() ? 234 : 190) : (tall() ? 184 : 140);
    auto container = ui::make<ui::View>(gfx::Rect(110, y, 145, 40));
    container->setBackgroundColor(gfx::Color::clear());
    // The tag goes on the outer container, so removing that one view takes the hud, caption and
    // spinner with it.
    container->setTag(kFireWheelTag);
    auto hud = ui::make<CLMphud>(gfx::Rect(0, 0, 100, 80));
    hud->addSubview(whiteLabel({0, 45, 100, 20}, "加载中...", 16));
    auto wheel = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
    // Centred in the hud's width of 100, above the caption, which starts at 45.
    wheel->setCenter({50, 25});
    wheel->startAnimating();
    hud->addSubview(wheel);
    container->addSubview(hud);
    view()->addSubview(container);
}

void BaseViewControllerViewController::hideFireWheel() {
    // A view that has not loaded holds no wheel, so there is nothing to look for.
    if (!isViewLoaded()) return;
    // Iterates over a copy of the list, because removeFromSuperview changes the view's own
    // children during the loop.
    auto subviews = view()->subviews();
    for (const auto& v : subviews)
        if (v->tag() == kFireWheelTag) v->removeFromSuperview();
}

// Modal screens are presented from the tab shell rather than from this screen. The result is null
// until viewDidLoad has set the delegate.
std::shared_ptr<ui::ViewController> BaseViewControllerViewController::viewControllerForPresentingModalView()
    const {
    auto delegate = app();
    return delegate ? delegate->tabbarController() : nullptr;
}

void BaseViewControllerViewController::alert(const std::string& message) {
    // Centred on a 320-point width: 79 on the left, 161 for the panel, 80 on the right.
    auto panel = ui::make<ui::View>(gfx::Rect(79, tall() ? 133 : 115, 161, 161));
    panel->setBackgroundColor(gfx::Color::clear());
    panel->setTag(kErrorPanelTag);
    auto bg = ui::make<ui::ImageView>(gfx::Rect(0, 0, 161, 161));
    bg->setImage(gfx::Image::named("error_bg.png"));
    panel->addSubview(bg);
    auto mark = ui::make<ui::ImageView>(gfx::Rect(47, 30, 67, 60));
    mark->setImage(gfx::Image::named("error_tag.png"));
    panel->addSubview(mark);
    panel->addSubview(whiteLabel({0, 110, 160, 20}, message, 15));
    auto root = view();
    // Only one panel may carry the tag, since removeAlert and remove find it by tag alone.
    if (auto old = root->viewWithTag(kErrorPanelTag)) old->removeFromSuperview();
    root->addSubview(panel);
    // The delayed call holds the screen weakly: a screen closed within the second is not kept
    // alive, and the call then does nothing.
    std::weak_ptr<BaseViewControllerViewController> weak = sharedAs<BaseViewControllerViewController>();
    fnd::RunLoop::main().after(1.0, [weak] {
        if (auto self = weak.lock()) self->removeAlert();
    });
}

// First half of the removal: fades the panel for 0.5 s, then remove takes it out of the view. With
// the 1.0 s wait in alert, a panel is gone about 1.5 s after it appeared.
void BaseViewControllerViewController::removeAlert() {
    auto panel = view()->viewWithTag(kErrorPanelTag);
    if (!panel) return;
    std::weak_ptr<BaseViewControllerViewController> weak = sharedAs<BaseViewControllerViewController>();
    ui::View::animateWithDuration(
        0.5, [panel] { panel->setAlpha(0); },
        [weak](bool) {
            // The completion flag is ignored, so the panel is taken out whether or not the fade
            // ran to its end.
            if (auto self = weak.lock()) self->remove();
        });
}

// Looks the panel up afresh; when none is left, the call does nothing.
void BaseViewControllerViewController::remove() {
    if (auto panel = view()->viewWithTag(kErrorPanelTag)) panel->removeFromSuperview();
}

// Works like alert but without the fade: remove2 takes the panel away at once after 1.0 s. Its
// separate tag lets a message and an error panel be on screen together without removing each
// other. It sits where the wheel does when the navigation bar is shown.
void BaseViewControllerViewController::recommentAndSuggestalert(const std::string& message) {
    auto panel = ui::make<ui::View>(gfx::Rect(110, tall() ? 184 : 140, 145, 40));
    panel->setBackgroundColor(gfx::Color::clear());
    panel->setTag(kMessagePanelTag);
    auto bg = ui::make<ui::ImageView>(gfx::Rect(0, 0, 100, 80));
    bg->setImage(gfx::Image::named("loadingBg.png"));
    bg->addSubview(whiteLabel({0, 30, 100, 20}, message, 15));
    panel->addSubview(bg);
    auto root = view();
    if (auto old = root->viewWithTag(kMessagePanelTag)) old->removeFromSuperview();
    root->addSubview(panel);
    std::weak_ptr<BaseViewControllerViewController> weak = sharedAs<BaseViewControllerViewController>();
    fnd::RunLoop::main().after(1.0, [weak] {
        if (auto self = weak.lock()) self->remove2();
    });
}

void BaseViewControllerViewController::remove2() {
    if (auto panel = view()->viewWithTag(kMessagePanelTag)) panel->removeFromSuperview();
}

std::shared_ptr<ui::Label>
BaseViewControllerViewController::getLabelWithRectTextFontTextColorTextAlignmentTextLabeltagBackgroundColor(
    const gfx::Rect& frame, const gfx::Font& font, gfx::Color color, gfx::TextAlignment alignment,
    const std::string& text, int tag, gfx::Color backgroundColor) {
    auto label = ui::make<ui::Label>(frame);
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    label->setText(text);
    label->setTag(tag);
    label->setBackgroundColor(backgroundColor);
    return label;
}

std::shared_ptr<ui::Label> BaseViewControllerViewController::
    getAutoLabelWithRectTextFontTextColorTextAlignmentTextLabeltagBackgroundColorNumberOfLines(
        const gfx::Rect& frame, const gfx::Font& font, gfx::Color color, gfx::TextAlignment alignment,
        const std::string& text, int tag, gfx::Color backgroundColor, int numberOfLines) {
    // Builds on the plain label factory, so the two differ only in the line count.
    auto label = getLabelWithRectTextFontTextColorTextAlignmentTextLabeltagBackgroundColor(
        frame, font, color, alignment, text, tag, backgroundColor);
    label->setNumberOfLines(numberOfLines);
    return label;
}

// The unnamed int is ignored; the view's tag comes from the last argument.
std::shared_ptr<ui::ImageView>
BaseViewControllerViewController::getLocalImageViewWithImageTagBackgroundColorImgViewtag(
    const gfx::Rect& frame, std::shared_ptr<gfx::Image> image, int, gfx::Color backgroundColor,
    int imgViewTag) {
    auto imageView = ui::make<ui::ImageView>(frame);
    imageView->setImage(std::move(image));
    imageView->setBackgroundColor(backgroundColor);
    imageView->setTag(imgViewTag);
    return imageView;
}

// Overrides in subclasses must call this one, or app() stays null for the whole life of the
// screen.
void BaseViewControllerViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    app_ = AppServices::current();
}

void BaseViewControllerViewController::viewDidUnload() {
    ui::ViewController::viewDidUnload();
}

bool BaseViewControllerViewController::shouldAutorotateToInterfaceOrientation(
    ui::InterfaceOrientation orientation) const {
    return orientation == ui::InterfaceOrientation::Portrait;
}

bool BaseViewControllerViewController::tall() {
    return ui::Screen::main().isTall();
}

// Both roles are handed over as weak pointers, so the list in the screen's view does not keep the
// screen alive. A screen that lacks either interface has no object to give for that role.
std::shared_ptr<ui::TableView> BaseViewControllerViewController::makePlainList(const gfx::Rect& frame) {
    auto list = ui::make<ui::TableView>(frame, ui::TableViewStyle::Plain);
    list->setBackgroundColor(gfx::Color::clear());
    list->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    list->setDataSource(weakAs<ui::TableViewDataSource>());
    list->setDelegate(weakAs<ui::TableViewDelegate>());
    return list;
}

void BaseViewControllerViewController::setTabBarHiddenAnimated(bool hidden, bool animated) {
    // The shell comes from the shared state, not from app(), because a static method has no screen
    // to ask.
    if (auto shell = SingletonState::sharedStateInstance().rootTabBarController())
        shell->setTabBarHiddenAnimated(hidden, animated);
}
