// Phone and e-mail binding, opened from the profile's binding buttons.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "account/BindEmailViewController.h"
#include "account/BindPhoneViewController.h"
#include "account/MyZoneViewController.h"
#include "foundation/Paths.h"
#include "gfx/Image.h"
#include "tests/account/AccountOnScreen.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/SmsComposer.h"

namespace {

using namespace accounttest;

// Takes the phone and e-mail binding screens through their whole course on the headless host, with
// the fixture server giving prepared replies. A test sets the replies first, opens the profile,
// taps a binding button and then answers alerts or the SMS composer as a user would. It checks the
// requests sent, the alert shown, the stored defaults and the profile that stays open below. Time
// moves by advance(), which also brings on the polls that confirm a phone. The e-mail fixture
// builds on the phone one and adds the filling of its form.
constexpr const char* kProfilePath = "/reader/bc_reader_bookroom.php";
constexpr const char* kCodePath = "/appapi/qxuser/qxuser_user_actcode_server.php";
constexpr const char* kRegisterPollPath = "/appapi/qxuser/qxuser_app_new_send.php";
constexpr const char* kEmailWithPwdPath = "/appapi/qxuser/qxuser_user_email_server.php";
constexpr const char* kEmailPath = "/appapi/qxuser/qxuser_email_bd_server.php";

// Opens the file anew on each call, so it sees what was sent since the last one. A missing file
// gives an empty string, in which a search for a message finds nothing.
std::string outbox() {
    std::ifstream in(fnd::Paths::home() / "outbox.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string imageName(const std::shared_ptr<gfx::Image>& image) {
    return image ? image->name() : "<none>";
}

class BindPhoneViewControllerTest : public AccountOnScreen {
protected:
    // An empty phone or e-mail makes the profile show that one as not bound. The reply must be set
    // before start(), because opening the profile asks for it, and its uid matches the 555 that
    // start() stores. The values go into the XML as they are, so they must not hold quotes or
    // markup.
    void openProfile(const std::string& phone, const std::string& email) {
        server_.setReply(kProfilePath, FixtureReply{200, "<root account=\"" + phone + "\" email=\"" + email +
                                                             "\" uid=\"555\" nickname=\"书友\" gender=\"1\" "
                                                             "birthday=\"1990-05-01\"/>"});
        start();
        tapText("我的帐号");
        ASSERT_TRUE(waitForRequest(kProfilePath));
        zone = std::dynamic_pointer_cast<MyZoneViewController>(nav->topViewController());
        ASSERT_TRUE(zone);
    }
    void tapBinding(const char* label) {
        ASSERT_TRUE(driver().tap(driver().findByAccessibilityLabel(label))) << label;
        advance(0.6);
    }
    // Kept so that a test can look at the profile while a binding screen lies on top of it, and
    // after that screen has closed.
    std::shared_ptr<MyZoneViewController> zone;
};

TEST_F(BindPhoneViewControllerTest, ThePhoneIsBoundBySmsAndThePollConfirmsItOnTheOpenProfile) {
    server_.setReply(kCodePath,
                     FixtureReply{200, R"(<root><Lottery act_code="4711" mobile="10690001"/></root>)"});
    int polls = 0;
    // The first poll counts to 1 and is told "30", still waiting. The second and later ones are
    // told "10" with the bound number.
    server_.setHandler(kRegisterPollPath, [&polls](const FixtureRequest&) {
        return FixtureReply{
            200,
            ++polls < 2
                ? R"(<root><Item send_action="30" send_content=""/></root>)"
                : R"(<root><Item send_action="10" send_content="绑定成功" mobile="13900000555"/></root>)"};
    });
    openProfile("", "");
    tapBinding("bindPhone");
    ASSERT_EQ(topClass(), "BindPhoneViewController");
    tapText("手机一键绑定", 0.1);
    EXPECT_EQ(alertTitle(), "手机绑定");
    ASSERT_TRUE(driver().pressAlertButton("取消"));
    advance(0.3);
    EXPECT_TRUE(requestsTo(kCodePath).empty()) << "cancelling sends nothing";
    tapText("手机一键绑定", 0.1);
    ASSERT_TRUE(driver().pressAlertButton("确定"));
    ASSERT_TRUE(waitForRequest(kCodePath));
    // The comparison covers the order of the fields as well as their names.
    EXPECT_EQ(fieldNames(requestsTo(kCodePath).front()),
              (std::vector<std::string>{"key", "timestamp", "userid"}));
    advance(0.6);
    auto composer = dev::SmsComposer::shown();
    ASSERT_TRUE(composer);
    // The body is the word for an account without an e-mail, then the user id 555, a dot and the
    // act_code 4711 from the reply.
    EXPECT_EQ(composer->body(), "MYKHDZC555.4711");
    EXPECT_EQ(composer->recipients(), std::vector<std::string>{"10690001"}) << "the number of the reply";
    ASSERT_TRUE(driver().answerSms(dev::MessageComposeResult::Sent));
    advance(0.6);
    EXPECT_NE(outbox().find("MYKHDZC555.4711"), std::string::npos);
    EXPECT_EQ(alertMessage(), "短信已发送");
    EXPECT_EQ(topClass(), "MyZoneViewController");
    // "doing" marks a poll under way. It is set once the SMS is sent and removed when the binding
    // is confirmed, as checked further down.
    EXPECT_EQ(defaults().stringForKey("receiveState"), "doing");
    // The first poll has gone out after these 10 seconds and the second after 30 more.
    // waitForRequest() counts all requests to the path since the start, which is why the second
    // wait asks for 2.
    advance(10);
    ASSERT_TRUE(waitForRequest(kRegisterPollPath));
    auto phone = std::dynamic_pointer_cast<ui::Button>(zone->view()->viewWithTag(104));
    ASSERT_TRUE(phone);
    EXPECT_EQ(imageName(phone->backgroundImageForState(ui::ControlState::Normal)), "bindPhone1.png")
        << "still pending";
    advance(30);
    ASSERT_TRUE(waitForRequest(kRegisterPollPath, 2));
    EXPECT_EQ(defaults().stringForKey("mobile"), "13900000555");
    EXPECT_FALSE(defaults().stringForKey("receiveState"));
    advance(5);
    EXPECT_EQ(alertMessage(), "绑定成功");
    ASSERT_TRUE(driver().pressAlertButton("确定"));
    advance(0.3);
    // The profile that stayed open shows the phone bound, as it would when opened again.
    ASSERT_EQ(topClass(), "MyZoneViewController");
    // This is the same button object that showed bindPhone1.png above, so the open profile was
    // updated in place and not built again.
    EXPECT_EQ(imageName(phone->backgroundImageForState(ui::ControlState::Normal)), "bindPhone2.png");
    EXPECT_FALSE(phone->isUserInteractionEnabled());
    EXPECT_TRUE(driver().findByText("修改密码"));
    EXPECT_TRUE(driver().findByText("你的书包已扩大至12个"));
    EXPECT_EQ(zone->myZoneService()->phone(), "13900000555");
}

// With an e-mail already bound the SMS begins with MYKHDBD instead of MYKHDZC, so user 555 with
// code 9 sends MYKHDBD555.9.
TEST_F(BindPhoneViewControllerTest, TheSmsWordFollowsTheBoundEmailAndCancelOrFailureStartNoPoll) {
    server_.setReply(kCodePath, FixtureReply{200, R"(<root><Lottery act_code="9" mobile="106"/></root>)"});
    openProfile("", "me@example.com");
    tapBinding("bindPhone");
    for (auto result : {dev::MessageComposeResult::Cancelled, dev::MessageComposeResult::Failed}) {
        // Requests add up over the two rounds, so each waits for one more than it found: 1 in the
        // first round and 2 in the second. A fixed count of 1 would let the second round go on
        // before its own reply.
        const size_t before = requestsTo(kCodePath).size();
        tapText("手机一键绑定", 0.1);
        ASSERT_TRUE(driver().pressAlertButton("确定"));
        ASSERT_TRUE(waitForRequest(kCodePath, before + 1));
        advance(0.6);
        auto composer = dev::SmsComposer::shown();
        ASSERT_TRUE(composer);
        EXPECT_EQ(composer->body(), "MYKHDBD555.9");
        ASSERT_TRUE(driver().answerSms(result));
        advance(0.6);
        EXPECT_EQ(alertMessage(), result == dev::MessageComposeResult::Failed ? "短信发送失败" : "<none>");
        // Clears the failure alert so that no alert is left open over the binding screen.
        ui::AlertView::dismissAll();
        EXPECT_EQ(topClass(), "BindPhoneViewController");
    }
    EXPECT_FALSE(defaults().stringForKey("receiveState"));
}

TEST_F(BindPhoneViewControllerTest, AnActivationReplyWithoutCodeOrNumberFails) {
    // The number is there and only act_code is absent; that alone is enough for the failure alert
    // and for no composer to open.
    server_.setReply(kCodePath, FixtureReply{200, R"(<root><Lottery mobile="106"/></root>)"});
    openProfile("", "");
    tapBinding("bindPhone");
    tapText("手机一键绑定", 0.1);
    ASSERT_TRUE(driver().pressAlertButton("确定"));
    ASSERT_TRUE(waitForRequest(kCodePath));
    EXPECT_EQ(alertMessage(), "短信激活码获取失败");
    EXPECT_FALSE(dev::SmsComposer::shown());
}

TEST_F(BindPhoneViewControllerTest, AnActivationReplyNotInItsDeclaredEncodingIsAFailure) {
    // The code and number are ASCII and read the same in both encodings, but the Chinese message
    // is not valid UTF-8. The whole reply is refused for it, and the usable-looking code is not
    // used.
    server_.setReply(kCodePath,
                     gb18030DeclaredUtf8(
                         R"(<root><Lottery act_code="4711" mobile="10690001" message="获取成功"/></root>)"));
    openProfile("", "");
    tapBinding("bindPhone");
    tapText("手机一键绑定", 0.1);
    ASSERT_TRUE(driver().pressAlertButton("确定"));
    ASSERT_TRUE(waitForRequest(kCodePath));
    advance(0.6);
    EXPECT_TRUE(driver().findByText("哎呀，网络好像有问题"));
    EXPECT_FALSE(dev::SmsComposer::shown());
    EXPECT_EQ(topClass(), "BindPhoneViewController");
}

TEST_F(BindPhoneViewControllerTest, APollReplyNotInItsDeclaredEncodingBindsNothingAndIsAskedAgain) {
    server_.setReply(kCodePath,
                     FixtureReply{200, R"(<root><Lottery act_code="4711" mobile="10690001"/></root>)"});
    server_.setReply(
        kRegisterPollPath,
        gb18030DeclaredUtf8(
            R"(<root><Item send_action="10" send_content="绑定成功" mobile="13900000555"/></root>)"));
    openProfile("", "");
    tapBinding("bindPhone");
    tapText("手机一键绑定", 0.1);
    ASSERT_TRUE(driver().pressAlertButton("确定"));
    ASSERT_TRUE(waitForRequest(kCodePath));
    advance(0.6);
    ASSERT_TRUE(driver().answerSms(dev::MessageComposeResult::Sent));
    advance(0.6);
    ui::AlertView::dismissAll();
    advance(10);
    ASSERT_TRUE(waitForRequest(kRegisterPollPath));
    advance(5);
    // The unreadable reply says "10" with a number, yet nothing is stored and no alert opens. The
    // state stays "doing", which goes with the second poll awaited at the end.
    EXPECT_FALSE(defaults().stringForKey("mobile"));
    EXPECT_EQ(defaults().stringForKey("receiveState"), "doing");
    EXPECT_EQ(alertMessage(), "<none>");
    auto phone = std::dynamic_pointer_cast<ui::Button>(zone->view()->viewWithTag(104));
    ASSERT_TRUE(phone);
    EXPECT_EQ(imageName(phone->backgroundImageForState(ui::ControlState::Normal)), "bindPhone1.png");
    advance(30);
    EXPECT_TRUE(waitForRequest(kRegisterPollPath, 2)) << "a failed poll is asked again";
}

class BindEmailViewControllerTest : public BindPhoneViewControllerTest {
protected:
    // The password fields are there only while no phone is bound, so a missing one is passed over.
    // An empty argument still clears its field, which matters when a form is submitted several
    // times in one test.
    void submit(const std::string& email, const std::string& pwd1 = "", const std::string& pwd2 = "") {
        fill(fieldWithPlaceholder("邮箱"), email);
        if (auto field = fieldWithPlaceholder("设置密码")) fill(field, pwd1);
        if (auto field = fieldWithPlaceholder("确认密码")) fill(field, pwd2);
        driver().pressReturn();  // the last field's Done: the keyboard goes
        tapText("邮箱一键绑定", 0.1);
    }
};

TEST_F(BindEmailViewControllerTest, WithoutAPhoneThePasswordsAreCheckedMismatchBeforeLength) {
    openProfile("", "");
    tapBinding("bindEmail");
    ASSERT_EQ(topClass(), "BindEmailViewController");
    // Each row gets past the check that stopped an earlier one. 12345 against 54321 is both
    // different and too short, so its message shows that the mismatch is checked first. The last
    // two rows have 5 and 17 characters, just outside the allowed 6 to 16.
    const struct {
        const char* email;
        const char* pwd1;
        const char* pwd2;
        const char* message;
    } cases[] = {
        {"", "", "", "请输入邮箱"},
        {"a@b", "", "", "邮箱格式错误，请重新输入"},
        {"me@example.com", "", "", "请输入密码"},
        {"me@example.com", "12345", "54321", "两次密码不一致，请重新输入！"},
        {"me@example.com", "12345", "12345", "请输入6-16位的新密码！"},
        {"me@example.com", "12345678901234567", "12345678901234567", "请输入6-16位的新密码！"},
    };
    for (const auto& c : cases) {
        submit(c.email, c.pwd1, c.pwd2);
        EXPECT_EQ(alertMessage(), c.message) << c.email << " " << c.pwd1;
        ui::AlertView::dismissAll();
    }
    // Lengths 6 and 16 are both accepted, with an empty string meaning no complaint. The form is
    // checked directly here, since submitting a good one would send a request and the next line
    // expects none.
    for (const char* ok : {"123456", "1234567890123456"})
        EXPECT_EQ(BindEmailViewController::checkForm("me@example.com", true, ok, ok), "") << ok;
    EXPECT_TRUE(requestsTo(kEmailWithPwdPath).empty());
}

TEST_F(BindEmailViewControllerTest, ABindingWithAPasswordSendsItFirstAndTellsTheProfileBelow) {
    // The address in the reply differs from the typed one only in its capitals, which lets the
    // stored value show which of the two was kept.
    server_.setReply(
        kEmailWithPwdPath,
        FixtureReply{200, R"(<root><Item code="100" message="绑定成功" email="ME@example.com"/></root>)"});
    openProfile("", "");
    tapBinding("bindEmail");
    submit("me@example.com", "123456", "123456");
    ASSERT_TRUE(waitForRequest(kEmailWithPwdPath));
    const FixtureRequest sent = requestsTo(kEmailWithPwdPath).front();
    EXPECT_EQ(fieldNames(sent), (std::vector<std::string>{"pwd", "key", "timestamp", "email", "userid"}));
    EXPECT_EQ(alertMessage(), "绑定成功");
    EXPECT_EQ(defaults().stringForKey("email"), "ME@example.com") << "the address the server returns";
    EXPECT_EQ(topClass(), "BindEmailViewController");
    // The profile below has already changed while the binding screen is still on top: its e-mail
    // button, tag 105, takes no more taps and the label with tag 106 tells the larger bag.
    EXPECT_FALSE(zone->view()->viewWithTag(105)->isUserInteractionEnabled());
    auto quota = std::dynamic_pointer_cast<ui::Label>(zone->view()->viewWithTag(106));
    EXPECT_EQ(quota->text(), "你的书包已扩大至12个");
}

TEST_F(BindEmailViewControllerTest, WithABoundPhoneOnlyTheAddressGoesAndARefusalStoresNothing) {
    server_.setReply(kEmailPath,
                     FixtureReply{200, R"(<root><Item code="102" message="该邮箱已被绑定"/></root>)"});
    openProfile("13800138000", "");
    tapBinding("bindEmail");
    // A bound phone removes the password fields, and the address then goes to a different path
    // from the one used with a password.
    EXPECT_FALSE(fieldWithPlaceholder("设置密码"));
    submit("me@example.com");
    ASSERT_TRUE(waitForRequest(kEmailPath));
    EXPECT_EQ(fieldNames(requestsTo(kEmailPath).front()),
              (std::vector<std::string>{"key", "timestamp", "email", "userid"}));
    EXPECT_EQ(alertMessage(), "该邮箱已被绑定");
    EXPECT_FALSE(defaults().stringForKey("email"));
    ui::AlertView::dismissAll();
    // Code "100" comes without a message or an address this time, and the app reports a failure:
    // the code alone does not make a binding.
    server_.setReply(kEmailPath, FixtureReply{200, R"(<root><Item code="100"/></root>)"});
    submit("me@example.com");
    ASSERT_TRUE(waitForRequest(kEmailPath, 2));
    EXPECT_EQ(alertMessage(), "绑定失败");
}

TEST_F(BindEmailViewControllerTest, ABindingReplyNotInItsDeclaredEncodingIsAFailureAndStoresNothing) {
    // Code and address are plain ASCII and would pass for a success; the Chinese message is what
    // breaks the declared UTF-8, so the defaults and the profile's button must stay as they were.
    server_.setReply(
        kEmailPath,
        gb18030DeclaredUtf8(R"(<root><Item code="100" message="绑定成功" email="ME@example.com"/></root>)"));
    openProfile("13800138000", "");
    tapBinding("bindEmail");
    submit("me@example.com");
    ASSERT_TRUE(waitForRequest(kEmailPath));
    EXPECT_TRUE(driver().findByText("哎呀，网络好像有问题"));
    EXPECT_FALSE(defaults().stringForKey("email"));
    EXPECT_TRUE(zone->view()->viewWithTag(105)->isUserInteractionEnabled()) << "the profile shows no binding";
}

}  // namespace
