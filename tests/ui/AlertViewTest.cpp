/*
 * Shows alerts and action sheets on a test window, closes them by press, by tap or all at once,
 * and checks button numbers, delegate calls and what is left on the window. A recorder turns each
 * delegate call into one line of text, so a whole exchange can be compared as a list. The open
 * alerts and sheets are reached through static calls and so are shared between tests; the fixture
 * therefore empties both after each one.
 */
#include <gtest/gtest.h>

#include "tests/ui/UiTestSupport.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Button.h"

using namespace ui;

namespace {

class Recorder : public AlertViewDelegate, public ActionSheetDelegate {
public:
    std::vector<std::string> log;
    void alertViewClickedButtonAtIndex(AlertView& a, int i) override { add("clicked", a.tag(), i); }
    void alertViewWillDismissWithButtonIndex(AlertView& a, int i) override { add("willDismiss", a.tag(), i); }
    void alertViewDidDismissWithButtonIndex(AlertView& a, int i) override { add("didDismiss", a.tag(), i); }
    void actionSheetClickedButtonAtIndex(ActionSheet& s, int i) override { add("sheetClicked", s.tag(), i); }

private:
    // The line is the call, the tag and the button index: pressing button 1 of the alert tagged 3
    // gives "clicked 3 1". The tag tells apart several alerts that share one recorder.
    void add(const char* what, int tag, int index) {
        log.push_back(std::string(what) + " " + std::to_string(tag) + " " + std::to_string(index));
    }
};

class AlertViewTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so the manual clock is in place before the
    // window exists and is still there when the window is destroyed.
    fnd::ManualClockScope clock;
    std::shared_ptr<Window> window = uitest::makeWindow();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    void TearDown() override {
        AlertView::dismissAll();
        ActionSheet::dismissAll();
    }
};

TEST_F(AlertViewTest, ButtonIndexIsThePositionWithCancelFirst) {
    auto alert = make<AlertView>("温馨提示", "确定要删除吗?", recorder, "取消",
                                 std::vector<std::string>{"确定", "稍后"});
    alert->setTag(3);
    alert->show();
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "稍后");
    ASSERT_EQ(AlertView::openAlerts().size(), 1u);
    EXPECT_TRUE(alert->pressButtonWithTitle("确定"));
    // One press makes all three calls, in this order and with the same index, and no clock has to
    // be advanced for them.
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"clicked 3 1", "willDismiss 3 1", "didDismiss 3 1"}));
    EXPECT_TRUE(AlertView::openAlerts().empty());
    EXPECT_EQ(alert->superview(), nullptr);
    // A closed alert takes no further press, so a late one is refused instead of reaching the
    // delegate twice.
    EXPECT_FALSE(alert->pressButton(0));
}

TEST_F(AlertViewTest, WithoutCancelTheOtherButtonsStartAtZeroAndATapReachesTheDelegate) {
    auto alert = make<AlertView>("", "网络不给力", recorder, "", std::vector<std::string>{"确定"});
    alert->show();
    // An empty cancel title makes no cancel button: its index is -1, and the one other button
    // moves from position 1 to 0.
    EXPECT_EQ(alert->cancelButtonIndex(), -1);
    // Frames are set by layout, so it has to run before the button's position can be used for a
    // tap.
    window->layoutWindowIfNeeded();
    // Tap the one button on screen.
    std::shared_ptr<Button> button;
    for (auto& v : alert->subviews()) {
        if (auto b = std::dynamic_pointer_cast<Button>(v)) button = b;
    }
    ASSERT_TRUE(button);
    EXPECT_TRUE(alert->panelFrame().contains(button->frame().center()));
    // The tap is aimed at the window, so the button's centre is first converted out of the
    // button's own coordinates.
    uitest::tap(*window, button->convertPointToView(button->bounds().center(), nullptr));
    EXPECT_EQ(recorder->log.front(), "clicked 0 0");
}

TEST_F(AlertViewTest, SeveralAlertsStackNewestOnTopAndADeadDelegateIsSkipped) {
    auto first = make<AlertView>("一", "", recorder, "好");
    auto second = make<AlertView>("二", "", std::weak_ptr<AlertViewDelegate>(), "好");
    first->show();
    second->show();
    EXPECT_EQ(AlertView::openAlerts(), (std::vector<std::shared_ptr<AlertView>>{first, second}));
    EXPECT_EQ(window->overlays().back(), second);
    // The fixture held the recorder's last reference, so the first alert's delegate is now gone as
    // well; the second never had one. The press still succeeds and closes its alert, leaving the
    // second in the list.
    recorder.reset();
    EXPECT_TRUE(first->pressButton(0));
    EXPECT_EQ(AlertView::openAlerts(), std::vector<std::shared_ptr<AlertView>>{second});
}

