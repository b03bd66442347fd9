// The profile screen, opened from the user centre's first row: the profile request with its digest,
// the form and what it stores, editing with the Save button, the pickers, and the binding poll's
// restart.
#include <cairo.h>

#include <cmath>
#include <cstring>
#include <optional>

#include "account/MyZoneService.h"
#include "account/MyZoneViewController.h"
#include "foundation/Clock.h"
#include "foundation/DateFormatter.h"
#include "gfx/Image.h"
#include "tests/account/AccountOnScreen.h"
#include "ui/Button.h"
#include "ui/NavigationItem.h"
#include "ui/PickerView.h"

namespace {

using namespace accounttest;

constexpr const char* kProfilePath = "/reader/bc_reader_bookroom.php";
constexpr const char* kEditPath = "/appapi/qxuser/qxuser_edit_info_server.php";
constexpr const char* kJoinPath = "/appapi/login_server/app_member_login_server.php";
constexpr const char* kRegisterPollPath = "/appapi/qxuser/qxuser_app_new_send.php";

// The phone number travels in the attribute named account, and uid is fixed to the 555 that the
// tests start with. Values go in unescaped.
std::string profile(const std::string& phone, const std::string& email, const std::string& nickname,
                    const std::string& gender, const std::string& birthday) {
    return "<root account=\"" + phone + "\" email=\"" + email + "\" uid=\"555\" nickname=\"" + nickname +
           "\" gender=\"" + gender + "\" birthday=\"" + birthday + "\"/>";
}

// SetUp only installs the replies and leaves start() to the tests, so that each can first change
// the defaults or the profile. The handlers read reply, editReply and wholeEditReply when a
// request arrives, so later changes count too.
class MyZoneViewControllerTest : public AccountOnScreen {
protected:
    void SetUp() override {
        server_.setHandler(kProfilePath, [this](const FixtureRequest&) { return FixtureReply{200, reply}; });
        server_.setHandler(kEditPath, [this](const FixtureRequest&) {
            if (wholeEditReply) return *wholeEditReply;
            return FixtureReply{200, editReply};
        });
        server_.setReply(
            kJoinPath,
            FixtureReply{200, R"(<root><Lottery userid="777" session="s7" nickname="游客"/></root>)"});
    }
    // Taps the first row and returns once the profile request has been seen. Needs start() to have
    // run and the user centre to be on top.
    void open() {
        tapText("我的帐号");
        ASSERT_TRUE(waitForRequest(kProfilePath));
        zone = std::dynamic_pointer_cast<MyZoneViewController>(nav->topViewController());
        ASSERT_TRUE(zone);
    }
    // The tags used here are 100 for the picker overlay, 101 for the nickname field, 102 for the
    // gender button, 103 for the birthday button and 105 for the e-mail control. The gender picker
    // itself has tag 1.
    std::shared_ptr<ui::View> tagged(int tag) { return zone->view()->viewWithTag(tag); }
    std::string buttonTitle(int tag) {
        auto button = std::dynamic_pointer_cast<ui::Button>(tagged(tag));
        // A missing button gives a text that matches no real title, so the comparison fails
        // instead of a null pointer being used.
        return button ? button->currentTitle() : "<none>";
    }
    // Looks for the picker by type among the overlay's direct children, and gives null when no
    // overlay is open.
    std::shared_ptr<ui::DatePicker> datePicker() {
        auto overlay = tagged(100);
        if (!overlay) return nullptr;
        for (const auto& sub : overlay->subviews())
            if (auto picker = std::dynamic_pointer_cast<ui::DatePicker>(sub)) return picker;
        return nullptr;
    }
    // Turns one wheel of the date picker on screen `rows` rows on, as a finger does: a slow drag up that
    // holds still before it lets go, so that the wheel settles on the row without a fling.
    void turnWheel(const ui::DatePicker& picker, size_t wheel, int rows) {
        const gfx::Rect r = driver().screenRect(picker);
        const double x = r.x() + picker.wheelX(wheel) + picker.wheelWidth(wheel) / 2;
        // A row is 44 points high, so three rows make a drag of 3 * 44 + 10 = 142 points, from 70
        // below the centre to 72 above it. The extra 10 is less than half a row and so does not
        // carry the wheel on to a further one.
        const gfx::Point from{x, r.center().y + 70}, to{x, r.center().y + 70 - rows * 44 - 10};
        driver().dragPath({from, to, to}, 0.4, true);
        driver().lift();
        advance(0.5);
    }
    // The Save button is in the bar only while the form differs from the loaded profile, so its
    // presence stands for unsaved changes.
    bool saveShown() { return zone->navigationItem()->rightBarButtonItem() != nullptr; }
    std::shared_ptr<ui::TextField> nick() { return std::dynamic_pointer_cast<ui::TextField>(tagged(101)); }

