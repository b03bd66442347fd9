// The collections screen reached from the user centre's row "我的收藏", answered by replies that do not
// parse: a list that does not come is a failure shown with the network's error and words saying how to
// ask again, never the notice of an empty collection; a removal it answers changes nothing.
#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "frame/BCTabBarController.h"
#include "shelf/HistoryBooksViewController.h"
#include "store/data.h"
#include "tests/app/AppTestBase.h"
#include "tests/support/SpoiltReply.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

namespace {

using folia::test::FixtureReply;
using folia::test::FixtureRequest;
using folia::test::Spoil;

constexpr const char* kNone = "还没有收藏的书?\n快去封面收藏吧!";
constexpr const char* kNetwork = "哎呀，网络好像有问题";
constexpr const char* kFailed = "加载失败，请返回后再次点击“我的收藏”重试";

const char* kTwoBooks =
    "<root code=\"100\"><ColBook bookid=\"71\" bookname=\"山海\" author=\"甲\" time=\"1\" booktype=\"玄幻\" "
    "ColId=\"c71\"/>"
    "<ColBook bookid=\"72\" bookname=\"长河\" author=\"乙\" time=\"2\" booktype=\"都市\" "
    "ColId=\"c72\"/></root>";

class CollectionRepliesTest : public AppTestBase {
protected:
    void SetUp() override {
        defaults().setString("userid", "55");
        defaults().setString("six_lead", "NO");
        server_.setHandler("/reader/bc_user_collection.php", [this](const FixtureRequest& r) {
            std::string action;
            for (auto& [k, v] : r.queryFields)
                if (k == "action") action = v;
            const std::string good = action == "batch_plus_minus" ? listReply : removeReply;
            if (action == spoiltAction) return folia::test::spoilt(good, spoil);
            return FixtureReply{200, good};
        });
        nav = launchIntoTab(3);
        ASSERT_TRUE(nav);
    }

    // Taps the user centre's row and lets the list's reply, or its failure, come.
    void openFromUserCentre() {
        ASSERT_TRUE(driver().tapText("我的收藏"));
        // Past the push and a short body's stall, within the error panel's second.
        advance(folia::test::kShortBodyStall + 0.1);
        screen = std::dynamic_pointer_cast<HistoryBooksViewController>(nav->topViewController());
        ASSERT_TRUE(screen);
    }
    void goBack() {
        auto back = driver().findByAccessibilityLabel("back");
        ASSERT_TRUE(back);
        ASSERT_TRUE(driver().tap(back));
        advance(1.5);  // the pop, and the error panel's fading
    }
    bool shows(const char* text) {
        auto view = driver().findByText(text);
        return view && driver().isOnScreen(*view);
    }
    void swipeDelete(const std::string& title) {
        auto label = driver().findByText(title);
        ASSERT_TRUE(label);
        auto r = driver().screenRect(*label);
        driver().drag({r.x() + 240, r.center().y}, {r.x() + 170, r.center().y}, 0.2);
        advance(0.3);
        auto cell = screen->table()->cellForRowAtIndexPath({0, rowOf(title)});
        ASSERT_TRUE(cell && cell->showingDeleteConfirmation());
        ASSERT_TRUE(driver().tap(cell->deleteConfirmationButton()));
        advance(folia::test::kShortBodyStall + 0.1);
    }
    int rowOf(const std::string& title) {
        for (int i = 0; i < static_cast<int>(screen->sourceArray().size()); ++i)
            if (screen->sourceArray()[i]->itemTitle() == title) return i;
        return -1;
    }

    std::string listReply = kTwoBooks;
    std::string removeReply = "<root code=\"100\"/>";
    // The action whose replies are spoilt, and how.
    std::string spoiltAction;
    Spoil spoil = Spoil::NotXml;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<HistoryBooksViewController> screen;
};

// A list that does not come shows the network's error and says that opening the screen again asks
// again; opened again, the list comes and the words are gone.
TEST_F(CollectionRepliesTest, AListThatDoesNotParseIsAFailureThatSaysHowToAskAgain) {
    for (Spoil broken : folia::test::kBrokenReplies) {
        SCOPED_TRACE(folia::test::nameOf(broken));
        spoiltAction = "batch_plus_minus";
        spoil = broken;
        openFromUserCentre();
        EXPECT_TRUE(shows(kNetwork));
        EXPECT_TRUE(shows(kFailed));
        EXPECT_FALSE(shows(kNone));
        EXPECT_FALSE(shows("山海"));
        goBack();

        spoiltAction.clear();
        openFromUserCentre();
        EXPECT_TRUE(shows("山海"));
        EXPECT_TRUE(shows("长河"));
        EXPECT_FALSE(shows(kFailed));
        EXPECT_FALSE(shows(kNetwork));
        goBack();
    }
}

// A list that really holds no book says so, with neither the error nor the failure's words.
TEST_F(CollectionRepliesTest, AListWithNoBooksSaysThereAreNone) {
    listReply = "<root code=\"100\"/>";
    openFromUserCentre();
    EXPECT_TRUE(shows(kNone));
    EXPECT_FALSE(shows(kNetwork));
    EXPECT_FALSE(shows(kFailed));
}

// After a removal the server confirmed, a removal answered by a reply that does not parse is a failure:
// the row stays and the book keeps its collection id in the store.
TEST_F(CollectionRepliesTest, ARemovalAnsweredByAReplyThatDoesNotParseKeepsTheRow) {
    data store;
    store.setBookIdUserIdWithColId(std::string("72"), std::string("55"), std::string("c72"));
    openFromUserCentre();
    swipeDelete("山海");
    ASSERT_EQ(screen->sourceArray().size(), 1u);
    advance(1.5);
    for (Spoil broken : folia::test::kBrokenReplies) {
        SCOPED_TRACE(folia::test::nameOf(broken));
        spoiltAction = "minus";
        spoil = broken;
        swipeDelete("长河");
        EXPECT_TRUE(shows(kNetwork));
        EXPECT_TRUE(shows("长河"));
        EXPECT_EQ(screen->sourceArray().size(), 1u);
        EXPECT_EQ(store.getRealCollectionDataWithBookIdAndUserId(std::string("72"), std::string("55")),
                  "c72");
        advance(1.5);
    }
}

}  // namespace
