#include "tests/app/AppTestBase.h"

#include "app/AppDelegate.h"
#include "frame/ScreenRegistry.h"
#include "gfx/Image.h"
#include "service/OperatorConfig.h"
#include "ui/Application.h"

AppTestBase::AppTestBase() {
    fnd::Defaults::resetStandard();
    headless_.emplace();
    auto config = OperatorConfig::fromFile(std::string(FOLIA_SOURCE_DIR) + "/resources/config.plist");
    EXPECT_TRUE(config);
    if (config) {
        std::string host = "127.0.0.1:" + std::to_string(server_.port());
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
    OperatorConfig::reset();
    headless_.reset();
    fnd::Defaults::resetStandard();
}

void AppTestBase::launch() {
    auto& app = ui::Application::shared();
    app.setDelegate(std::make_shared<AppDelegate>());
    app.launch();
}
