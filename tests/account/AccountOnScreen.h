#pragma once
// The app launched on the headless host against the fixture server, on the user-centre tab, with the
// screen registry as the application delegate fills it: the account screens are reached as a reader
// reaches them, through the menu rows and the screens' buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "codec/Escape.h"
#include "foundation/RunLoop.h"
#include "frame/BCTabBarController.h"
#include "frame/ScreenRegistry.h"
#include "tests/app/AppTestBase.h"
#include "tests/support/Spin.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"
#include "ui/TextField.h"

namespace accounttest {

using folia::test::FixtureReply;
using folia::test::FixtureRequest;

inline std::string formField(const FixtureRequest& request, const std::string& name) {
    for (const auto& [key, value] : request.formFields)
        if (key == name) return value;
    return "<absent>";
}

inline std::string queryField(const FixtureRequest& request, const std::string& name) {
    for (const auto& [key, value] : request.queryFields)
        if (key == name) return value;
    return "<absent>";
}

// A reply's text as GB18030 bytes, as a server that answers in it sends them.
inline std::string inGb18030(const std::string& utf8) {
    return codec::convertEncoding(utf8, "GB18030", "UTF-8").value_or("<does not convert>");
}

// A reply whose bytes are GB18030 while both its header and its XML declaration say UTF-8.
inline FixtureReply gb18030DeclaredUtf8(const std::string& utf8) {
    return FixtureReply{200, inGb18030("<?xml version=\"1.0\" encoding=\"utf-8\"?>" + utf8)};
}

inline std::vector<std::string> fieldNames(const FixtureRequest& request) {
    std::vector<std::string> names;
    for (const auto& [key, value] : request.formFields) names.push_back(key);
    return names;
}

class AccountOnScreen : public AppTestBase {
protected:
    // Stores the account, launches, and selects the user-centre tab.
    void start(bool withAccount = true) {
        defaults().setString("six_lead", "NO");
        if (withAccount) {
            defaults().setString("userid", "555");
            defaults().setString("session", "s555");
        }
        nav = launchIntoTab(3);
        ASSERT_TRUE(nav);
        shell = AppDelegate::currentAppdelegate()->tabbarController();
    }
    void TearDown() override {
        ui::AlertView::dismissAll();
        ScreenRegistry::reset();
    }

    // Taps a text on screen and lets the push finish.
    void tapText(const std::string& text, double settle = 0.6) {
        ASSERT_TRUE(driver().tapText(text)) << text;
        advance(settle);
    }
    // The requests of one path.
    std::vector<FixtureRequest> requestsTo(const std::string& path) const {
        std::vector<FixtureRequest> found;
        for (const auto& r : server_.requests())
            if (r.path == path) found.push_back(r);
        return found;
    }
    // Waits for a request of that path to have arrived and its reply to be handled.
    bool waitForRequest(const std::string& path, size_t count = 1) {
        // Arrived, and its reply handled: no transfer is left in flight.
        const bool done = driver().waitFor(
            [&] { return requestsTo(path).size() >= count && !fnd::RunLoop::main().sourcesBusy(); });
        advance(0.05);
        return done;
    }
    // Replaces a field's text as a user does: tap, select all, delete, type.
    void fill(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
        ASSERT_TRUE(field);
        ASSERT_TRUE(driver().tap(field));
        driver().pressEditKey(ui::EditKey::SelectAll, false);
        driver().deleteBackward();
        if (!text.empty()) driver().type(text);
    }
    std::shared_ptr<ui::TextField> fieldWithPlaceholder(const std::string& placeholder) {
        return findField([&](const ui::TextField& f) { return f.placeholder() == placeholder; });
    }
    std::shared_ptr<ui::TextField> findField(const std::function<bool(const ui::TextField&)>& match) {
        std::shared_ptr<ui::TextField> found;
        std::function<void(const std::shared_ptr<ui::View>&)> walk = [&](const std::shared_ptr<ui::View>& v) {
            if (found) return;
            if (auto f = std::dynamic_pointer_cast<ui::TextField>(v); f && match(*f)) found = f;
            for (const auto& sub : v->subviews()) walk(sub);
        };
        if (auto top = nav->topViewController()) walk(top->view());
        return found;
    }
    // The newest open alert's message, or "<none>".
    std::string alertMessage() const {
        auto alerts = driver_().alerts();
        return alerts.empty() ? "<none>" : alerts.back().message;
    }
    std::string alertTitle() const {
        auto alerts = driver_().alerts();
        return alerts.empty() ? "<none>" : alerts.back().title;
    }
    host::Driver& driver_() const { return const_cast<AccountOnScreen*>(this)->driver(); }
    std::string topClass() const {
        return nav->topViewController() ? nav->topViewController()->className() : "";
    }

    std::shared_ptr<BCTabBarController> shell;
    std::shared_ptr<ui::NavigationController> nav;
};

}  // namespace accounttest
