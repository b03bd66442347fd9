// The login screen, opened from the user centre's last row: its input checks, the signed login and
// how the reply changes the stored account.
#include <optional>

#include "account/LoginViewController.h"
#include "codec/Digest.h"
#include "tests/account/AccountOnScreen.h"
#include "tests/support/SpoiltReply.h"

namespace {

using namespace accounttest;

constexpr const char* kLoginPath = "/appapi/login_server/app_login_server.php";

// The attributes go in unescaped, so callers pass them already quoted and valid as XML.
std::string items(const std::string& attributes) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><items " + attributes + "/></root>";
}

// Opens the login screen before each test. The server's handler reads failing, whole and reply
// when a request arrives, so a test can change them between submits without installing a new
// handler.
class LoginViewControllerTest : public AccountOnScreen {
protected:
    void SetUp() override {
        server_.setHandler(kLoginPath, [this](const FixtureRequest&) {
            // A dropped connection wins over a whole reply, and a whole reply wins over the plain
            // body.
            if (failing) return FixtureReply{.drop = true};
            if (whole) return *whole;
            return FixtureReply{200, reply};
        });
        start();
        // The row for another account is the last one, so the list is dragged up by 200 points and
        // left to settle before the tap.
        driver().drag({160, 350}, {160, 150}, 0.5);
        advance(1.5);
        tapText("登录其它帐号");
        // A fatal failure in SetUp keeps the test body from running, so no test starts on the
        // wrong screen.
        ASSERT_EQ(topClass(), "LoginViewController");
        login = std::dynamic_pointer_cast<LoginViewController>(nav->topViewController());
    }
    // Returns without waiting for the server. A test that expects a request waits for it, and one
    // that expects a refusal reads the alert straight away.
    void submit(const std::string& account, const std::string& password) {
        fill(login->userNameTF(), account);
        fill(login->passWordTF(), password);
        tapText("登  录", 0.1);
    }
    std::string reply =
        items(R"(status="100" message="登录成功" userid="9001" session="sx" mobile="13800138000" email="")");
    bool failing = false;
    // A reply given whole, its header included, in place of reply.
    std::optional<FixtureReply> whole;
    // Must be fetched again whenever a test reopens the screen, since submit() types into the
    // fields of this controller.
    std::shared_ptr<LoginViewController> login;
};

TEST_F(LoginViewControllerTest, TheFormChecksTheAccountAndPasswordBeforeSending) {
    EXPECT_EQ(login->title(), "登 录");
    EXPECT_TRUE(driver().findByText("找回密码"));
    // Each case has one bad field. The account needs the shape of a phone number or an e-mail: an
    // address without a dot in its domain and a number with a space in it are both refused with
    // the same message.
    const struct {
        const char* account;
        const char* password;
        const char* message;
    } cases[] = {{"", "123456", "请输入手机号或邮箱"},
                 {"reader@example", "123456", "用户名格式错误，请重新填写"},
                 {"138 0013", "123456", "用户名格式错误，请重新填写"},
                 {"13800138000", "", "请输入您的密码"}};
    for (const auto& c : cases) {
        submit(c.account, c.password);
        EXPECT_EQ(alertTitle(), "温馨提示") << c.account;
        EXPECT_EQ(alertMessage(), c.message) << c.account;
        // The alert is cleared so that the next round reads its own message and not this one.
        ui::AlertView::dismissAll();
    }
    // Checked once after the loop, so it covers all four cases: none of them may reach the server.
    EXPECT_TRUE(requestsTo(kLoginPath).empty());
}

