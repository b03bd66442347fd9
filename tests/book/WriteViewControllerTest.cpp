// The comment editor as the reader reaches it from the cover page and the comment list: the order of
// its refusals, the 300-character cut, posting and the two ways out after a post.
#include <cmath>

#include "codec/Escape.h"
#include "gfx/Surface.h"
#include "service/PVService.h"
#include "tests/book/CommunityTestEnv.h"

namespace folia::test {
namespace {

// Starts from the cover page. The editor sends to the same address as the list, so its requests
// are told apart by "pinglun".
class WriteViewControllerTest : public CommunityTest {
protected:
    std::shared_ptr<WriteViewController> openEditor() {
        openCover();
        EXPECT_TRUE(driver().tap(page->writeSomeThingButton()));
        EXPECT_TRUE(waitForTop<WriteViewController>());
        return top<WriteViewController>();
    }
    // Goes through the keyboard, as a reader would: the tap takes the focus and clears the
    // placeholder, and the typed text passes the editor's own checks. Tests that need a text
    // exactly as given set it on the view directly.
    void write(WriteViewController& editor, const std::string& text) {
        driver().tap(editor.textView());
        driver().type(text);
    }
    void post(WriteViewController& editor) {
        driver().tap(editor.rightBack());
        headless.clock().advance(0.1);
    }
    size_t posts() const { return requestsTo("/reader/bc_bbs.php", "pinglun").size(); }
    std::string alertMessage() {
        auto alerts = driver().alerts();
        // With no alert open this yields an empty string, so a missing alert fails the comparison
        // instead of reading from an empty list.
        return alerts.empty() ? "" : alerts.back().message;
    }
    void waitPanelGone() { headless.clock().advance(1.6); }
};

// The contrast of two colours as the web's accessibility guidelines measure it: 1 (none) to 21.
double contrast(gfx::Color a, gfx::Color b) {
    // Each channel, from 0 to 1, is made linear first, then weighted by how bright the eye finds
    // it. White has luminance 1 and black 0, giving 1.05 / 0.05 = 21, while equal colours give 1.
    auto luminance = [](gfx::Color c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
    };
    const double la = luminance(a), lb = luminance(b);
    // The larger value goes on top, so the order of the arguments doesn't matter, and the 0.05
    // keeps black from causing a division by zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(WriteViewControllerTest, ThePostButtonsTitleStandsOutFromItsArt) {
    auto editor = openEditor();
    ASSERT_TRUE(editor);
    auto post = editor->rightBack();
    ASSERT_EQ(post->currentBackgroundImage(), gfx::Image::named("topButtonBg.png"));
    EXPECT_EQ(post->currentTitle(), "发 表");
    gfx::Surface drawn(320, 480, 2);
    // The whole window is drawn and sampled, so the test measures the colour that reaches the
    // screen and not the one in the image file.
    window->renderScreen(drawn.canvas());
    // Inside the art's border, beside the title.
    const gfx::Rect r = driver().screenRect(*post);
    const gfx::Color art = drawn.colorAtPoint(r.x() + 5, r.center().y);
    // 4.5 is the ratio the same guidelines ask for between normal text and its background.
    EXPECT_GE(contrast(art, post->titleLabel()->textColor()), 4.5);
}

TEST_F(WriteViewControllerTest, RefusalsComeInTheirOrderAndSendNothing) {
    auto editor = openEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->textView()->text(), "输入文字...");
    EXPECT_TRUE(editor->wordCountlabel()->isHidden());

    // The placeholder: the first tap alerts, one a second later is ignored, one two seconds later alerts.
    post(*editor);
    EXPECT_EQ(alertMessage(), "请输入评论内容..");
    driver().pressAlertButtonAtIndex(0);
    // post() itself adds 0.1 seconds, so the second tap comes about 1 second after the first and
    // the third about 2.1. The third is within 2 seconds of the ignored tap yet still alerts, so
    // an ignored tap doesn't extend the wait.
    headless.clock().advance(0.9);
    post(*editor);
    EXPECT_TRUE(driver().alerts().empty()) << "within 2 seconds of the last tap";
    headless.clock().advance(1);
    post(*editor);
    EXPECT_EQ(alertMessage(), "请输入评论内容..");
    closeAlerts();

    write(*editor, " \n");
    EXPECT_FALSE(editor->wordCountlabel()->isHidden());
    // Set directly, because a typed return closes the keyboard and would put no line break into
    // the text.
    editor->textView()->setText("  \n  ");
    headless.clock().advance(3);
    post(*editor);
    // White space is refused with the passing panel, unlike the placeholder and the forbidden
    // characters, which raise an alert.
    EXPECT_EQ(panelText(), "评论失败!") << "only white space";
    EXPECT_TRUE(driver().alerts().empty());
    waitPanelGone();

