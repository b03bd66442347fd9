// Password recovery (from the login screen), the about screen with its version check, feature tour and
// web site, and feedback, each reached from the user centre.
#include <fstream>
#include <functional>
#include <sstream>

#include "account/FunctionIntroViewController.h"
#include "account/PwdBackViewController.h"
#include "account/WebViewController.h"
#include "foundation/Clock.h"
#include "foundation/Paths.h"
#include "gfx/Image.h"
#include "service/OperatorConfig.h"
#include "service/ServiceBase.h"
#include "tests/account/AccountOnScreen.h"
#include "ui/Application.h"
#include "ui/ImageView.h"
#include "ui/SmsComposer.h"
#include "ui/TextView.h"
#include "util/CarouselView.h"

namespace {

using namespace accounttest;

constexpr const char* kPwdMailPath = "/appapi/qxuser/qxuser_email_upd_pwd_server.php";
constexpr const char* kPwdPollPath = "/appapi/qxuser/qxuser_app_send.php";
constexpr const char* kVersionPath = "/android/appinfo.php";
constexpr const char* kFeedbackPath = "/reader/bc_bbs_fankui_interface.php";

class PwdBackViewControllerTest : public AccountOnScreen {
protected:
    void SetUp() override {
        start();
        // The login row lies at the bottom of the menu. The drag moves the menu up by as much as
        // 200 points, and the pause lets the scrolling settle before the tap.
        driver().drag({160, 350}, {160, 150}, 0.5);
        advance(1.5);
        tapText("登录其它帐号");
        tapText("找回密码");
        ASSERT_EQ(topClass(), "PwdBackViewController");
    }
};

// Takes one field through three states: empty, malformed and well formed. The first two are
// answered by a local alert, and the third sends the request and shows the message of the reply.
TEST_F(PwdBackViewControllerTest, TheEmailWayChecksTheAddressAndShowsTheServersWord) {
    server_.setReply(kPwdMailPath, FixtureReply{200, R"(<root><Item message="新密码已发送"/></root>)"});
    auto field = fieldWithPlaceholder("输入邮箱");
    tapText("邮箱一键找回", 0.1);
    EXPECT_EQ(alertMessage(), "请输入邮箱地址");
    ui::AlertView::dismissAll();
    fill(field, "nobody@nowhere");
    auto content = nav->topViewController()->view();
    // Raising the bounds origin to 33 draws the content 33 points higher.
    EXPECT_EQ(content->bounds().y(), 33) << "the view's top moves to -33";
    // The keyboard is 216 points high on a 480-point screen, so its top is at 264 and the field
    // must end at 262. Without the shift of 33, the field would end at 295, behind the keyboard.
    EXPECT_EQ(driver().screenRect(*field).maxY(), 480 - 216 - 2)
        << "the field sits 2 points above the keyboard";
    // Return ends the editing, and the view must go back to its unshifted origin before the button
    // is tapped again.
    driver().pressReturn();
    EXPECT_EQ(content->bounds(), gfx::Rect(0, 0, 320, 416));
    tapText("邮箱一键找回", 0.1);
    // "nobody@nowhere" has an @ but no dot after it, and the form refuses it with an alert.
    EXPECT_EQ(alertMessage(), "邮箱格式错误，请重新输入");
    ui::AlertView::dismissAll();
    fill(field, "me@example.com");
    driver().pressReturn();
    tapText("邮箱一键找回", 0.1);
    ASSERT_TRUE(waitForRequest(kPwdMailPath));
    EXPECT_EQ(fieldNames(requestsTo(kPwdMailPath).front()),
              (std::vector<std::string>{"key", "timestamp", "email"}));
    EXPECT_EQ(alertMessage(), "新密码已发送");
    // The email way leaves the reader on this screen, while the SMS way below goes back to the
    // login screen.
    EXPECT_EQ(topClass(), "PwdBackViewController");
}

// Follows one recovery from the confirming alert through the composer to the poll. The poll
// request comes after the recovery screen has given way to the login screen, so polling must not
// depend on that screen being on top.
TEST_F(PwdBackViewControllerTest, TheSmsWayComposesTheDeviceIdentifierAndStartsOnePoll) {
    server_.setReply(kPwdPollPath,
                     FixtureReply{200, R"(<root><Item send_action="30" send_content=""/></root>)"});
    tapText("手机一键找回", 0.1);
    // Declining first shows that the composer waits for the confirmation and that the button still
    // works after a refusal.
    ASSERT_TRUE(driver().pressAlertButton("取消"));
    advance(0.6);
    EXPECT_FALSE(dev::SmsComposer::shown());
    tapText("手机一键找回", 0.1);
    ASSERT_TRUE(driver().pressAlertButton("确定"));
    advance(0.6);
    auto composer = dev::SmsComposer::shown();
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->body(), PwdBackViewController::smsBody());
    EXPECT_EQ(composer->recipients(), std::vector<std::string>{OperatorConfig::current().recoveryNumber});
    ASSERT_TRUE(driver().answerSms(dev::MessageComposeResult::Sent));
    advance(0.6);
    EXPECT_EQ(alertMessage(), "短信已发送");
    EXPECT_EQ(topClass(), "LoginViewController");
    advance(5);
    ASSERT_TRUE(waitForRequest(kPwdPollPath));
    // The message is "MYM" followed by an identifier, and the poll sends the same identifier as
    // mobile. Comparing the two keeps the message and the poll that follows it tied to one device.
    EXPECT_EQ("MYM" + formField(requestsTo(kPwdPollPath).front(), "mobile"), composer->body());
    // Asks for a poll while one is already running. Over the next 14 seconds the total must reach
    // two requests and stay there; a second poll running alongside would add its own.
    AppDelegate::currentAppdelegate()->startReceivePwd();
    advance(10);
    ASSERT_TRUE(waitForRequest(kPwdPollPath, 2));
    advance(4);
    EXPECT_EQ(requestsTo(kPwdPollPath).size(), 2u) << "no second poll while one runs";
}