TEST_F(LoginViewControllerTest, APhoneLoginSendsTheSignedFormAndStoresTheAccount) {
    // An old e-mail is seeded so that its absence later shows a removal, and not merely that
    // nothing was written.
    defaults().setString("email", "old@example.com");
    defaults().removeObjectForKey("token");
    // Five digits are enough to count as a phone number here, and the password has no minimum
    // length beyond not being empty.
    submit("12345", "1");
    ASSERT_TRUE(waitForRequest(kLoginPath));
    const FixtureRequest sent = requestsTo(kLoginPath).front();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(queryField(sent, "token"), "(null)") << "no push token stored";
    // The comparison covers the order of the fields as well as their names.
    EXPECT_EQ(fieldNames(sent), (std::vector<std::string>{"md5_key", "timestamp", "imei", "mobile", "pwd",
                                                          "type", "forwhere", "sn"}));
    EXPECT_EQ(formField(sent, "mobile"), "12345");
    EXPECT_EQ(formField(sent, "pwd"), "1") << "a one-character password is sent";
    EXPECT_EQ(formField(sent, "type"), "1");
    EXPECT_EQ(formField(sent, "forwhere"), "sf");
    EXPECT_EQ(formField(sent, "sn"), "ios_sn");
    EXPECT_EQ(defaults().stringForKey("userid"), "9001");
    EXPECT_EQ(defaults().stringForKey("session"), "sx");
    // The stored number comes from the reply: 12345 was typed, 13800138000 is kept.
    EXPECT_EQ(defaults().stringForKey("mobile"), "13800138000");
    EXPECT_FALSE(defaults().stringForKey("email")) << "an empty e-mail is removed";
    EXPECT_EQ(alertTitle(), "提示");
    EXPECT_EQ(alertMessage(), "登录成功");
    // The screen is left after the alert is answered, and the pause lets the transition end before
    // the top controller is read.
    ASSERT_TRUE(driver().pressAlertButton("确定"));
    advance(0.6);
    EXPECT_EQ(topClass(), "UserCenterViewController");
}

TEST_F(LoginViewControllerTest, AnEmailLoginIsTypeTwoInTheMobileField) {
    reply =
        items(R"(status="100" message="ok" userid="9002" session="se" mobile="" email="a.b@example.com")");
    submit("a.b@example.com", "pw");
    ASSERT_TRUE(waitForRequest(kLoginPath));
    EXPECT_EQ(formField(requestsTo(kLoginPath).front(), "type"), "2");
    // The mobile field carries the account whatever its kind, and type tells the two apart: 1 for
    // a phone number, 2 for an e-mail.
    EXPECT_EQ(formField(requestsTo(kLoginPath).front(), "mobile"), "a.b@example.com");
    EXPECT_FALSE(defaults().stringForKey("mobile"));
    EXPECT_EQ(defaults().stringForKey("email"), "a.b@example.com");
}

// Status 100 is not enough for a login: the reply also needs a userid and at least one of mobile
// and email. Without them the screen shows its own failure text and stays. Another status shows
// the server's message and leaves the screen, still without storing anything.
TEST_F(LoginViewControllerTest, RepliesThatAreNotAnsweredOrRefusedKeepTheStoredAccount) {
    const struct {
        std::string body;
        const char* shown;
        bool pops;
    } cases[] = {
        {items(R"(status="100" message="ok" userid="9" session="s" mobile="" email="")"), "登录失败", false},
        {items(R"(status="100" message="ok" userid="" session="s" mobile="1" email="")"), "登录失败", false},
        {items(R"(status="101" message="密码错误" userid="9" session="s" mobile="1" email="")"), "密码错误",
         true},
    };
    for (const auto& c : cases) {
        reply = c.body;
        // Requests add up over the rounds, so the wait is for one more than before; otherwise an
        // earlier round's request would satisfy it.
        const size_t before = requestsTo(kLoginPath).size();
        submit("13800138000", "123456");
        ASSERT_TRUE(waitForRequest(kLoginPath, before + 1));
        EXPECT_EQ(alertMessage(), c.shown) << c.body;
        // 555 and s555 are the account that was stored before the screen opened.
        EXPECT_EQ(defaults().stringForKey("userid"), "555") << c.body;
        EXPECT_EQ(defaults().stringForKey("session"), "s555") << c.body;
        driver().pressAlertButtonAtIndex(0);
        advance(0.6);
        EXPECT_EQ(topClass(), c.pops ? "UserCenterViewController" : "LoginViewController") << c.body;
    }
}

TEST_F(LoginViewControllerTest, ANetworkFailureShowsTheErrorPanelAndKeepsTheForm) {
    failing = true;
    submit("13800138000", "123456");
    ASSERT_TRUE(waitForRequest(kLoginPath));
    EXPECT_TRUE(driver().findByText("哎呀，网络好像有问题"));
    EXPECT_EQ(login->userNameTF()->text(), "13800138000");
    EXPECT_EQ(topClass(), "LoginViewController");
}

