#pragma once
// A fresh home, the headless host and a fixture server standing in for every operator host.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "foundation/Defaults.h"
#include "host/Headless.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"

namespace ui {
class NavigationController;
}

class AppTestBase : public ::testing::Test {
protected:
    AppTestBase();
    ~AppTestBase() override;

    fnd::Defaults& defaults() { return fnd::Defaults::standard(); }
    host::Driver& driver() { return headless_->driver(); }
    void advance(double seconds) { driver().advance(seconds); }
    // Sets the delegate and launches the app.
    void launch();
    // Launches, lets the splash pass and taps the tab bar's tab `index`, as a reader reaches a tab.
    // That tab's navigation stack, or nullptr when there is no shell or the tab could not be tapped.
    std::shared_ptr<ui::NavigationController> launchIntoTab(unsigned index);

    folia::test::TempHome home_;
    folia::test::FixtureServer server_;
    std::optional<host::Headless> headless_;
};