class AboutViewControllerTest : public AccountOnScreen {
protected:
    void SetUp() override {
        // The reply is put together at each request from the current version, url and body, so a
        // test changes the answer by assigning those members between taps. A body that is set
        // replaces the whole element.
        server_.setHandler(kVersionPath, [this](const FixtureRequest&) {
            if (body) return FixtureReply{200, *body};
            return FixtureReply{200, "<root " + version + " intro=\"新版\" url=\"" + url + "\"/>"};
        });
        start();
        tapText("关于");
        ASSERT_EQ(topClass(), "AboutViewController");
    }
    // Holds the whole attribute, its name and quotes included, and goes into the root element as
    // it stands. Left empty, it gives a reply with no version attribute.
    std::string version;
    std::string url = "http://example.com/download";
    // A whole reply instead of the version element.
    std::optional<std::string> body;
};

TEST_F(AboutViewControllerTest, AVersionReplyThatDoesNotParseIsAFailure) {
    // waitForRequest takes a running total, so the counter goes up by one before each wait and an
    // earlier request can't satisfy a later round.
    size_t sent = 0;
    // Four ways to fail parsing: plain words, an empty body, a closing tag cut short, and bytes
    // that are not valid UTF-8.
    for (const char* text : {"this is not xml", "", "<html><body>503</body></html", "\xff\xfe"}) {
        body = text;
        tapText("检测更新", 0.1);
        ASSERT_TRUE(waitForRequest(kVersionPath, ++sent)) << text;
        EXPECT_TRUE(driver().alerts().empty()) << text << ": no word of being up to date";
        EXPECT_TRUE(driver().findByText("哎呀，网络好像有问题")) << text;
        ui::AlertView::dismissAll();
        // Time for the failure notice to go, so that the next round doesn't find this one's.
        advance(1.1);
    }
    // A reply that parses still answers after them.
    body.reset();
    // This equals the app's own version, so the alert that was forbidden in the loop is now the
    // right answer.
    version = "version=\"130312\"";
    tapText("检测更新", 0.1);
    ASSERT_TRUE(waitForRequest(kVersionPath, ++sent));
    EXPECT_EQ(alertMessage(), "当前为最新版本");
}

