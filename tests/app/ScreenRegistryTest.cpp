#include <gtest/gtest.h>

#include <algorithm>

#include "app/AppDelegate.h"
#include "frame/AccountScreenRequests.h"
#include "frame/ScreenRegistry.h"
#include "frame/ScreenRequests.h"
#include "tests/app/AppTestBase.h"
#include "ui/NavigationController.h"
#include "ui/ViewController.h"

namespace {

class ScreenRegistryTest : public ::testing::Test {
protected:
    // A launched app installs its own makers; each case starts from none.
    void SetUp() override { ScreenRegistry::reset(); }
    void TearDown() override { ScreenRegistry::reset(); }
};

TEST_F(ScreenRegistryTest, EachRequestTypeOpensWhatItsOwnMakerMakesAndNothingWithout) {
    auto root = ui::make<ui::ViewController>();
    auto nav = ui::make<ui::NavigationController>(root);
    EXPECT_FALSE(ScreenRegistry::installed<screen::CoverPage>());
    EXPECT_FALSE(ScreenRegistry::push(nav.get(), screen::CoverPage{.bookId = "7"}, false));
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    std::vector<std::string> asked;
    auto cover = ui::make<ui::ViewController>();
    ScreenRegistry::install<screen::CoverPage>([&](const screen::CoverPage& request) {
        asked.push_back("cover " + request.bookId + " " + request.fromeWhere.value_or("-"));
        return cover;
    });
    ScreenRegistry::install<screen::CommentList>([&](const screen::CommentList& request) {
        asked.push_back("comments " + request.bookId);
        return nullptr;
    });
    EXPECT_EQ(ScreenRegistry::push(nav.get(), screen::CoverPage{.bookId = "7", .fromeWhere = "1"}, false),
              cover);
    EXPECT_EQ(nav->topViewController(), cover);
    // A maker that makes nothing pushes nothing; a request of another type is not answered by it.
    EXPECT_FALSE(ScreenRegistry::push(nav.get(), screen::CommentList{"7"}, false));
    EXPECT_FALSE(ScreenRegistry::make(screen::AuthorWorks{"a1"}));
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(asked, (std::vector<std::string>{"cover 7 1", "comments 7"}));

    ScreenRegistry::install<screen::CoverPage>(nullptr);
    EXPECT_FALSE(ScreenRegistry::installed<screen::CoverPage>());
    EXPECT_TRUE(ScreenRegistry::installed<screen::CommentList>());
    ScreenRegistry::reset();
    EXPECT_FALSE(ScreenRegistry::installed<screen::CommentList>());
    EXPECT_FALSE(ScreenRegistry::push(nullptr, screen::CommentList{"7"}));
}

// After a real launch every request that some screen asks for opens something: a request type added
// without its maker in the application delegate fails here, by name.
class ScreenRegistryAfterLaunchTest : public AppTestBase {
protected:
    void SetUp() override {
        defaults().setString("six_lead", "NO");
        defaults().setString("userid", "555");
        launch();
        advance(3.2);
        ASSERT_TRUE(AppDelegate::currentAppdelegate()->tabbarController());
    }
    static std::vector<std::string> withoutMaker() {
        std::vector<std::string> missing;
        for (const auto& kind : ScreenRegistry::requestKinds())
            if (!kind.installed) missing.push_back(kind.name);
        return missing;
    }
};

TEST_F(ScreenRegistryAfterLaunchTest, EveryRequestTheScreensAskForHasItsMaker) {
    const auto kinds = ScreenRegistry::requestKinds();
    auto known = [&](const std::string& name) {
        return std::any_of(kinds.begin(), kinds.end(), [&](const auto& k) { return k.name == name; });
    };
    // The screens' own asks are among them, from every subsystem that opens screens.
    for (const char* name : {"screen::CoverPage", "screen::CommentWall", "screen::Login",
                             "screen::FeatureTour", "screen::PasswordChange"})
        EXPECT_TRUE(known(name)) << name;
    EXPECT_EQ(withoutMaker(), std::vector<std::string>{});

    // A maker gone is named.
    ScreenRegistry::install<screen::FeatureTour>(nullptr);
    EXPECT_EQ(withoutMaker(), std::vector<std::string>{"screen::FeatureTour"});
}

}  // namespace
