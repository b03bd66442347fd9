#pragma once
// A fresh home, the headless host and a fixture server standing in for every operator host.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "foundation/Defaults.h"
#include "host/Headless.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"

class AppTestBase : public ::testing::Test {
protected:
    AppTestBase();
    ~AppTestBase() override;

    fnd::Defaults& defaults() { return fnd::Defaults::standard(); }
    host::Driver& driver() { return headless_->driver(); }
    void advance(double seconds) { driver().advance(seconds); }
    // Sets the delegate and launches the app.
    void launch();

    folia::test::TempHome home_;
    folia::test::FixtureServer server_;
    std::optional<host::Headless> headless_;
};