TEST_F(AboutViewControllerTest, TheVersionCheckComparesWithTheAppsOwnVersion) {
    EXPECT_TRUE(driver().findByText("墨叶免费小说"));
    EXPECT_TRUE(driver().findByText("Ver 2.3.0"));
    // The app's own number is 130312, so an equal number is up to date and 130313 is newer. The
    // odd rows show that leading digits count: "999999x" is taken as 999999 and offers the update,
    // while "v130313" and the empty value start with no digit and offer none.
    const struct {
        const char* attribute;
        const char* title;
    } cases[] = {{"version=\"130312\"", "温馨提示"},
                 {"version=\"130313\"", "更新提示"},
                 {"version=\"999999x\"", "更新提示"},
                 {"version=\"v130313\"", "温馨提示"},
                 {"version=\"\"", "温馨提示"}};
    size_t sent = 0;
    for (const auto& c : cases) {
        version = c.attribute;
        tapText("检测更新", 0.1);
        ASSERT_TRUE(waitForRequest(kVersionPath, ++sent));
        EXPECT_EQ(queryField(requestsTo(kVersionPath).back(), "req_type"), "update");
        EXPECT_EQ(alertTitle(), c.title) << c.attribute;
        // The update alert shows the reply's intro text, and the other a fixed sentence. The title
        // is turned into a std::string because == on two char pointers would compare addresses
        // rather than text.
        EXPECT_EQ(alertMessage(), std::string(c.title) == "更新提示" ? "新版" : "当前为最新版本")
            << c.attribute;
        ui::AlertView::dismissAll();
    }
}

// Both addresses bring up the same update alert and both have its button pressed. The difference
// must show only in whether anything is opened.
TEST_F(AboutViewControllerTest, UpdateOpensOnlyAWebAddress) {
    ui::Application::shared().setOpensURLs(true);
    version = "version=\"130400\"";
    for (const std::string address : {"javascript:alert(1)", "http://example.com/download"}) {
        url = address;
        // Both totals are taken before the tap, so each pass measures its own increase.
        const size_t opened = ui::Application::shared().openedURLs().size();
        const size_t before = requestsTo(kVersionPath).size();
        tapText("检测更新", 0.1);
        ASSERT_TRUE(waitForRequest(kVersionPath, before + 1));
        ASSERT_TRUE(driver().pressAlertButton("更新"));
        advance(0.3);
        // The address starting with 'h' must add one opened URL and the javascript one none.
        EXPECT_EQ(ui::Application::shared().openedURLs().size(), opened + (address[0] == 'h' ? 1 : 0))
            << address;
    }
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), "http://example.com/download");
}

// The tour pictures that fill the screen's width.
std::vector<std::shared_ptr<ui::ImageView>> picturesInSight(host::Driver& driver,
                                                            const std::shared_ptr<ui::View>& root) {
    std::vector<std::shared_ptr<ui::ImageView>> shown;
    // A std::function, because the lambda calls itself for the subviews and a lambda held in an
    // auto variable can't name itself in its own body.
    std::function<void(const std::shared_ptr<ui::View>&)> walk = [&](const std::shared_ptr<ui::View>& v) {
        if (auto picture = std::dynamic_pointer_cast<ui::ImageView>(v); picture && picture->image()) {
            const gfx::Rect r = driver.screenRect(*picture);
            // A page counts when its left edge is exactly at 0 and it is 320 points wide. A
            // neighbour caught halfway through a swipe is on screen too, but its x differs, so it
            // is left out.
            if (driver.isOnScreen(*picture) && r.x() == 0 && r.width() == 320) shown.push_back(picture);
        }
        for (const auto& sub : v->subviews()) walk(sub);
    };
    walk(root);
    return shown;
}