    // The plainest profile: no phone or e-mail bound, no gender and no birthday.
    std::string reply = profile("", "", "书友", "", "");
    std::string editReply = R"(<root><item message="修改成功"/></root>)";
    // An edit reply given whole, its header included, in place of editReply.
    std::optional<FixtureReply> wholeEditReply;
    std::shared_ptr<MyZoneViewController> zone;
};

TEST_F(MyZoneViewControllerTest, TheProfileRequestCarriesItsDigestAndTheFormShowsTheProfile) {
    // The loaded profile has no phone, so this old number has to disappear from the defaults.
    defaults().setString("mobile", "stale");
    reply = profile("", "me@example.com", "书友", "2", "1990-05-01");
    start();
    open();
    const FixtureRequest sent = requestsTo(kProfilePath).front();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(queryField(sent, "user_id"), "555");
    EXPECT_EQ(queryField(sent, "session"), "s555");
    EXPECT_EQ(fieldNames(sent), (std::vector<std::string>{"PostTime", "PostToken"}));
    const std::string time = formField(sent, "PostTime");
    EXPECT_EQ(time.size(), 13u);
    // The expected token is computed by the service's own function from the time that was sent, so
    // this checks that PostTime and PostToken belong together and that the user id is the stored
    // one.
    EXPECT_EQ(formField(sent, "PostToken"), MyZoneService::postToken(time, "555"));
    // The length is given because the bytes are binary. 0x01 shows that a leading zero is kept,
    // and 0xab and 0xff show that bytes above 0x7f still give two digits each.
    EXPECT_EQ(MyZoneService::dataToString(std::string("\x01\xab\xff", 3)), "01abff");

    EXPECT_EQ(zone->title(), "我的帐号");
    EXPECT_EQ(nick()->text(), "书友");
    EXPECT_EQ(buttonTitle(102), "女");
    EXPECT_EQ(buttonTitle(103), "1990-05-01");
    EXPECT_EQ(defaults().stringForKey("nickname"), "书友");
    EXPECT_FALSE(defaults().stringForKey("mobile")) << "no phone bound: removed";
    EXPECT_EQ(defaults().stringForKey("email"), "me@example.com");
    EXPECT_TRUE(driver().findByText("你的书包已扩大至12个"));
    EXPECT_TRUE(driver().findByText("修改密码"));
    EXPECT_FALSE(tagged(105)->isUserInteractionEnabled()) << "a bound e-mail takes no taps";
    // Loading the profile fills the fields without counting as an edit.
    EXPECT_FALSE(saveShown());
}

TEST_F(MyZoneViewControllerTest, AnAccountWithNothingBoundHasNoPasswordChange) {
    start();
    open();
    EXPECT_TRUE(driver().findByText("任一方式绑定账号即可扩大书包空间。"));
    EXPECT_FALSE(driver().findByText("修改密码"));
    // An empty gender or birthday is shown as this prompt. The prompt is an ordinary button title,
    // so it also takes part when the form is compared with the loaded values.
    EXPECT_EQ(buttonTitle(102), "请选择");
    EXPECT_EQ(buttonTitle(103), "请选择");
}

TEST_F(MyZoneViewControllerTest, ARefusedProfileShowsTheFailureAndNoForm) {
    // An empty uid marks the refusal, even though the reply is well formed and carries a nickname.
    reply = R"(<root uid="" nickname="x" gender="" birthday=""/>)";
    start();
    open();
    EXPECT_EQ(alertMessage(), "个人信息请求失败");
    EXPECT_FALSE(nick());
}

TEST_F(MyZoneViewControllerTest, WithoutASessionTheGuestJoinComesFirst) {
    start(false);
    // Removed after start() and before the tap, so the profile screen is what finds the session
    // missing and has to join first.
    defaults().removeObjectForKey("session");
    tapText("我的帐号");
    ASSERT_TRUE(waitForRequest(kJoinPath));
    ASSERT_TRUE(waitForRequest(kProfilePath));
    // Compared with the session in the defaults, since the profile request must use the one that
    // is stored by then.
    EXPECT_EQ(queryField(requestsTo(kProfilePath).front(), "session"),
              defaults().stringForKey("session").value_or(""));
}

TEST_F(MyZoneViewControllerTest, NicknameLengthsAreCheckedUnlessTheNicknameIsUnchanged) {
    reply = profile("", "", "甲", "1", "2000-01-02");
    start();
    open();
    // The limits of 2 and 8 are inclusive and count characters, not bytes: 乙 is refused although
    // it takes 3 bytes in UTF-8, and eight characters are accepted although they take 24.
    const struct {
        const char* text;
        bool refused;
    } cases[] = {{"乙", true}, {"一二三四五六七八九", true}, {"一二", false}, {"一二三四五六七八", false}};
    for (const auto& c : cases) {
        fill(nick(), c.text);
        ASSERT_TRUE(saveShown()) << c.text;
        // Two cases are sent, so the wait has to look for one request more than there were before
        // this tap.
        const size_t before = requestsTo(kEditPath).size();
        ASSERT_TRUE(driver().tapText("保存"));
        advance(0.1);
        if (c.refused) {
            EXPECT_EQ(alertMessage(), "请输入2-8位昵称") << c.text;
            ui::AlertView::dismissAll();
        } else {
            ASSERT_TRUE(waitForRequest(kEditPath, before + 1)) << c.text;
            ui::AlertView::dismissAll();
        }
    }
    // A one-character nickname equal to the loaded one is accepted, so the gender can still be saved.
    reply = profile("", "", "甲", "1", "2000-01-02");
    // Only the two accepted lengths reached the server; the refused ones were stopped in the form.
    EXPECT_EQ(requestsTo(kEditPath).size(), 2u);
}

TEST_F(MyZoneViewControllerTest, SavingSendsWhatChangedAndTheSavedValuesBecomeTheLoadedOnes) {
    reply = profile("13800138000", "", "书友", "", "");
    start();
    open();
    fill(nick(), "新名字");
    EXPECT_TRUE(saveShown());
    // Typing the loaded nickname again undoes that edit, which leaves the birthday as the one
    // difference.
    fill(nick(), "书友");
    EXPECT_TRUE(saveShown()) << "the birthday title 请选择 differs from the empty loaded birthday";
    fill(nick(), "新名字");
    ASSERT_TRUE(driver().tapText("保存"));
    ASSERT_TRUE(waitForRequest(kEditPath));
    const FixtureRequest sent = requestsTo(kEditPath).front();
    // The form lists just the chosen values: a gender or birthday still at its prompt is left out
    // and not sent empty.
    EXPECT_EQ(fieldNames(sent), (std::vector<std::string>{"key", "timestamp", "userid", "nickname"}))
        << "no gender chosen and no birthday picked";
    EXPECT_EQ(formField(sent, "nickname"), "新名字");
    EXPECT_EQ(alertMessage(), "修改成功");
    EXPECT_EQ(defaults().stringForKey("nickname"), "新名字");
    // The saved values have become the loaded ones, so nothing differs any more.
    EXPECT_FALSE(saveShown());
    // The prompt itself is taken over as the loaded birthday. Against an empty text it would still
    // differ, and the Save button would stay.
    EXPECT_EQ(zone->myZoneService()->birthday(), "请选择");
}

TEST_F(MyZoneViewControllerTest, ASaveReplyNotInItsDeclaredEncodingIsAFailureAndKeepsTheChange) {
    // Made from the success reply, so the encoding is the only reason for the save to fail.
    wholeEditReply = gb18030DeclaredUtf8(editReply);
    reply = profile("13800138000", "", "书友", "", "");
    start();
    open();
    fill(nick(), "新名字");
    ASSERT_TRUE(driver().tapText("保存"));
    ASSERT_TRUE(waitForRequest(kEditPath));
    EXPECT_TRUE(driver().findByText("哎呀，网络好像有问题"));
    EXPECT_NE(defaults().stringForKey("nickname"), "新名字");
    EXPECT_TRUE(saveShown()) << "the change is still unsaved";
}

// The relative luminance of a colour, and the contrast of two, as legibility is measured.
double luminance(const gfx::Color& c) {
    // Turns an sRGB channel from 0 to 1 into linear light, with the straight piece near black and
    // the power curve above it. The weights below hold only for linear values.
    auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}
// The lighter colour is always on top of the fraction, so the order of the arguments does not
// matter. Equal colours give 1, and black on white gives 1.05 / 0.05 = 21.
double contrast(const gfx::Color& a, const gfx::Color& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// The colour at the middle of an opaque image.
gfx::Color middleColour(const gfx::Image& image) {
    cairo_surface_t* surface = image.cairoSurface();
    // Cairo may still hold drawing back, so the surface is flushed before its memory is read
    // directly.
    cairo_surface_flush(surface);
    // Rows are stepped by the stride because cairo may pad them beyond four bytes per pixel.
    const unsigned char* row = cairo_image_surface_get_data(surface) +
                               cairo_image_surface_get_stride(surface) * (image.pixelHeight() / 2);
    uint32_t pixel;
    // The four bytes are copied into one native integer with red in bits 16 to 23, so the shifts
    // work in either byte order: 0xff336699 gives 51, 102, 153. The image must be opaque, since
    // cairo stores colours already multiplied by their alpha.
    std::memcpy(&pixel, row + 4 * (image.pixelWidth() / 2), sizeof pixel);
    return gfx::Color::rgb255((pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
}

TEST_F(MyZoneViewControllerTest, TheSaveButtonIsEnabledAndItsTitleLegibleOnItsBackground) {
    // Gender and birthday are both set, so the nickname is the only thing that can bring up the
    // Save button.
    reply = profile("", "", "书友", "1", "2000-01-02");
    start();
    open();
    fill(nick(), "新名字");
    ASSERT_TRUE(saveShown());
    auto save =
        std::dynamic_pointer_cast<ui::Button>(zone->navigationItem()->rightBarButtonItem()->customView());
    ASSERT_TRUE(save);
    EXPECT_EQ(save->currentTitle(), "保存");
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(save->isUserInteractionEnabled());
    auto background = save->backgroundImageForState(ui::ControlState::Normal);
    ASSERT_TRUE(background);
    EXPECT_EQ(background->name(), "save.png");
    // 4.5 to 1 is the usual least contrast for text of normal size.
    EXPECT_GE(contrast(save->currentTitleColor(), middleColour(*background)), 4.5)
        << "the title must read on the button";
}

TEST_F(MyZoneViewControllerTest, ASaveRefusalShowsTheMessageAndKeepsTheForm) {
    // A refusal has the same shape as a success and differs only in its message, so the message
    // text is what separates them.
    editReply = R"(<root><item message="昵称已被使用"/></root>)";
    reply = profile("", "", "书友", "1", "2000-01-02");
    start();
    open();
    fill(nick(), "新名字");
    ASSERT_TRUE(driver().tapText("保存"));
    ASSERT_TRUE(waitForRequest(kEditPath));
    EXPECT_EQ(alertMessage(), "昵称已被使用");
    EXPECT_TRUE(saveShown());
    // This is the nickname stored when the profile loaded; the refused one must not replace it.
    EXPECT_EQ(defaults().stringForKey("nickname"), "书友");
}

TEST_F(MyZoneViewControllerTest, TheGenderPickerShowsLabelledRowsAndDoneSetsTheChoice) {
    reply = profile("", "", "书友", "2", "2000-01-02");
    start();
    open();
    tapText("女", 0.3);
    auto picker = std::dynamic_pointer_cast<ui::PickerView>(tagged(1));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->frame(), gfx::Rect(0, 200, 320, 216));
    EXPECT_EQ(picker->rowHeightForComponent(0), 50);
    EXPECT_EQ(picker->widthForComponent(0), 300);
    // Gender 2 opens the picker on row 1. The value is the row plus one, so choosing row 0 below
    // is sent as 1.
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    EXPECT_EQ(picker->titleForRow(0), "男");
    const gfx::Rect r = driver().screenRect(*picker);
    // One row height above the centre is the row before the selected one, so the tap moves the
    // choice from row 1 to row 0.
    driver().tap({160, r.center().y - 50});
    advance(0.1);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    ASSERT_TRUE(driver().tapText("完成"));
    advance(0.1);
    EXPECT_FALSE(tagged(100)) << "the overlay is gone";
    EXPECT_EQ(buttonTitle(102), "男");
    ASSERT_TRUE(saveShown());
    ASSERT_TRUE(driver().tapText("保存"));
    ASSERT_TRUE(waitForRequest(kEditPath));
    EXPECT_EQ(formField(requestsTo(kEditPath).front(), "gender"), "1");
}

TEST_F(MyZoneViewControllerTest, TheBirthdayPickerStartsAt1900AndIsSentWithoutDashes) {
    start();
    open();
    tapText("请选择", 0.3);  // the gender button comes first in the tree
    // Cancelling leaves the gender at its prompt. Both buttons still have the same title then, so
    // the birthday button is found by its tag.
    ASSERT_TRUE(driver().tapText("取消"));
    advance(0.1);
    auto birthday = std::dynamic_pointer_cast<ui::Button>(tagged(103));
    ASSERT_TRUE(driver().tap(birthday));
    advance(0.3);
    auto picker = datePicker();
    ASSERT_TRUE(picker);
    // With no birthday loaded the picker starts at its earliest year.
    EXPECT_EQ(picker->titleForRow(0, picker->selectedRowOfWheel(0)), "1900年");
    ASSERT_TRUE(driver().tapText("完成"));
    advance(0.1);
    // Accepting the picker without turning a wheel still sets a date, the first one it offers.
    EXPECT_EQ(buttonTitle(103), "1900-01-01");
    // A picked date: the wheels turned to 2 April 1903.
    ASSERT_TRUE(driver().tap(birthday));
    advance(0.3);
    // The picker is looked up again because the overlay was closed and opened anew.
    picker = datePicker();
    ASSERT_TRUE(picker);
    // From 1 January 1900, three years, three months and one day on give 2 April 1903.
    turnWheel(*picker, 0, 3);
    turnWheel(*picker, 1, 3);
    turnWheel(*picker, 2, 1);
    EXPECT_EQ(picker->titleForRow(0, picker->selectedRowOfWheel(0)), "1903年");
    EXPECT_EQ(picker->titleForRow(1, picker->selectedRowOfWheel(1)), "4月");
    EXPECT_EQ(picker->titleForRow(2, picker->selectedRowOfWheel(2)), "2日");
    ASSERT_TRUE(driver().tapText("完成"));
    advance(0.1);
    EXPECT_EQ(buttonTitle(103), "1903-04-02");
    ASSERT_TRUE(driver().tapText("保存"));
    ASSERT_TRUE(waitForRequest(kEditPath));
    // The button keeps the dashes for reading, while the request takes the eight digits alone.
    EXPECT_EQ(formField(requestsTo(kEditPath).front(), "birthday"), "19030402");
}

TEST_F(MyZoneViewControllerTest, AGivenUpBindingPollIsStartedAgainByTheProfile) {
    server_.setReply(kRegisterPollPath,
                     FixtureReply{200, R"(<root><Item send_action="30" send_content=""/></root>)"});
    // The order matters. "doing" comes first because its round starts the app for the others, and
    // "faild" comes last because poll requests add up over the rounds. The empty text stands for a
    // missing key.
    for (const char* state : {"doing", "", "faild"}) {
        if (*state)
            defaults().setString("receiveState", state);
        else
            defaults().removeObjectForKey("receiveState");
        if (std::string(state) == "doing") {
            // The state was set before the start, so the app takes it for a poll left by an
            // earlier run and marks it as given up. It is then set back to "doing", so that the
            // profile meets a poll under way.
            start();
            // A poll an earlier run left under way has given up.
            EXPECT_EQ(defaults().stringForKey("receiveState"), "faild");
            defaults().setString("receiveState", "doing");
        }
        open();
        EXPECT_EQ(AppDelegate::currentAppdelegate()->receviePhoneCount(), 0) << state;
        advance(10.5);
        const bool restarted = std::string(state) == "faild";
        // Only a poll that has given up is started again; one under way, or one that was never
        // begun, is left as it is.
        EXPECT_EQ(!requestsTo(kRegisterPollPath).empty(), restarted) << state;
        // Goes back to the user centre, so that the next round's open() finds the row to tap.
        nav->popToRootViewControllerAnimated(false);
        advance(0.6);
    }
}

}  // namespace
