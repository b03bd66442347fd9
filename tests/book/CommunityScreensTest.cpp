// The community screens that no screen opens yet, opened through the registry on the cover page's
// stack: the rating stars, the keyword-tag editor, the more book lists screen and the author search;
// and what every community screen shares: its back button.
#include "book/AddTagsViewController.h"
#include "book/CustomGradeView.h"
#include "book/MoreBookListViewController.h"
#include "book/ThisAuthorViewController.h"
#include "codec/Escape.h"
#include "gfx/Surface.h"
#include "gfx/TextMeasurer.h"
#include "tests/book/CommunityTestEnv.h"
#include "tests/support/Gestures.h"
#include "ui/KeyboardPanel.h"

namespace folia::test {
namespace {

// Builds a more-book-lists reply: `count` lists with ids L0, L1 and so on, and the same number in
// BookListCount, so the stated total and the rows sent agree. The attribute spellings, SCBLItmeId
// included, are kept exactly as they stand, since the reply is matched by name.
std::string listsOf(int count) {
    std::string out = "<root><SCBL BookListCount=\"" + std::to_string(count) + "\">";
    for (int i = 0; i < count; ++i)
        out += "<SCBLItem SCBLItemName=\"单" + std::to_string(i) + "\" SCBLItmeId=\"L" + std::to_string(i) +
               "\" SCBLItemCount=\"3\" SCBLItemDescribe=\"说明\"/>";
    return out + "</SCBL></root>";
}

// Builds one page of search results. `count` is the number of books in this page and also fills
// TotalCount, so two pages of one search, booksOf(12, 2) and booksOf(3, 2), state different
// totals. Ids start at 100 in each reply, so the second page repeats 100 to 102; the search test
// still expects 12 + 3 = 15 rows, which means repeated ids must not be merged.
std::string booksOf(int count, int pages) {
    std::string out =
        "<root TotalCount=\"" + std::to_string(count) + "\" TotalPage=\"" + std::to_string(pages) + "\">";
    for (int i = 0; i < count; ++i)
        out += "<Book BookName=\"书" + std::to_string(i) + "\" AuthorName=\"某\" BookId=\"" +
               std::to_string(100 + i) + "\" Description=\"简介\" BookType=\"玄幻\"/>";
    return out + "</root>";
}

class CommunityScreensTest : public CommunityTest {
protected:
    // Opens the cover page first, because that is what puts `nav` and `page` in place, then pushes
    // the screen that the registry holds for the request's type. The new screen lies directly on
    // `page`, which is why tests can check that leaving it brings `page` back to the top. Replies
    // are not waited for here: callers do that with waitForRequests and arrive.
    template <class Request>
    void open(const Request& request) {
        openCover();
        ScreenRegistry::push(nav.get(), request);
        settle();
    }
    // Reads the rating from what the stars show rather than from a stored score. Subviews that are
    // not buttons are skipped, and the order is that of the subviews, so the first entry is the
    // first star. Any image other than the lit one reads as "dim".
    std::vector<std::string> starImages(const CustomGradeView& stars) {
        std::vector<std::string> out;
        for (auto& sub : stars.subviews())
            if (auto b = std::dynamic_pointer_cast<ui::Button>(sub)) {
                auto image = b->backgroundImageForState(ui::ControlState::Normal);
                out.push_back(image == gfx::Image::named("newStar2-1.png") ? "lit" : "dim");
            }
        return out;
    }
};

// Each suite is named after the screen it drives.
class CustomGradeViewTest : public CommunityScreensTest {};
class AddTagsViewControllerTest : public CommunityScreensTest {};
class MoreBookListViewControllerTest : public CommunityScreensTest {};
class ThisAuthorViewControllerTest : public CommunityScreensTest {};

TEST_F(CustomGradeViewTest, StarsLightUpToTheTappedOneAndSendEachNewScoreOnce) {
    openFromShelf();
    // Five stars share ten points, two points to a star, and a half-filled star counts as lit: 7 /
    // 2 = 3.5 lights four.
    auto stars = ui::make<CustomGradeView>(gfx::Rect(40, 200, 150, 20), "7", 10, 20, std::string("42"));
    page->view()->addSubview(stars);
    EXPECT_EQ(starImages(*stars), (std::vector<std::string>{"lit", "lit", "lit", "lit", "dim"}))
        << "7 lights four";
    // Index 2 is the third star, worth 3 * 2 = 6 points, so this tap lowers the score from 7 to 6
    // and the fourth star goes dim.
    ASSERT_TRUE(driver().tap(stars->subviews().at(2)));
    ASSERT_TRUE(waitForRequests("/reader/tag/bc_book_iwatch.php", 1));
    auto sent = requestsTo("/reader/tag/bc_book_iwatch.php").at(0);
    EXPECT_EQ(field(sent, "scores"), "6");
    EXPECT_EQ(field(sent, "bid"), "42");
    EXPECT_EQ(starImages(*stars), (std::vector<std::string>{"lit", "lit", "lit", "dim", "dim"}));
    // The third star already stands for the current score. arrive() gives a second request time to
    // reach the server, so that the count of one below means that none was sent.
    ASSERT_TRUE(driver().tap(stars->subviews().at(2)));
    arrive();
    EXPECT_EQ(requestsTo("/reader/tag/bc_book_iwatch.php").size(), 1u) << "the same score is not sent again";

    // The ends of the scale and the smallest odd score: 0 lights nothing, 10 lights all five, and
    // 1 rounds up to one star. These views are only read and never tapped, so they need no book
    // id.
    for (auto [score, lit] : {std::pair{"0", 0}, std::pair{"10", 5}, std::pair{"1", 1}}) {
        auto other = ui::make<CustomGradeView>(gfx::Rect(0, 0, 150, 20), score, 10, 20, std::nullopt);
        auto images = starImages(*other);
        EXPECT_EQ(std::count(images.begin(), images.end(), "lit"), lit) << score;
    }
}

TEST_F(AddTagsViewControllerTest, TheTagEditorAddsCandidatesAndTypedTagsAndSavesThemEscaped) {
    // Set before the screen opens, because the editor asks for its candidates as it opens.
    tagsReply = "<root><item title=\"热血\"/><item title=\"穿越\"/></root>";
    open(screen::TagEditor{"42", ""});
    auto editor = top<AddTagsViewController>();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(waitForRequests("/reader/tag/bc_book_alttag.php", 1));
    arrive();
    EXPECT_EQ(field(requestsTo("/reader/tag/bc_book_alttag.php").at(0), "user_id"), "8000000");
    EXPECT_TRUE(editor->btnbag()->isHidden()) << "nothing changed yet";
    EXPECT_EQ(editor->number_label()->text(), "最多20个标签");
    // Choosing a candidate counts as a change: the save button appears and the room left falls to
    // 20 - 1 = 19.
    ASSERT_TRUE(driver().tapText("热血"));
    EXPECT_FALSE(editor->btnbag()->isHidden());
    EXPECT_EQ(editor->number_label()->text(), "还剩19个标签");

    ASSERT_TRUE(driver().tap(editor->textField()));
    // The clock is manual, so the bar has not reached its place over the keyboard until time is
    // moved on.
    headless.clock().advance(0.5);
    EXPECT_LT(editor->bottomView()->frame().y(), 371 - 200) << "the input bar rides on the keyboard";
    // The space separates tags and the hyphen is an allowed character, so this is accepted without
    // an alert and joins the tag already chosen. The book-title marks typed further down are
    // refused, and that must leave the earlier tags as they were.
    driver().type("甲 a-b");
    headless.clock().advance(0.6);
    EXPECT_TRUE(driver().alerts().empty());
    driver().pressReturn();
    EXPECT_EQ(editor->headerview()->getText(), "热血 甲 a-b");
    driver().type("《书》");
    driver().pressReturn();
    ASSERT_EQ(driver().alerts().size(), 1u);
    EXPECT_EQ(driver().alerts()[0].message, "含有非法字符..");
    closeAlerts();
    EXPECT_EQ(editor->headerview()->getText(), "热血 甲 a-b");

    ASSERT_TRUE(driver().tap(editor->btnbag()));
    ASSERT_TRUE(waitForRequests("/reader/tag/bc_book_iwatch.php", 1));
    auto saved = requestsTo("/reader/tag/bc_book_iwatch.php").at(0);
    EXPECT_EQ(field(saved, "tag"), "热血 甲 a-b");
    // field() gives the value as it was before escaping, so the check above would not show how the
    // tags travelled. The raw query is searched as well: the spaces and Chinese characters must be
    // escaped, with hastag=true directly after them.
    EXPECT_NE(saved.query.find("tag=" + codec::escapeQueryValue("热血 甲 a-b") + "&hastag=true"),
              std::string::npos);
    arrive();
    ASSERT_EQ(driver().alerts().size(), 1u);
    EXPECT_EQ(driver().alerts()[0].message, "添加成功");
    // Confirming the success alert is what closes the editor, so the cover page is on top only
    // after this button.
    driver().pressAlertButton("确定");
    settle();
    EXPECT_EQ(nav->topViewController(), page);
}

// A tag of white space only, of any script, is refused as an empty one is: no chip, no change to save;
// white space around a tag is trimmed off it.
TEST_F(AddTagsViewControllerTest, ABlankTagIsRefusedAsAnEmptyOneIs) {
    open(screen::TagEditor{"42", ""});
    auto editor = top<AddTagsViewController>();
    ASSERT_TRUE(editor);
    arrive();
    ASSERT_TRUE(driver().tap(editor->textField()));
    headless.clock().advance(0.5);
    // An empty entry, the ideographic space once and twice, the no-break space, and an em space
    // followed by an ideographic one. Each round must end with the text field cleared, or the next
    // entry would be added to what was left there.
    for (const char* blank : {"", "\u3000", "\u3000\u3000", "\u00A0", "\u2003\u3000"}) {
        SCOPED_TRACE(blank);
        driver().type(blank);
        driver().pressReturn();
        // Time for a late alert to come up before the test states that there is none.
        headless.clock().advance(0.6);
        EXPECT_TRUE(driver().alerts().empty());
        EXPECT_EQ(editor->headerview()->getText(), "");
        EXPECT_EQ(editor->number_label()->text(), "最多20个标签");
        EXPECT_TRUE(editor->btnbag()->isHidden()) << "nothing to save";
        EXPECT_EQ(editor->textField()->text(), "");
    }
    // The remaining count of 19 also shows that none of the blank rounds above left a hidden tag
    // behind.
    driver().type("\u3000热血\u3000");
    driver().pressReturn();
    EXPECT_EQ(editor->headerview()->getText(), "热血");
    EXPECT_EQ(editor->number_label()->text(), "还剩19个标签");
}

TEST_F(AddTagsViewControllerTest, MoreThanTwentyTagsDisableTheSaveButtonWhichThenLooksDisabled) {
    open(screen::TagEditor{"42", ""});
    auto editor = top<AddTagsViewController>();
    ASSERT_TRUE(editor);
    arrive();
    ASSERT_TRUE(driver().tap(editor->textField()));
    std::string tags;
    // Makes "t1 t2 ... t21", with a space before every tag but the first. Typed as one entry it is
    // split at the spaces into 21 tags, one over the limit of 20.
    for (int i = 1; i <= 21; ++i) tags += (i > 1 ? " t" : "t") + std::to_string(i);
    driver().type(tags);
    driver().pressReturn();
    headless.clock().advance(0.6);
    // An alert left open would lie over the save button that is tapped below.
    closeAlerts();
    EXPECT_EQ(editor->number_label()->text(), "您已经超出1个标签");
    auto save = editor->btnbag();
    ASSERT_FALSE(save->isHidden());
    EXPECT_FALSE(save->isEnabled());
    // The screen is drawn once into a surface of its own, so that the title colour read next is
    // the one left by a real draw in the disabled state.
    gfx::Surface drawn(320, 480, 1);
    window->renderScreen(drawn.canvas());
    EXPECT_LT(save->titleLabel()->textColor().a, 0.5) << "\"保存\" is drawn faded";
    const size_t saves = requestsTo("/reader/tag/bc_book_iwatch.php").size();
    // The result of the tap is not checked, since the button is disabled. What matters is that the
    // number of save requests stays the same.
    driver().tap(save);
    arrive();
    EXPECT_EQ(requestsTo("/reader/tag/bc_book_iwatch.php").size(), saves);
}

TEST_F(MoreBookListViewControllerTest, MoreBookListsPageUntilAPageAddsNothingAndAnEmptyBookAlerts) {
    bookListsReply = listsOf(21);
    open(screen::MoreBookLists{"42"});
    auto lists = top<MoreBookListViewController>();
    ASSERT_TRUE(lists);
    ASSERT_TRUE(waitForRequests("/reader/bc_yelist.php", 1));
    arrive();
    EXPECT_EQ(lists->dataArr().size(), 21u);
    ASSERT_TRUE(lists->refreshHeaderView());
    EXPECT_TRUE(lists->refreshHeaderView()->superview()) << "more than 20: the footer stays";
    // Swapped in before the pull, so that the second page is the empty one. The 21 lists of the
    // first page must stay, and only the footer goes.
    bookListsReply = R"(<root><SCBL BookListCount="0"/></root>)";
    pullUpPastTheEnd(driver(), *lists->mytableview(), 0.1);
    ASSERT_TRUE(waitForRequests("/reader/bc_yelist.php", 2));
    arrive();
    EXPECT_EQ(field(requestsTo("/reader/bc_yelist.php").back(), "pageIndex"), "2");
    EXPECT_EQ(lists->dataArr().size(), 21u);
    EXPECT_FALSE(lists->refreshHeaderView()->superview()) << "a page that adds nothing ends the paging";

    // A new screen is pushed while the reply still holds no lists, so this time the first page is
    // the empty one. That gives an alert whose button leads back to the cover page, unlike an
    // empty later page, which just ends the paging. Requests are counted over the whole test,
    // hence the 3.
    nav->popToViewControllerAnimated(page, false);
    ScreenRegistry::push(nav.get(), screen::MoreBookLists{"42"});
    settle();
    ASSERT_TRUE(waitForRequests("/reader/bc_yelist.php", 3));
    arrive();
    ASSERT_EQ(driver().alerts().size(), 1u);
    EXPECT_EQ(driver().alerts()[0].message, "此书暂无书单");
    driver().pressAlertButton("确定");
    settle();
    EXPECT_EQ(nav->topViewController(), page);
}

// The back button of every community screen carries the label "back" that scripts tap it by.
TEST_F(CommunityScreensTest, EachScreenGoesBackToTheCoverPageByItsBackLabel) {
    // Three comments, numbered 100, 99 and 98, with a total of 3, so that the comment list has
    // rows to show.
    setPage("1", commentPage(100, 3, 3));
    bookListsReply = listsOf(2);
    openCover();
    // Each `open` expects the cover page on top, and each round of the loop ends by going back to
    // it. The cases therefore share one stack and do not need the cover page opened again.
    struct Case {
        const char* screen;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"comment list", [&] { ASSERT_TRUE(tapMoreComments()); }},
        {"comment editor", [&] { ASSERT_TRUE(driver().tap(page->writeSomeThingButton())); }},
        {"tag editor",
         [&] {
             ScreenRegistry::push(nav.get(), screen::TagEditor{"42", ""});
         }},
        {"more book lists", [&] { ScreenRegistry::push(nav.get(), screen::MoreBookLists{"42"}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        c.open();
        settle();
        arrive();
        // An alert raised while the screen loads would stand between the tap and the back button.
        closeAlerts();
        // A failed ASSERT inside an `open` lambda leaves only that lambda, not the test. This
        // check stops the case if no screen was pushed, before a back button is looked for on the
        // wrong page.
        ASSERT_NE(nav->topViewController().get(), page.get());
        auto back = driver().findByAccessibilityLabel("back");
        ASSERT_TRUE(back);
        ASSERT_TRUE(driver().tap(back));
        settle();
        EXPECT_EQ(nav->topViewController().get(), page.get());
    }
}

// A reply that does not parse is a failed call, shown as the screen shows its failures: the network's
// error, or the call's own failure text where the screen has one for an answer it cannot use.
TEST_F(CommunityScreensTest, EveryFailureOfACallShowsThatScreensFailureText) {
    const std::string network = "哎呀，网络好像有问题";
    // Working replies for the steps that come before the failing call: the tag save needs a
    // candidate to tap, and the book list needs a list on the cover page to open it from.
    tagsReply = "<root><item title=\"热血\"/></root>";
    bookListsReply = listsOf(2);
    listInfoReply =
        "<root SCBLItemName=\"单0\" SCBLItemCount=\"1\"><SCBLItemChild BookName=\"山海\"/></root>";
    openCover();
    auto openTags = [&] { ScreenRegistry::push(nav.get(), screen::TagEditor{"42", ""}); };
    struct Screen {
        const char* name;
        // In the form that breakAt takes. A query field narrows the failure to one kind of call:
        // with "?act=info" only the details of a book list fail, while the plain request to the
        // same path, which fills the cover page's tab, is still answered.
        const char* endpoint;
        std::function<void()> open;  // reaches the screen; the last step is the call that fails
        std::string refused;         // what an answer that is no usable reply shows
    };
    const Screen screens[] = {
        {"comment list", "bc_bbs.php?bbs=see", [&] { ASSERT_TRUE(tapMoreComments()); }, network},
        {"comment post", "bc_bbs.php?bbs=pinglun",
         [&] {
             ASSERT_TRUE(driver().tap(page->writeSomeThingButton()));
             settle();
             auto editor = top<WriteViewController>();
             ASSERT_TRUE(editor);
             driver().tap(editor->textView());
             driver().type("一句");
             ASSERT_TRUE(driver().tap(editor->rightBack()));
         },
         "评论失败!"},
        {"candidate tags", "bc_book_alttag.php", openTags, network},
        {"tag save", "bc_book_iwatch.php",
         [&] {
             // The candidates come from another endpoint and so still arrive. One of them has to
             // be tapped, because the save button is hidden until something has changed.
             openTags();
             settle();
             arrive();
             ASSERT_TRUE(driver().tapText("热血"));
             ASSERT_TRUE(driver().tap(top<AddTagsViewController>()->btnbag()));
         },
         "添加失败"},
        {"more book lists", "bc_yelist.php",
         [&] { ScreenRegistry::push(nav.get(), screen::MoreBookLists{"42"}); }, network},
        {"book list", "bc_yelist.php?act=info",
         [&] {
             tapTab(444);
             ASSERT_TRUE(spinUntil([&] { return driver().findByText("来自 : 单0") != nullptr; }));
             ASSERT_TRUE(driver().tapText("来自 : 单0"));
         },
         network},
    };
    for (const Screen& screen : screens)
        for (Breakage b : kBreakages) {
            SCOPED_TRACE(std::string(screen.name) + ", " + nameOf(b));
            // Taken before the screen opens, since its request may go out during open().
            const size_t asked = server.requestCount();
            // Set before open() as well, so that the first matching call already meets the
            // failure.
            breakAt(screen.endpoint, b);
            screen.open();
            ASSERT_TRUE(spinUntil([&] { return server.requestCount() > asked; }));
            letFail(b);
            // Panels and alerts are gathered in one list and compared with a list of one. A
            // failure shown twice, or both as a panel and as an alert, therefore fails the test
            // just as a silent one does.
            std::vector<std::string> shown;
            if (!panelText().empty()) shown.push_back(panelText());
            for (const auto& alert : driver().alerts()) shown.push_back(alert.message);
            // A time-out shows the network's error on every screen. The other breakages do bring
            // an answer, so they show the screen's own text: a comment post gives "评论失败!" for an
            // empty body but the network's error after 15 seconds of silence.
            EXPECT_EQ(shown, (std::vector<std::string>{b == Breakage::NoAnswer ? network : screen.refused}));

            // The server is put right before the screen is left, so that requests made on the way
            // back are answered. The next case then starts from the cover page with no alert open.
            breakage = Breakage::None;
            closeAlerts();
            nav->popToViewControllerAnimated(page, false);
            settle();
            headless.clock().advance(2);
        }
}

// A book list's size of three or four digits stays on its badge and clear of the "本" beside it: on the
// home page, the cover page's book-lists tab, the book list's header and the more book lists.
TEST_F(CommunityScreensTest, ABookListsCountOfFourDigitsFitsItsBadge) {
    // The label showing text, the badge image it sits on and the "本" beside it, in one superview.
    struct Badge {
        std::shared_ptr<ui::Label> count, unit;
        std::shared_ptr<ui::ImageView> art;
    };
    // Starts from the first label on screen that shows the text, then looks for its art and unit
    // among that label's siblings. A page lower in the stack may hold the same text, hence the
    // on-screen check. If no label is found the badge comes back empty, which callers also use to
    // see whether a page has loaded yet.
    auto badgeOf = [&](const std::string& text, const std::string& art) {
        Badge badge;
        for (auto& view : driver().findAllByText(text))
            if (auto label = std::dynamic_pointer_cast<ui::Label>(view);
                label && driver().isOnScreen(*label)) {
                badge.count = label;
                break;
            }
        if (!badge.count) return badge;
        for (auto& sibling : badge.count->superview()->subviews()) {
            auto image = std::dynamic_pointer_cast<ui::ImageView>(sibling);
            // rfind with position 0 is a test for a prefix: "bookListBq_" matches every image
            // whose name begins so, whatever follows.
            if (image && image->image() && image->image()->name().rfind(art, 0) == 0) badge.art = image;
            auto label = std::dynamic_pointer_cast<ui::Label>(sibling);
            if (label && label->text() == "本") badge.unit = label;
        }
        return badge;
    };
    auto expectFits = [&](const Badge& badge) {
        ASSERT_TRUE(badge.count);
        ASSERT_TRUE(badge.art);
        const ui::Label& count = *badge.count;
        // Measured with the font the label really draws with, which may differ from the one it was
        // given. Text wider than its frame would be cut or shrunk.
        const double width = gfx::TextMeasurer::shared()
                                 .sizeOfText(std::string_view(count.text()), count.fontForDrawing())
                                 .width;
        EXPECT_LE(width, count.frame().width()) << count.text() << " is drawn whole";
        EXPECT_GE(count.frame().minX(), badge.art->frame().minX());
        EXPECT_LE(count.frame().maxX(), badge.art->frame().maxX()) << "on the badge";
        // Not every badge has a separate unit: the more book lists screen writes "本" into the
        // count label itself, as in "1234本".
        if (badge.unit) {
            EXPECT_LE(count.frame().maxX(), badge.unit->frame().minX()) << "left of 本";
            // "本" is a full-width character, about as wide as the point size of its font, so its
            // right edge is reckoned from that and not from the label's frame, which may be wider
            // than the character.
            EXPECT_LE(badge.unit->frame().minX() + badge.unit->font().pointSize(), badge.art->frame().maxX());
        }
    };
    for (const std::string count : {"123", "1234"}) {
        SCOPED_TRACE(count);
        homeReply =
            "<root><Books type=\"1\" typeName=\"书单\"><Bookitem bid=\"L1\" title=\"好书单\" number=\"" +
            count + "\" description=\"说明\"/></Books></root>";
        showHome();
        ASSERT_TRUE(spinUntil([&] { return driver().findByText("好书单") != nullptr; }));
        {
            SCOPED_TRACE("home page");
            expectFits(badgeOf(count, "bookListBg"));
        }

        bookListsReply =
            "<root><SCBL BookListCount=\"1\"><SCBLItem SCBLItemName=\"单0\" SCBLItmeId=\"L0\" "
            "SCBLItemCount=\"" +
            count + "\" SCBLItemDescribe=\"说明\" SCBLItemBookdes=\"妙\"/></SCBL></root>";
        listInfoReply = "<root SCBLItemName=\"单0\" SCBLItemCount=\"" + count +
                        "\"><SCBLItemChild BookName=\"山海\"/></root>";
        openCover();
        tapTab(444);
        ASSERT_TRUE(spinUntil([&] { return driver().findByText("来自 : 单0") != nullptr; }));
        {
            SCOPED_TRACE("cover page");
            expectFits(badgeOf(count, "bookListBg"));
        }
        ASSERT_TRUE(driver().tapText("来自 : 单0"));
        settle();
        // The cover page beneath has a badge with the same number and the same image prefix, so
        // the badge alone would not show that the book list has opened. Its title is waited for
        // too.
        ASSERT_TRUE(
            spinUntil([&] { return driver().findByText("书单信息") && badgeOf(count, "bookListBg").count; }));
        {
            SCOPED_TRACE("book list");
            expectFits(badgeOf(count, "bookListBg"));
        }
        nav->popToViewControllerAnimated(page, false);
        settle();
        ScreenRegistry::push(nav.get(), screen::MoreBookLists{"42"});
        settle();
        // The text with "本" joined on is found on this screen and not on the cover page's badge,
        // so finding it means that the lists have loaded.
        ASSERT_TRUE(spinUntil([&] { return badgeOf(count + "本", "bookListBq_").count != nullptr; }));
        {
            SCOPED_TRACE("more book lists");
            expectFits(badgeOf(count + "本", "bookListBq_"));
        }
        nav->popToViewControllerAnimated(page, false);
        settle();
    }
}

TEST_F(ThisAuthorViewControllerTest, TheAuthorSearchPagesBookResultsAndSwitchesToAuthors) {
    // Keys are the request's action and page number. Both pages state a TotalPage of 2, so the
    // footer has to stay after the first and go after the second.
    setSearch("name/1", booksOf(12, 2));
    setSearch("name/2", booksOf(3, 2));
    // The keyword holds spaces and an ampersand. Sent unescaped, the "&" would end the field
    // early, and the server would not read the whole keyword back.
    open(screen::AuthorSearch{"山 & 海", 0, 2});
    auto search = top<ThisAuthorViewController>();
    ASSERT_TRUE(search);
    ASSERT_TRUE(waitForRequests("/reader/bc_search.php", 1));
    arrive();
    auto first = requestsTo("/reader/bc_search.php").at(0);
    EXPECT_EQ(field(first, "action"), "name");
    EXPECT_EQ(field(first, "keyword"), "山 & 海");
    EXPECT_EQ(search->dataArr().size(), 12u);
    ASSERT_TRUE(search->refreshHeaderView());
    EXPECT_TRUE(search->refreshHeaderView()->superview()) << "page 1 of 2";
    EXPECT_TRUE(driver().findByText("书0"));
    pullUpPastTheEnd(driver(), *search->myTabView(), 0.1);
    ASSERT_TRUE(waitForRequests("/reader/bc_search.php", 2));
    arrive();
    EXPECT_EQ(search->dataArr().size(), 15u);
    EXPECT_FALSE(search->refreshHeaderView()->superview()) << "the last page";

    // Set before the switch, because tapping the author button starts a new search at once, from
    // page 1. No results gives an alert, and confirming it leaves the search for the cover page.
    setSearch("author/1", "<root TotalCount=\"0\" TotalPage=\"0\"/>");
    ASSERT_TRUE(driver().tapText("按作者"));
    ASSERT_TRUE(waitForRequests("/reader/bc_search.php", 3));
    arrive();
    EXPECT_EQ(field(requestsTo("/reader/bc_search.php").back(), "action"), "author");
    EXPECT_EQ(search->buttonIndex(), 1);
    ASSERT_EQ(driver().alerts().size(), 1u);
    EXPECT_EQ(driver().alerts()[0].message, "抱歉！作者作品未找到..");
    driver().pressAlertButton("确定");
    settle();
    EXPECT_EQ(nav->topViewController(), page);
}

}  // namespace
}  // namespace folia::test