TEST_F(AboutViewControllerTest, TheTourSwipesThroughFivePagesWithoutWrapAndTheSiteLoadsItsPage) {
    server_.setReply(
        "/", FixtureReply{200, "<html><body><h1>墨叶</h1></body></html>", "text/html; charset=utf-8"});
    // Copies the current configuration and changes only the site host, which leaves the other
    // values alone. It has to be in use before the web site row is tapped, since the page's
    // address is built from it.
    OperatorConfig site = OperatorConfig::current();
    site.siteHost = "127.0.0.1:" + std::to_string(server_.port());
    OperatorConfig::use(site);
    tapText("功能介绍");
    auto tour = std::dynamic_pointer_cast<FunctionIntroViewController>(nav->topViewController());
    ASSERT_TRUE(tour);
    EXPECT_EQ(tour->title(), "功能介绍");
    // The name of the one picture in sight.
    auto shown = [&]() -> std::string {
        // Any count other than one comes back as text such as "<2 pictures>", so a failed
        // comparison reports the count and front() is never called on an empty list.
        const auto pictures = picturesInSight(driver(), tour->view());
        if (pictures.size() != 1) return "<" + std::to_string(pictures.size()) + " pictures>";
        return pictures.front()->image()->name();
    };
    // A drag from 20 to 300 turns back a page and one from 300 to 20 turns forward. The second
    // that follows lets the page come to rest, which picturesInSight needs to find it at x 0.
    auto swipe = [&](double from, double to) {
        driver().drag({from, 240}, {to, 240}, 0.3);
        advance(1.0);
    };
    EXPECT_EQ(shown(), "1.jpg");
    swipe(20, 300);
    EXPECT_EQ(shown(), "1.jpg") << "no wrap back from the first page to the last";
    std::vector<std::string> seen{shown()};
    // Five forward swipes over five pages is one more than needed. With the starting page, seen
    // holds six names, and the last repeats "5.jpg".
    for (int i = 0; i < 5; ++i) {
        swipe(300, 20);
        seen.push_back(shown());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "5.jpg"}))
        << "five pages, and the fifth does not wrap to the first";
    swipe(20, 300);
    // One swipe back from the end gives the fourth page at once, so the refused swipe was not
    // counted as a step past the fifth.
    EXPECT_EQ(shown(), "4.jpg");
    const auto pictures = picturesInSight(driver(), tour->view());
    ASSERT_EQ(pictures.size(), 1u);
    // The picture runs from -65 to 503, so it is cut off at the top and still reaches the bottom
    // of the screen's content.
    EXPECT_EQ(pictures.front()->frame(), gfx::Rect(0, -65, 320, 568)) << "on its page, 65 points up";
    // The dots must exist before their visibility is checked, because the next line dereferences
    // the pointer.
    ASSERT_TRUE(tour->cfBanner()->pc());
    EXPECT_FALSE(driver().isOnScreen(*tour->cfBanner()->pc())) << "the dots stay out of sight";
    driver().tap({160, 240});
    advance(0.6);
    EXPECT_EQ(nav->topViewController(), tour) << "a tap on a page does nothing";
    // The web site row is on the about screen, so the tour has to be popped before it can be
    // tapped.
    nav->popViewControllerAnimated(false);
    advance(0.5);
    tapText("官方网站");
    auto webPage = std::dynamic_pointer_cast<WebViewController>(nav->topViewController());
    ASSERT_TRUE(webPage);
    EXPECT_EQ(WebViewController::siteAddress(), "http://" + OperatorConfig::current().siteHost + "/?v=3");
    ASSERT_TRUE(driver().waitFor([&] { return !requestsTo("/").empty(); }));
    // The query must equal "v=3" exactly, so anything appended to the address would fail here.
    EXPECT_EQ(requestsTo("/").front().query, "v=3") << "no device suffix or account value";
}

