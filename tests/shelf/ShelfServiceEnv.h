#pragma once
// What the shelf's services and downloads stand on: the service environment pointed at a fixture server,
// a fresh store, and a running application whose download queue the downloads join. The application is
// a parameter: the services need only the queue (ShelfServiceTest), the screens the real tab shell
// (ShelfTest in ShelfTestEnv.h).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/Object.h"
#include "foundation/ScopedLogSink.h"
#include "frame/AppServices.h"
#include "store/data.h"
#include "tests/service/ServiceProbe.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/support/FixtureServer.h"
#include "ui/Application.h"
#include "ui/ApplicationDelegate.h"

namespace folia::test {

// An application with a download queue and nothing on screen: no window, no tab shell.
class QueueOnlyApp : public fnd::Object, public AppServices, public ui::ApplicationDelegate {
public:
    const std::shared_ptr<ui::Window>& window() const override { return window_; }
    std::vector<std::shared_ptr<fnd::Object>>& queue() override { return queue_; }
    const std::shared_ptr<BCTabBarController>& tabbarController() const override { return tabs_; }
    long long chose() const override { return chose_; }
    void setChose(long long c) override { chose_ = c; }
    void queuePackageDownload(const std::string&, const std::string&) override {}
    void startReceiveBind() override {}
    void startReceivePwd() override {}

private:
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<BCTabBarController> tabs_;
    std::vector<std::shared_ptr<fnd::Object>> queue_;
    long long chose_ = 0;
};

template <class App>
class ShelfTestOn : public ::testing::Test {
protected:
    ShelfTestOn() {
        env.pointAt(server.port());
        data store;
        store.initDataBase_fromFunc("ShelfTest");
        ui::Application::shared().setDelegate(app);
    }
    ~ShelfTestOn() override { ui::Application::shared().reset(); }

    std::string url(const std::string& pathAndQuery) const { return server.url(pathAndQuery); }

    fnd::ScopedLogSink quiet{[](fnd::LogLevel, std::string_view) {}};
    ServiceTestEnv env;
    FixtureServer server;
    std::shared_ptr<App> app = std::make_shared<App>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

using ShelfServiceTest = ShelfTestOn<QueueOnlyApp>;

}  // namespace folia::test
