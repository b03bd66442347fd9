// The password change, reached from the profile of an account with a bound phone.
#include <optional>

#include "account/PwdModifyViewController.h"
#include "tests/account/AccountOnScreen.h"

namespace {

using namespace accounttest;

// The fixture answers this path and kChangePath itself, so opening the screen and submitting the
// form both run against replies the test controls.
constexpr const char* kProfilePath = "/reader/bc_reader_bookroom.php";
constexpr const char* kChangePath = "/appapi/qxuser/qxuser_upd_pwd_server.php";

class PwdModifyViewControllerTest : public AccountOnScreen {
protected:
    void SetUp() override {
        // The uid in this reply, 555, is the userid that the change request is expected to carry.
        server_.setReply(kProfilePath, FixtureReply{200, R"(<root account="13800138000" email="" uid="555"
            nickname="书友" gender="1" birthday="1990-05-01"/>)"});
        // whole and reply are read when a request arrives, so a test may set them after SetUp and
        // before submitting. whole wins when it is set.
        server_.setHandler(kChangePath, [this](const FixtureRequest&) {
            if (whole) return *whole;
            return FixtureReply{200, reply};
        });
        start();
        tapText("我的帐号");
        ASSERT_TRUE(waitForRequest(kProfilePath));
        tapText("修改密码");
        ASSERT_EQ(topClass(), "PwdModifyViewController");
    }
    // Finds the three fields by placeholder on each call, so it can run repeatedly on the same
    // screen. It doesn't wait for a request, because a refused form sends none.
    void submit(const std::string& old, const std::string& new1, const std::string& new2) {
        fill(fieldWithPlaceholder("原密码"), old);
        fill(fieldWithPlaceholder("新密码"), new1);
        fill(fieldWithPlaceholder("确认密码"), new2);
        tapText("提  交", 0.1);
    }
    std::string reply = R"(<root><item message="密码修改成功"/></root>)";
    // A reply given whole, its header included, in place of reply.
    std::optional<FixtureReply> whole;
};

TEST_F(PwdModifyViewControllerTest, TheLengthAndRepeatChecksComeInTheirOrder) {
    // Some rows break two rules at once to show which check speaks first: "12345" against "other"
    // is too short (5 characters, below 6) and also unlike its repeat, yet the length message is
    // expected. The last two rows pass the length check and differ only in case or in a missing
    // repeat.
    const struct {
        const char* old;
        const char* new1;
        const char* new2;
        const char* message;
    } cases[] = {
        {"", "123456", "123456", "请输入旧密码！"},
        {"x", "", "", "请输入新密码！"},
        {"x", "12345", "12345", "请输入6-16位的新密码！"},
        {"x", "12345678901234567", "12345678901234567", "请输入6-16位的新密码！"},
        {"x", "12345", "other", "请输入6-16位的新密码！"},
        {"x", "abcdef", "ABCDEF", "两次新密码不一致，请重新输入！"},
        {"x", "abcdef", "", "两次新密码不一致，请重新输入！"},
    };
    for (const auto& c : cases) {
        submit(c.old, c.new1, c.new2);
        EXPECT_EQ(alertMessage(), c.message) << c.new1 << "/" << c.new2;
        // Without this, the next row could read this row's alert.
        ui::AlertView::dismissAll();
    }
    // One check after the loop covers all seven rows, since no refused form may reach the server.
    EXPECT_TRUE(requestsTo(kChangePath).empty());
    // The bounds are allowed, and the old password has no length rule.
    for (const char* ok : {"123456", "1234567890123456"}) {
        // An empty string from checkForm means the form is accepted. Calling it directly tests 6
        // and 16 characters without sending a change.
        EXPECT_EQ(PwdModifyViewController::checkForm("x", ok, ok), "") << ok;
    }
}

TEST_F(PwdModifyViewControllerTest, AnAcceptedFormSendsTheChangeAndShowsTheServersWordWhateverItIs) {
    submit("123456", "654321", "654321");
    ASSERT_TRUE(waitForRequest(kChangePath));
    const FixtureRequest sent = requestsTo(kChangePath).front();
    // The vectors are compared in order, so an extra, missing or moved field fails. The repeated
    // password is not among the fields sent.
    EXPECT_EQ(fieldNames(sent),
              (std::vector<std::string>{"key", "timestamp", "userid", "pwd_old", "pwd_new"}));
    EXPECT_EQ(formField(sent, "userid"), "555");
    EXPECT_EQ(formField(sent, "pwd_old"), "123456");
    EXPECT_EQ(formField(sent, "pwd_new"), "654321");
    EXPECT_EQ(alertMessage(), "密码修改成功");
    advance(0.6);
    EXPECT_EQ(topClass(), "MyZoneViewController");
}

TEST_F(PwdModifyViewControllerTest, AReplyWithoutAMessageSaysTheChangeFailedAndStays) {
    reply = R"(<root><item message=""/></root>)";
    submit("123456", "654321", "654321");
    ASSERT_TRUE(waitForRequest(kChangePath));
    EXPECT_EQ(alertMessage(), "修改密码失败");
    // The same wait as after a successful change, so a late return to the profile would be
    // noticed.
    advance(0.6);
    EXPECT_EQ(topClass(), "PwdModifyViewController");
}

TEST_F(PwdModifyViewControllerTest, AReplyNotInItsDeclaredEncodingIsAFailureAndStays) {
    // Built from the default success reply, so only the encoding mismatch can turn it into a
    // failure.
    whole = gb18030DeclaredUtf8(reply);
    submit("123456", "654321", "654321");
    ASSERT_TRUE(waitForRequest(kChangePath));
    EXPECT_TRUE(driver().findByText("哎呀，网络好像有问题"));
    advance(0.6);
    EXPECT_EQ(topClass(), "PwdModifyViewController");
}

}  // namespace