class SuggestViewControllerTest : public AccountOnScreen {
protected:
    void SetUp() override {
        // reply is read at each request, so tests can change the answer while the screen stays
        // open.
        server_.setHandler(kFeedbackPath, [this](const FixtureRequest&) { return FixtureReply{200, reply}; });
        start();
        tapText("意见反馈");
        ASSERT_EQ(topClass(), "SuggestViewController");
        // The cast gives null if the view tagged 100 is missing or is not a text view, and the
        // assertion then stops the test before its body uses text.
        text = std::dynamic_pointer_cast<ui::TextView>(nav->topViewController()->view()->viewWithTag(100));
        ASSERT_TRUE(text);
    }
    // Replaces the text by selecting all and deleting before typing, so words from an earlier case
    // don't pile up. A failed ASSERT in here returns only from this helper, and the calling test
    // goes on.
    void write(const std::string& words) {
        ASSERT_TRUE(driver().tap(text));
        driver().pressEditKey(ui::EditKey::SelectAll, false);
        driver().deleteBackward();
        driver().type(words);
        driver().pressReturn();  // refused, and the keyboard goes
    }
    // Moves the clock by only 0.05 seconds, which keeps two calls in a row well inside the
    // screen's two-second guard.
    void send() {
        auto submit = nav->topViewController()->view()->viewWithTag(265);
        ASSERT_TRUE(submit);
        driver().tap(submit);
        advance(0.05);
    }
    // "1" is the reply that counts as success; the tests use "0" for a failure.
    std::string reply = "1";
    std::shared_ptr<ui::TextView> text;
};

TEST_F(SuggestViewControllerTest, TheTextIsLimitedAndSentEscapedAsGb18030) {
    // The prompt is the view's actual text, so it has to be gone before anything is typed, or it
    // would count towards the limit and be sent.
    EXPECT_EQ(text->text(), "请输入您的宝贵意见。如有问题反馈，请提供联系方式以便与您及时取得联系!");
    ASSERT_TRUE(driver().tap(text));
    EXPECT_EQ(text->text(), "") << "the prompt goes when editing begins";
    EXPECT_TRUE(driver().findByText("还剩300字"));
    // One character over the limit: of 301 typed, 300 are kept and the counter stops at 0.
    driver().type(std::string(301, 'a'));
    EXPECT_EQ(text->text().size(), 300u);
    EXPECT_TRUE(driver().findByText("还剩0字"));
    driver().pressReturn();
    EXPECT_EQ(text->text().size(), 300u) << "the Return key is refused";
    // In GB18030 the first character is the bytes D6 D0, while & is 26 and = is 3D, giving
    // content=%D6%D0%26%3D. Left unescaped, the last two would split the query into further
    // fields.
    write("中&=");
    send();
    ASSERT_TRUE(waitForRequest(kFeedbackPath));
    const FixtureRequest sent = requestsTo(kFeedbackPath).front();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_NE(
        sent.query.find("bbs=fankui&content=%D6%D0%26%3D&contact=&user_id=555&session=s555&PageType=%40"),
        std::string::npos)
        << sent.query;
    EXPECT_TRUE(driver().findByText("提交成功!"));
    // A successful send stores a time under this key, which the check for repeated feedback reads.
    EXPECT_TRUE(defaults().stringForKey("newTimeMark_Suggest"));
    advance(1.1);
    EXPECT_EQ(topClass(), "UserCenterViewController");
}

TEST_F(SuggestViewControllerTest, BlankTextsRepeatsAndFailuresAreHandled) {
    write("   ");
    send();
    EXPECT_TRUE(driver().findByText("评论失败!"));
    advance(1.1);
    // Offsets in seconds from now for the stored mark. Marks 0 and 5 seconds old block the
    // sending, and one 6 seconds old lets it through. A mark 100 seconds in the future must not
    // block either, as after a clock that was set back.
    const struct {
        long long markOffset;
        bool sent;
    } marks[] = {{-5, false}, {0, false}, {-6, true}, {+100, true}};
    size_t count = 0;
    for (const auto& m : marks) {
        reply = "0";
        advance(2.1);  // past the screen's own two-second guard
        // Read after the clock has moved, so the offset is taken from the moment of sending and
        // not from the start of the pass.
        const long long now = static_cast<long long>(fnd::Clock::current().wallNow());
        defaults().setString("newTimeMark_Suggest", std::to_string(now + m.markOffset));
        write("意见");
        send();
        if (m.sent) {
            // count goes up only for rows that send, so it also serves as the expected total after
            // the loop: two of the four.
            ASSERT_TRUE(waitForRequest(kFeedbackPath, ++count)) << m.markOffset;
            EXPECT_TRUE(driver().findByText("提交失败!")) << m.markOffset;
        } else {
            EXPECT_TRUE(driver().findByText("别上火!慢点说!")) << m.markOffset;
        }
        advance(1.1);
    }
    EXPECT_EQ(requestsTo(kFeedbackPath).size(), count);
    // A second tap within two seconds of a sent request does nothing.
    defaults().removeObjectForKey("newTimeMark_Suggest");
    reply = "1\n";
    advance(2.1);
    write("再来");
    send();
    send();
    ASSERT_TRUE(waitForRequest(kFeedbackPath, count + 1));
    // Two taps, one request: the second is dropped without a request of its own.
    EXPECT_EQ(requestsTo(kFeedbackPath).size(), count + 1);
    EXPECT_TRUE(driver().findByText("提交失败!")) << "a reply with a line break is not a success";
    EXPECT_EQ(queryField(requestsTo(kFeedbackPath).back(), "user_id"), "555");
}

