/*
 * Checks that the process-wide state is one object whichever thread asks first, and that a value
 * written through one reference is read back through the next.
 */
#include <gtest/gtest.h>

#include <thread>

#include "service/SingletonState.h"

namespace {

TEST(SingletonStateTest, IsOneObjectEvenWhenFirstAskedFromTwoThreads) {
    SingletonState* first = nullptr;
    SingletonState* second = nullptr;
    std::thread a([&] { first = &SingletonState::sharedStateInstance(); });
    std::thread b([&] { second = &SingletonState::sharedStateInstance(); });
    a.join();
    b.join();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, &SingletonState::sharedStateInstance());
}

// The object is shared by the whole process, so the breadcrumb set here is still there for a later
// test.
TEST(SingletonStateTest, HoldsTheBreadcrumbAndNoTabShellBeforeTheMainScreen) {
    SingletonState& state = SingletonState::sharedStateInstance();
    state.setError_class("HomeViewController");
    EXPECT_EQ(SingletonState::sharedStateInstance().error_class(), "HomeViewController");
    EXPECT_EQ(state.rootTabBarController(), nullptr);
}

}  // namespace