// The reset between tests closes what a caller let go of, newest first, and leaves nothing on the
// window; alerts and sheets keep separate lists.
TEST_F(AlertViewTest, DismissAllClosesEveryOpenAlertNewestFirstAndLeavesSheetsAlone) {
    for (int tag : {1, 2}) {
        // The local pointer ends with each turn of the loop, yet both alerts are still counted as
        // open below: an open alert does not depend on its caller to stay alive.
        auto alert = make<AlertView>("提示", "", recorder, "好");
        alert->setTag(tag);
        alert->show();
    }
    auto sheet = make<ActionSheet>("分享", recorder, "取消", "");
    sheet->showInView(window);
    ASSERT_EQ(AlertView::openAlerts().size(), 2u);
    AlertView::dismissAll();
    EXPECT_TRUE(AlertView::openAlerts().empty());
    // Nothing was pressed, so there is no "clicked" line; the closing calls carry index 0, the
    // cancel button's. The alert tagged 2 finishes both its calls before the one tagged 1 begins.
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"willDismiss 2 0", "didDismiss 2 0", "willDismiss 1 0",
                                                       "didDismiss 1 0"}));
    EXPECT_EQ(ActionSheet::openSheets(), std::vector<std::shared_ptr<ActionSheet>>{sheet});
    ActionSheet::dismissAll();
    EXPECT_TRUE(ActionSheet::openSheets().empty());
    EXPECT_TRUE(window->overlays().empty());
}

TEST_F(AlertViewTest, CloseAllTakesAlertsAndSheetsAwayWithoutTellingTheirDelegates) {
    auto alert = make<AlertView>("提示", "", recorder, "好");
    alert->show();
    auto sheet = make<ActionSheet>("分享", recorder, "取消", "");
    sheet->showInView(window);
    AlertView::closeAll();
    ActionSheet::closeAll();
    EXPECT_TRUE(AlertView::openAlerts().empty());
    EXPECT_TRUE(ActionSheet::openSheets().empty());
    EXPECT_FALSE(alert->isVisible());
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(window->overlays().empty());
    // This is the difference from dismissAll, which would have logged a willDismiss and a
    // didDismiss for the alert.
    EXPECT_TRUE(recorder->log.empty());
}

TEST_F(AlertViewTest, ActionSheetNumbersDestructiveFirstAndCancelLast) {
    auto sheet =
        make<ActionSheet>("分享", recorder, "取消", "删除", std::vector<std::string>{"短信", "微博"});
    sheet->showInView(window);
    // With four buttons the positions are 0 for the destructive one, 1 and 2 for the others in the
    // order given, and 3 for cancel. Pressing the second of the others therefore logs index 2,
    // with tag 0 because none was set.
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "短信");
    EXPECT_TRUE(sheet->pressButtonWithTitle("微博"));
    EXPECT_EQ(recorder->log, std::vector<std::string>{"sheetClicked 0 2"});
    EXPECT_TRUE(ActionSheet::openSheets().empty());
}

// What one run of the app left open does not stay over the next: the application's reset takes every
// alert and sheet away, telling no delegate.
TEST_F(AlertViewTest, TheApplicationsResetClosesOpenAlertsAndSheetsSilently) {
    // No pointer to the alerts or the sheet is kept here, so only the reset can reach them to
    // close them.
    make<AlertView>("提示", "一", recorder, "确定")->show();
    make<AlertView>("提示", "二", recorder, "确定")->show();
    make<ActionSheet>("分享", recorder, "取消", "", std::vector<std::string>{})->showInView(window);
    ASSERT_EQ(AlertView::openAlerts().size(), 2u);
    Application::shared().reset();
    EXPECT_TRUE(AlertView::openAlerts().empty());
    EXPECT_TRUE(ActionSheet::openSheets().empty());
    EXPECT_TRUE(window->overlays().empty());
    EXPECT_TRUE(recorder->log.empty());
}

}  // namespace
