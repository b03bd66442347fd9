/*
 * Builds a page of icon, captions and three buttons at fixed positions, and runs the version check
 * through one VerService. viewDidLoad creates that service after the views, and updateAction asks
 * it for the version. The answer returns through the service callbacks, which show and hide the
 * wheel and end in an alert. The alert offering an update names this screen as its delegate, so
 * its button leads to alertViewClickedButtonAtIndex, which takes the address from the same service
 * object. The other two buttons push screens through ScreenRegistry.
 */
#include "account/AboutViewController.h"

#include "account/AccountViews.h"
#include "frame/AccountScreenRequests.h"
#include "frame/ScreenRegistry.h"
#include "gfx/Image.h"
#include "service/SingletonState.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

namespace {

std::shared_ptr<ui::Label> greyLabel(const gfx::Rect& frame, const std::string& text, double size,
                                     gfx::TextAlignment alignment, int lines = 1) {
    auto label = account::makeCaption(frame, text, size, lines);
    label->setTextColor(gfx::Color::grayColor());
    label->setTextAlignment(alignment);
    return label;
}

bool isWebAddress(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

AboutViewController::AboutViewController() = default;

void AboutViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    setTitle("关于");
    account::addBackButton(*this);
    view()->setBackgroundColor(gfx::Color::white(244 / 255.0));
    creatView();
    service = std::make_shared<VerService>();
    // The screen owns the service, so the service gets only a weak reference back; two strong ones
    // would keep both alive.
    service->setDelegate(weakAs<ServiceDelegate>());
}

void AboutViewController::creatView() {
    auto root = view();
    // On a tall screen the buttons move down by 30: the last one ends at 370 instead of 340, and
    // the disclaimer starts at 410 instead of 350.
    const double shift = tall() ? 30 : 0;
    root->addSubview(account::makeImage({130, 30, 60, 60}, "Icon.png"));
    root->addSubview(greyLabel({0, 100, 320, 30}, "墨叶免费小说", 18, gfx::TextAlignment::Center));
    // This text is a literal, separate from VerService::kOwnVersion, which the check compares;
    // changing one leaves the other as it was.
    root->addSubview(greyLabel({0, 130, 320, 30}, "Ver 2.3.0", 17, gfx::TextAlignment::Center));
    // Each row ties a position and title to the method its button calls. Rows 60 apart with
    // buttons 40 high leave gaps of 20.
    const struct {
        double y;
        const char* title;
        void (AboutViewController::*action)();
    } buttons[] = {{180, "检测更新", &AboutViewController::updateAction},
                   {240, "官方网站", &AboutViewController::webAction},
                   {300, "功能介绍", &AboutViewController::functionAction}};
    for (const auto& b : buttons) {
        auto button = ui::make<ui::Button>(gfx::Rect(30, b.y + shift, 260, 40));
        button->setBackgroundImageForState(gfx::Image::named("more_button01.png"), ui::ControlState::Normal);
        button->setTitleForState(b.title, ui::ControlState::Normal);
        button->titleLabel()->setFont(gfx::Font::systemFont(15));
        button->setTitleColorForState(gfx::Color::blackColor(), ui::ControlState::Normal);
        button->addTarget(sharedAs<AboutViewController>(), b.action, ui::ControlEvents::TouchUpInside);
        root->addSubview(button);
    }
    root->addSubview(
        greyLabel({10, tall() ? 410.0 : 350.0, 300, 50},
                  "       墨叶小说的所有内容均来源于互联网相关站点自动搜索采集信息，内容的真实性、准确性、"
                  "合法性由发布网站负责。墨叶小说对此不承担任何责任。",
                  13, gfx::TextAlignment::Left, 0));
}

// Done at each appearance and not once at load, so returning from a pushed screen names this one
// as the error class and hides the tab bar again.
void AboutViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    SingletonState::sharedStateInstance().setError_class("AboutViewController");
    setTabBarHiddenAnimated(true, false);
}

void AboutViewController::updateAction() {
    service->getVer();
}

void AboutViewController::webAction() {
    ScreenRegistry::push(navigationController().get(), screen::WebSite{});
}

void AboutViewController::functionAction() {
    ScreenRegistry::push(navigationController().get(), screen::FeatureTour{});
}

void AboutViewController::serviceStarted(int) {
    showFireWheel();
}

void AboutViewController::serviceFinished(int) {
    hideFireWheel();
    // A reply that does not parse, or names no version, tells nothing of the newest one: the check failed.
    if (!service->replied()) return alert("哎呀，网络好像有问题");
    // An update is offered only from one full step above the own version: were that 5, a reply of
    // 5 or less would count as current and 6 would bring the offer.
    if (service->serverVersion() < VerService::kOwnVersion + 1) {
        // There is nothing to act on after this message, so it gets an empty delegate.
        ui::make<ui::AlertView>("温馨提示", "当前为最新版本", std::weak_ptr<ui::AlertViewDelegate>(), "确定",
                                std::vector<std::string>{})
            ->show();
        return;
    }
    ui::make<ui::AlertView>("更新提示", service->des().value_or(""), weakAs<ui::AlertViewDelegate>(), "取消",
                            std::vector<std::string>{"更新"})
        ->show();
}

void AboutViewController::serviceFailed(int) {
    hideFireWheel();
    alert("哎呀，网络好像有问题");
}

void AboutViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int index) {
    // Index 1 is "更新", the title after the cancel button; any other index leaves the screen as it
    // is.
    if (index != 1) return;
    // A reply without an address becomes an empty string here, which fails the prefix test, so
    // nothing is opened.
    const std::string url = service->url().value_or("");
    if (isWebAddress(url)) ui::Application::shared().openURL(url);
}
