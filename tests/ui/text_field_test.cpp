// Text fields: the delegate's order, edits in UTF-16 ranges, and the keyboard panel's notifications.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/NotificationCenter.h"
#include "ui/KeyboardInput.h"
#include "ui/KeyboardPanel.h"
#include "ui/TextField.h"
#include "ui/Window.h"

namespace {

using ui::Range;
using ui::TextField;

struct FieldLog : ui::TextFieldDelegate {
    std::vector<std::string>* log;
    bool allowChange = true;
    explicit FieldLog(std::vector<std::string>* l) : log(l) {}
    bool textFieldShouldBeginEditing(TextField&) override { return log->push_back("shouldBegin"), true; }
    void textFieldDidBeginEditing(TextField&) override { log->push_back("didBegin"); }
    bool textFieldShouldEndEditing(TextField&) override { return log->push_back("shouldEnd"), true; }
    void textFieldDidEndEditing(TextField&) override { log->push_back("didEnd"); }
    bool textFieldShouldChangeCharactersInRange(TextField&, Range r, const std::string& s) override {
        log->push_back("shouldChange " + std::to_string(r.location) + "," + std::to_string(r.length) + " '" +
                       s + "'");
        return allowChange;
    }
    bool textFieldShouldReturn(TextField&) override { return log->push_back("shouldReturn"), true; }
};

class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = ui::make<ui::Window>(gfx::Rect(0, 0, 320, 480));
        window_->makeKeyAndVisible();
        field_ = ui::make<TextField>(gfx::Rect(20, 40, 280, 31));
        field_->setDelegate(delegate_);
        field_->addTarget([this](ui::Control&) { log_.push_back("changed"); },
                          ui::ControlEvents::EditingChanged);
        window_->addSubview(field_);
        for (const char* name : {"UIKeyboardWillShowNotification", "UIKeyboardDidShowNotification",
                                 "UIKeyboardWillHideNotification", "UIKeyboardDidHideNotification"}) {
            fnd::NotificationCenter::defaultCenter().addObserver(
                observer_, name, [this](const fnd::Notification& n) {
                    log_.push_back(n.name.substr(2));
                    frames_.push_back(n.info("UIKeyboardFrameEndUserInfoKey"));
                    durations_.push_back(n.info("UIKeyboardAnimationDurationUserInfoKey"));
                });
        }
    }
    void TearDown() override {
        field_->resignFirstResponder();
        clock_.advance(1);
    }
    void tap(gfx::Point p) {
        window_->sendTouches({ui::TouchInput{1, ui::TouchPhase::Began, p}});
        window_->sendTouches({ui::TouchInput{1, ui::TouchPhase::Ended, p}});
    }

    fnd::ManualClockScope clock_;
    std::vector<std::string> log_;
    std::vector<std::string> frames_, durations_;
    std::shared_ptr<int> observer_ = std::make_shared<int>(0);
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<TextField> field_;
    std::shared_ptr<FieldLog> delegate_ = std::make_shared<FieldLog>(&log_);
};

TEST_F(TextFieldTest, DelegateOrderAndKeyboardNotifications) {
    tap({100, 55});
    ASSERT_TRUE(field_->isFirstResponder());
    EXPECT_EQ(ui::KeyboardInput::current().get(), static_cast<ui::KeyboardInput*>(field_.get()));
    EXPECT_TRUE(ui::KeyboardPanel::isVisible());
    clock_.advance(0.3);
    ui::KeyboardInput::current()->insertText("ab");
    ui::KeyboardInput::current()->deleteBackward();
    ui::KeyboardInput::current()->pressReturn();
    field_->resignFirstResponder();
    clock_.advance(0.3);
    std::vector<std::string> expected = {"shouldBegin",
                                         "didBegin",
                                         "KeyboardWillShowNotification",
                                         "KeyboardDidShowNotification",
                                         "shouldChange 0,0 'ab'",
                                         "changed",
                                         "shouldChange 1,1 ''",
                                         "changed",
                                         "shouldReturn",
                                         "shouldEnd",
                                         "didEnd",
                                         "KeyboardWillHideNotification",
                                         "KeyboardDidHideNotification"};
    EXPECT_EQ(log_, expected);
    EXPECT_EQ(field_->text(), "a");
    EXPECT_EQ(frames_.front(), "{{0, 264}, {320, 216}}");
    EXPECT_EQ(frames_.back(), "{{0, 480}, {320, 216}}");
    EXPECT_EQ(durations_.front(), "0.25");
    EXPECT_FALSE(ui::KeyboardPanel::isVisible());
    EXPECT_FALSE(field_->isFirstResponder());
}

TEST_F(TextFieldTest, RangesCountUtf16UnitsAndARefusedChangeKeepsTheText) {
    field_->becomeFirstResponder();
    field_->insertText("书😀");
    EXPECT_EQ(field_->text(), "书😀");
    log_.clear();
    field_->deleteBackward();
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.front(), "shouldChange 1,2 ''") << "the emoji is two UTF-16 units";
    EXPECT_EQ(field_->text(), "书");
    delegate_->allowChange = false;
    log_.clear();
    field_->insertText("x");
    EXPECT_EQ(field_->text(), "书");
    std::vector<std::string> expected = {"shouldChange 1,0 'x'"};
    EXPECT_EQ(log_, expected) << "no editing-changed action for a refused change";
}

TEST_F(TextFieldTest, MovingFocusKeepsTheKeyboardUpAndSecureEntryShowsBullets) {
    auto other = ui::make<TextField>(gfx::Rect(20, 100, 280, 31));
    other->setSecureTextEntry(true);
    window_->addSubview(other);
    field_->becomeFirstResponder();
    clock_.advance(0.3);
    log_.clear();
    other->becomeFirstResponder();
    other->insertText("pw1");
    EXPECT_EQ(other->displayedText(), u"\u25CF\u25CF\u25CF");
    EXPECT_EQ(other->text(), "pw1");
    std::vector<std::string> expected = {"shouldEnd", "didEnd"};
    EXPECT_EQ(log_, expected) << "no hide or show while focus moves between fields";
    EXPECT_TRUE(ui::KeyboardPanel::isVisible());
    other->resignFirstResponder();
}

TEST_F(TextFieldTest, TypingOnlyReachesTheFieldBeingEdited) {
    field_->insertText("x");
    EXPECT_EQ(field_->text(), "");
    EXPECT_EQ(ui::KeyboardInput::current(), nullptr);
}

}  // namespace
