#pragma once
// What the shelf's tests stand on: the service environment pointed at a fixture server, a fresh store,
// and an application delegate whose download queue the downloads join.
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "foundation/Log.h"
#include "foundation/ScopedLogSink.h"
#include "store/data.h"
#include "tests/service/ServiceProbe.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/support/FixtureServer.h"
#include "ui/Application.h"

namespace folia::test {

class ShelfTest : public ::testing::Test {
protected:
    ShelfTest() {
        env.pointAt(server.port());
        data store;
        store.initDataBase_fromFunc("ShelfTest");
        ui::Application::shared().setDelegate(app);
    }
    ~ShelfTest() override { ui::Application::shared().reset(); }

    std::string url(const std::string& pathAndQuery) const { return server.url(pathAndQuery); }

    fnd::ScopedLogSink quiet{[](fnd::LogLevel, std::string_view) {}};
    ServiceTestEnv env;
    FixtureServer server;
    std::shared_ptr<AppDelegate> app = std::make_shared<AppDelegate>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

}  // namespace folia::test