// Has no XML declaration, so that one test can put a GB18030 declaration in front and also send
// the same body with the charset given in the header alone.
const char* const kAccepted =
    R"(<root><items status="100" message="登录成功" userid="9001" session="sx" mobile="13800138000" email=""/></root>)";

TEST_F(LoginViewControllerTest, AReplyNotInTheEncodingItDeclaresIsAFailureAndStoresNoAccount) {
    whole = gb18030DeclaredUtf8(kAccepted);
    submit("13800138000", "123456");
    ASSERT_TRUE(waitForRequest(kLoginPath));
    EXPECT_TRUE(driver().findByText("哎呀，网络好像有问题"));
    EXPECT_EQ(defaults().stringForKey("userid"), "555");
    EXPECT_EQ(defaults().stringForKey("session"), "s555");
    // The mobile number is plain ASCII and readable in either encoding, so its absence shows that
    // nothing is picked out of a reply that fails to decode.
    EXPECT_FALSE(defaults().stringForKey("mobile"));
    EXPECT_EQ(topClass(), "LoginViewController");
}

// A reply that is not the server's (a proxy's page, a text cut short, plain text) is a failed call: the
// error panel, the form kept, the stored account unchanged.
TEST_F(LoginViewControllerTest, AReplyThatIsNotTheServersIsAFailureAndStoresNoAccount) {
    // The length counts bytes: 76 of the 114 are kept, which ends the text just after the session
    // attribute. The userid and session are therefore complete in the cut reply and must still not
    // be stored.
    const std::string kCut(kAccepted, std::string_view(kAccepted).size() * 2 / 3);
    for (const std::string& body :
         {std::string("not xml at all"), std::string(folia::test::kProxyErrorPage), kCut}) {
        SCOPED_TRACE(body);
        reply = body;
        const size_t before = requestsTo(kLoginPath).size();
        submit("13800138000", "123456");
        ASSERT_TRUE(waitForRequest(kLoginPath, before + 1));
        EXPECT_TRUE(driver().findByText("哎呀，网络好像有问题"));
        // A failed call shows the panel and no alert, unlike a refusal by the server.
        EXPECT_EQ(alertMessage(), "<none>");
        EXPECT_EQ(defaults().stringForKey("userid"), "555");
        EXPECT_EQ(defaults().stringForKey("session"), "s555");
        EXPECT_FALSE(defaults().stringForKey("mobile"));
        EXPECT_EQ(topClass(), "LoginViewController");
        advance(1.5);
    }
}

TEST_F(LoginViewControllerTest, AReplyDeclaredInGb18030OrGbkIsReadInIt) {
    const std::string body = inGb18030(kAccepted);
    // The first reply names its encoding in the XML declaration, the second only in the content
    // type, and either has to be enough.
    const FixtureReply replies[] = {
        {200, inGb18030("<?xml version=\"1.0\" encoding=\"GB18030\"?>") + body, "text/xml"},
        {200, body, "text/xml; charset=GBK"},
    };
    for (const FixtureReply& r : replies) {
        SCOPED_TRACE(r.contentType);
        // Put back each round, so that finding 9001 afterwards is the work of this round's reply.
        defaults().setString("userid", "555");
        // The first accepted login closes the screen, so the second round opens it again with the
        // steps of SetUp and takes the new controller.
        if (topClass() != "LoginViewController") {
            driver().drag({160, 350}, {160, 150}, 0.5);
            advance(1.5);
            tapText("登录其它帐号");
            ASSERT_EQ(topClass(), "LoginViewController");
            login = std::dynamic_pointer_cast<LoginViewController>(nav->topViewController());
        }
        whole = r;
        const size_t before = requestsTo(kLoginPath).size();
        submit("13800138000", "123456");
        ASSERT_TRUE(waitForRequest(kLoginPath, before + 1));
        // The Chinese message comes out intact only if the bytes were read in the declared
        // encoding, which the ASCII userid could not show.
        EXPECT_EQ(alertMessage(), "登录成功");
        EXPECT_EQ(defaults().stringForKey("userid"), "9001");
        ASSERT_TRUE(driver().pressAlertButton("确定"));
        advance(0.6);
        EXPECT_EQ(topClass(), "UserCenterViewController");
    }
}

TEST_F(LoginViewControllerTest, TheRecoveryButtonOpensPasswordRecovery) {
    tapText("找回密码");
    EXPECT_EQ(topClass(), "PwdBackViewController");
}

}  // namespace
