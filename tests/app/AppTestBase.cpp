/*
 * Gives each test an app without leftovers from the last one and sends its operator traffic to a
 * local fixture server. The constructor clears the defaults, starts the headless host and puts a
 * configuration with the server's port in use, all before launch() creates the delegate. The
 * destructor resets that shared state again. launchIntoTab() builds on launch() and hands back the
 * chosen tab's navigation stack.
 */
#include "tests/app/AppTestBase.h"

#include "app/AppDelegate.h"
#include "frame/BCTabBar.h"
#include "frame/BCTabBarController.h"
#include "frame/ScreenRegistry.h"
#include "gfx/Image.h"
#include "service/OperatorConfig.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"

AppTestBase::AppTestBase() {
    fnd::Defaults::resetStandard();
    headless_.emplace();
    auto config = OperatorConfig::fromFile(std::string(FOLIA_SOURCE_DIR) + "/resources/config.plist");
    EXPECT_TRUE(config);
    if (config) {
        std::string host = "127.0.0.1:" + std::to_string(server_.port());
        // A host group is four hosts joined by underscores; here all four are the fixture server.
        std::string group = host + "_" + host + "_" + host + "_" + host;
        config->hostGroups = {group, group, group};
        config->platformHost = host;
        config->partnerHost = host;
        OperatorConfig::use(*config);
    }
}

AppTestBase::~AppTestBase() {
    // The launch filled the screen registry; the next test starts without it.
    ScreenRegistry::reset();
    ui::Application::shared().reset();
    // The launched delegate installed what each screen request opens; the next test starts without.
    ScreenRegistry::reset();
    OperatorConfig::reset();
    headless_.reset();
    fnd::Defaults::resetStandard();
}

void AppTestBase::launch() {
    auto& app = ui::Application::shared();
    app.setDelegate(std::make_shared<AppDelegate>());
    app.launch();
}

std::shared_ptr<ui::NavigationController> AppTestBase::launchIntoTab(unsigned index) {
    launch();
    // The tabs can be tapped only once the splash has passed.
    advance(3.2);
    const auto& shell = AppDelegate::currentAppdelegate()->tabbarController();
    if (!shell || index >= shell->tabBar()->tabs().size()) return nullptr;
    if (!driver().tap(shell->tabBar()->tabs()[index])) return nullptr;
    advance(0.5);
    return std::dynamic_pointer_cast<ui::NavigationController>(shell->viewControllers()[index]);
}