// The answer followed by a word in GB18030 whose bytes, read as UTF-8, would all be left out.
TEST_F(SuggestViewControllerTest, AReplyNotInItsDeclaredEncodingIsAFailureAndSetsNoMark) {
    // The word is the bytes B0 A1, and both are continuation bytes in UTF-8. A decoder that
    // skipped invalid bytes would be left with "1" and report a success, so the reply must be
    // refused as a whole.
    reply = "1" + inGb18030("啊");
    write("意见");
    send();
    ASSERT_TRUE(waitForRequest(kFeedbackPath));
    EXPECT_FALSE(driver().findByText("提交成功!"));
    EXPECT_TRUE(driver().findByText("哎呀，网络好像有问题"));
    // Without a mark, the reader can send the same words again without being told to slow down.
    EXPECT_FALSE(defaults().stringForKey("newTimeMark_Suggest"));
    advance(1.1);
    EXPECT_EQ(topClass(), "SuggestViewController");
}

TEST_F(SuggestViewControllerTest, AFeedbackOfBlanksOfAnyScriptIsRefusedAndOneWithWordsIsSent) {
    // Blankness is judged by Unicode white space and not just ASCII. Spaces around real words
    // don't make a text blank, and U+200B is not white space, so that text is sent although
    // nothing of it shows.
    const struct {
        const char* text;
        bool blank;
    } cases[] = {
        {"   ", true},
        {"\t\t", true},
        {"\n\r\n", true},
        {"\u3000\u3000", true},                   // ideographic spaces
        {"\u00a0", true},                         // a no-break space
        {" \t\u3000\n\u00a0\u2003\u202f", true},  // mixed, with an em and a narrow no-break space
        {"\u3000意见\u3000", false},
        {"\u200b", false},  // a zero-width space is not white space
    };
    size_t sent = 0;
    reply = "0";  // the screen stays for the next case
    for (const auto& c : cases) {
        advance(2.1);  // past the screen's own two-second guard
        write(c.text);
        send();
        // The two failures have different words: one is the screen's own refusal, with the request
        // total unchanged, and the other follows a reply of "0".
        if (c.blank) {
            EXPECT_TRUE(driver().findByText("评论失败!")) << c.text;
            EXPECT_EQ(requestsTo(kFeedbackPath).size(), sent) << c.text;
        } else {
            ASSERT_TRUE(waitForRequest(kFeedbackPath, ++sent)) << c.text;
            EXPECT_TRUE(driver().findByText("提交失败!")) << c.text;
        }
        advance(1.1);
    }
}

TEST_F(SuggestViewControllerTest, WithoutAStoredUseridTheGuestIdIsSent) {
    // The key is present but empty, and an empty userid has to be treated like a missing one.
    defaults().setString("userid", "");
    write("意见");
    send();
    ASSERT_TRUE(waitForRequest(kFeedbackPath));
    EXPECT_EQ(queryField(requestsTo(kFeedbackPath).front(), "user_id"), "8000000");
}

}  // namespace