    for (const char* text : {"好书《山海》", "第#1", "a&b"}) {
        editor->textView()->setText(text);
        // Clears the two-second guard between taps, or the next refusal would be swallowed.
        headless.clock().advance(3);
        post(*editor);
        EXPECT_EQ(alertMessage(), "含有非法字符..") << text;
        EXPECT_EQ(editor->textView()->text(), text) << "the text stays as typed";
        closeAlerts();
    }
    EXPECT_EQ(posts(), 0u);
}

TEST_F(WriteViewControllerTest, ReturnClosesTheKeyboardAndTheTextIsCutAt300Units) {
    auto editor = openEditor();
    ASSERT_TRUE(editor);
    write(*editor, "好");
    driver().pressReturn();
    headless.clock().advance(0.5);
    EXPECT_EQ(editor->textView()->text(), "好") << "no line break";
    EXPECT_FALSE(editor->textView()->isFirstResponder());

    driver().tap(editor->textView());
    // Puts the caret after the one character already there, so the typed text is added to it.
    editor->textView()->setSelectedRange({1, 0});
    std::string long310;
    // 309 characters after the existing one make 310, ten over the limit.
    for (int i = 0; i < 309; ++i) long310 += "字";
    driver().type(long310);
    EXPECT_EQ(gfx::unicode::utf16(editor->textView()->text()).size(), 300u);
    EXPECT_EQ(editor->wordCountlabel()->text(), "还剩0字");

    // A character outside the basic plane at units 299 and 300 is left out whole.
    std::string text;
    // With 299 units taken, the emoji's two would end at 301. Cutting flatly at 300 would leave
    // half a surrogate pair, so the result stays at 299.
    for (int i = 0; i < 299; ++i) text += "a";
    EXPECT_EQ(WriteViewController::cutToLimit(text + "😀b"), text);
    EXPECT_EQ(WriteViewController::cutToLimit(text + "b😀"), text + "b");
    EXPECT_EQ(WriteViewController::cutToLimit("短"), "短");
}

// Covers the whole round: post, hand-off to the list, return to the editor, and the pause before a
// second post.
TEST_F(WriteViewControllerTest, APostFromTheCoverPageOpensTheListAndTheNextPostWaitsSixSeconds) {
    setPage("1", commentPage(100, 3, 3));
    auto editor = openEditor();
    ASSERT_TRUE(editor);
    // The marks chosen have a meaning in a query string but are not among the characters the
    // editor refuses.
    write(*editor, "好看 a=b?c%d");
    // Holding the reply keeps the post under way long enough to see that the controls are inert.
    posting.close();
    post(*editor);
    ASSERT_TRUE(waitForRequests("/reader/bc_bbs.php", 1, "pinglun"));
    auto sent = requestsTo("/reader/bc_bbs.php", "pinglun").at(0);
    EXPECT_EQ(field(sent, "bid"), "42");
    EXPECT_EQ(field(sent, "content"), "好看 a=b?c%d") << "one escaped value";
    // The raw query is checked as well: the value is escaped and followed directly by the user id,
    // so its own "=" and "?" can't split it.
    EXPECT_NE(sent.query.find("content=" + codec::escapeQueryValue("好看 a=b?c%d") + "&userid=8000000"),
              std::string::npos)
        << sent.query;
    EXPECT_FALSE(editor->rightBack()->isUserInteractionEnabled()) << "inert while posting";
    EXPECT_FALSE(editor->textView()->isUserInteractionEnabled());
    posting.open();
    arrive(0.1);
    EXPECT_EQ(panelText(), "评论成功!");
    EXPECT_TRUE(editor->rightBack()->isUserInteractionEnabled());
    // A successful post stores its time as text, and the six-second pause is measured from it.
    EXPECT_NEAR(fnd::floatValue(fnd::Defaults::standard().stringForKey("newTimeMark_Recomment").value_or("")),
                fnd::now(), 1.5);
    EXPECT_EQ(nav->topViewController(), editor) << "the list comes a second later";
    ASSERT_TRUE(waitForTop<MoreCommentViewController>());
    auto list = top<MoreCommentViewController>();

    // Its write button returns to this editor, which shows the placeholder again.
    ASSERT_TRUE(waitForRequests("/reader/bc_bbs.php", 1, "see"));
    arrive();
    ASSERT_TRUE(driver().tap(list->navigationItem()->rightBarButtonItem()->customView()));
    settle();
    EXPECT_EQ(nav->topViewController(), editor);
    EXPECT_EQ(editor->textView()->text(), "输入文字...");

    // 5 seconds after the post: refused; 6 seconds after: sent.
    editor->textView()->setText("再说一句");
    const double posted =
        fnd::floatValue(fnd::Defaults::standard().stringForKey("newTimeMark_Recomment").value_or(""));
    // Moves to exactly 5 seconds after the stored time, whatever the steps above have used up. The
    // next post then falls just past 6, counting the 0.1 that post() adds.
    headless.clock().advance(posted + 5 - fnd::now());
    post(*editor);
    EXPECT_EQ(panelText(), "别上火!慢点说!");
    EXPECT_EQ(posts(), 1u);
    headless.clock().advance(1);
    post(*editor);
    EXPECT_TRUE(waitForRequests("/reader/bc_bbs.php", 2, "pinglun"));
}

// Opened from the list, the editor goes back to that same list and doesn't push another: `list`
// was taken before the post and is where the new row appears.
TEST_F(WriteViewControllerTest, APostFromTheListPutsTheCommentOnTopAndReturns) {
    setPage("1", commentPage(100, 3, 3));
    openCover();
    ASSERT_TRUE(tapMoreComments());
    ASSERT_TRUE(waitForTop<MoreCommentViewController>());
    auto list = top<MoreCommentViewController>();
    ASSERT_TRUE(waitForRequests("/reader/bc_bbs.php", 1, "see"));
    arrive();
    ASSERT_TRUE(driver().tap(list->navigationItem()->rightBarButtonItem()->customView()));
    ASSERT_TRUE(waitForTop<WriteViewController>());
    auto editor = top<WriteViewController>();
    // With an empty nickname the new row is signed with the guest name.
    fnd::Defaults::standard().setString("nickname", "");
    write(*editor, "刚写的");
    post(*editor);
    ASSERT_TRUE(waitForRequests("/reader/bc_bbs.php", 1, "pinglun"));
    arrive(0.1);
    EXPECT_EQ(panelText(), "评论成功!");
    ASSERT_TRUE(waitForTop<MoreCommentViewController>());
    // The three fetched rows plus the one just written, placed at the front.
    EXPECT_EQ(list->dataArr().size(), 4u);
    EXPECT_EQ(list->dataArr().front()->bbsContent, "刚写的");
    EXPECT_EQ(list->dataArr().front()->bbsIdUserName, "游客");
    EXPECT_TRUE(list->isfromWrite());
    EXPECT_TRUE(driver().findByText("刚写的"));
    EXPECT_TRUE(driver().findByText("书友 : 游客"));
}

TEST_F(WriteViewControllerTest, ARefusalOrAFailureLetsTheReaderTryAgain) {
    auto editor = openEditor();
    ASSERT_TRUE(editor);
    postReply = "<root code=\"0\" message=\"too long\"/>";
    write(*editor, "一句");
    post(*editor);
    ASSERT_TRUE(waitForRequests("/reader/bc_bbs.php", 1, "pinglun"));
    arrive(0.1);
    EXPECT_EQ(panelText(), "评论失败!");
    EXPECT_TRUE(editor->rightBack()->isUserInteractionEnabled());
    // A refused post leaves no time mark, so the reader can try again without the six-second
    // pause.
    EXPECT_FALSE(fnd::Defaults::standard().stringForKey("newTimeMark_Recomment"));

    failing = true;
    headless.clock().advance(2);
    post(*editor);
    ASSERT_TRUE(waitForRequests("/reader/bc_bbs.php", 2, "pinglun"));
    ASSERT_TRUE(spinUntil([&] { return panelText() == "哎呀，网络好像有问题"; }));
    EXPECT_TRUE(editor->rightBack()->isUserInteractionEnabled());

    // A time mark in the future (the clock was set back) does not block the retry.
    failing = false;
    postReply = "<root code=\"1\"/>";
    // An hour ahead, the time since the last post comes out as -3600, which a plain "less than 6"
    // would take for too soon and go on refusing for an hour.
    fnd::Defaults::standard().setString("newTimeMark_Recomment", fnd::format("%.0f", fnd::now() + 3600));
    headless.clock().advance(2);
    post(*editor);
    EXPECT_TRUE(waitForRequests("/reader/bc_bbs.php", 3, "pinglun"));
    // Leaving before the list opens: the delayed hand-off does nothing.
    arrive(0.1);
    // The post has succeeded, but the list opens a second later. Leaving within that second must
    // cancel it, and the two seconds below run past the moment it was due.
    nav->popToViewControllerAnimated(page, false);
    headless.clock().advance(2);
    EXPECT_EQ(nav->topViewController(), page);
}

}  // namespace
}  // namespace folia::test
