// The comment wall as the reader reaches it from the home page's "热" button: the first fill, one
// comment revealed every two seconds near the top, the next batch when five or fewer are left, the
// timer stopped by scrolling and by leaving, the retry after a failure, and the taps on titles and books.
#include <cmath>

#include "book/JSTwitterCoreTextView.h"
#include "gfx/TextMeasurer.h"
#include "tests/book/CommunityTestEnv.h"

namespace folia::test {
namespace {

// `count` wall comments numbered from `first`, a minute apart from `time`.
std::string wallOf(int first, int count, double time = kNoon - 3600, const std::string& content = "") {
    // Times rise by 60 from one comment to the next, so the last of `count` comments carries
    // `time` + 60 * (count - 1); a test that wants the follow-up request computes that value. The
    // id is "00" glued to the number, so comment 1 has "001" and comment 100 has "00100".
    // `content` goes into the attribute unescaped and must hold no quote, ampersand or angle
    // bracket. Left empty, it gives each comment its own numbered text.
    std::string out = "<root>";
    for (int i = 0; i < count; ++i) {
        const int n = first + i;
        out += "<Comment BookId=\"00" + std::to_string(n) + "\" BookName=\"书" + std::to_string(n) +
               "\" UserName=\"人" + std::to_string(n) + "\" UserId=\"9\" Content=\"" +
               (content.empty() ? "评论" + std::to_string(n) : content) + "\" Time=\"" +
               fnd::format("%.0f", time + 60.0 * i) + "\"/>";
    }
    return out + "</root>";
}

// The helpers drive the real screens through taps and a clock the tests move by hand, then read
// the requests the wall sent and the rows it holds.
class HotRecommentViewControllerTest : public CommunityTest {
protected:
    // "热" on the home page opens the wall.
    std::shared_ptr<HotRecommentViewController> openWall() {
        // The checks here are EXPECTs because a fatal ASSERT can't be used in a function that
        // returns a value. Callers therefore test the returned pointer themselves before using it.
        showHome();
        EXPECT_TRUE(
            driver().tap(home->navigationItem()->rightBarButtonItem()->customView()->subviews().at(0)));
        EXPECT_TRUE(waitForTop<HotRecommentViewController>());
        auto wall = top<HotRecommentViewController>();
        // The request has to be out before the clock moves, so that the short advance delivers its
        // reply and the wall is returned already filled.
        EXPECT_TRUE(waitForRequests(kWall, 1));
        arrive(0.1);
        return wall;
    }
    // One entry per wall request, in the order sent, so the size doubles as the number of fetches
    // and back() is the latest one.
    std::vector<std::string> starts() const {
        std::vector<std::string> out;
        for (auto& r : requestsTo(kWall)) out.push_back(field(r, "starttime"));
        return out;
    }
    // The comment text of the wall's top rows, top first.
    std::vector<std::string> shown(const HotRecommentViewController& wall, size_t n = 3) const {
        // Stops at the end of a short wall instead of reading past it, and a comment without
        // content counts as an empty string, so a comparison fails cleanly.
        std::vector<std::string> out;
        for (size_t i = 0; i < n && i < wall.cellDataArr().size(); ++i)
            out.push_back(wall.cellDataArr()[i]->content.value_or(""));
        return out;
    }
    // Moves the clock tick by tick, letting replies in between arrive.
    void ticks(int n) {
        // One large advance of 2 * n seconds would give a reply no chance to land between two
        // ticks. Stepping by one timer period lets a batch requested at one tick be in place
        // before the next.
        for (int i = 0; i < n; ++i) {
            headless.clock().advance(2.0);
            arrive(0);
        }
    }
    // A point on screen inside the link of the wall's row whose text holds it.
    std::optional<gfx::Point> pointOnLink(const std::string& url, size_t location) {
        // Works in two passes: it gathers the comment views now on screen, then probes each with a
        // grid of points until the wanted link answers. Views under another screen are skipped, so
        // the wall must be back on top before this is called.
        std::vector<std::shared_ptr<ui::View>> texts;
        // Held in a std::function, captured by reference, because a lambda can't name itself and
        // this one has to recurse through the subviews.
        std::function<void(const std::shared_ptr<ui::View>&)> walk = [&](const std::shared_ptr<ui::View>& v) {
            if (std::dynamic_pointer_cast<JSTwitterCoreTextView>(v) && driver().isOnScreen(*v))
                texts.push_back(v);
            for (auto& s : v->subviews()) walk(s);
        };
        walk(window);
        for (auto& v : texts) {
            auto text = std::static_pointer_cast<JSTwitterCoreTextView>(v);
            // The grid is finer across (2 points) than down (4 points), since a link may be just
            // two characters wide but is a whole line high.
            for (double y = 1; y < text->bounds().height(); y += 4)
                for (double x = 1; x < text->bounds().width(); x += 2)
                    if (auto link = text->linkAtPoint({x, y});
                        link && link->url == url && link->range.location == location) {
                        // The hit was found in the view's own coordinates, while the driver taps
                        // in screen coordinates. Subtracting the bounds' origin and adding the
                        // screen position converts one to the other.
                        const gfx::Rect r = driver().screenRect(*text);
                        return gfx::Point{r.x() + x - text->bounds().x(), r.y() + y - text->bounds().y()};
                    }
        }
        return std::nullopt;
    }

    // The comment text on screen (the wall's top row's).
    std::shared_ptr<JSTwitterCoreTextView> commentText() {
        // The walk goes on after a match, but `found` is set just once, so the result is the first
        // visible comment view in depth-first order.
        std::shared_ptr<JSTwitterCoreTextView> found;
        std::function<void(const std::shared_ptr<ui::View>&)> walk = [&](const std::shared_ptr<ui::View>& v) {
            if (auto text = std::dynamic_pointer_cast<JSTwitterCoreTextView>(v);
                text && driver().isOnScreen(*v) && !found)
                found = text;
            for (auto& s : v->subviews()) walk(s);
        };
        walk(window);
        return found;
    }

    static constexpr const char* kWall = "/reader/comment/bc_reader_comment_wall.php";
};

// Seven comments fit into the first reveal of up to 20, so nothing is held back for the timer.
TEST_F(HotRecommentViewControllerTest, ASmallFirstBatchShowsEverythingNewestLastAndStandsStill) {
    setWall("0", wallOf(1, 7));
    auto wall = openWall();
    ASSERT_TRUE(wall);
    auto first = requestsTo(kWall).at(0);
    EXPECT_EQ(field(first, "pagesize"), "100");
    EXPECT_EQ(field(first, "user_id"), "8000000");
    EXPECT_EQ(wall->title(), "大家都在说...");
    ASSERT_EQ(wall->cellDataArr().size(), 7u);
    EXPECT_EQ(shown(*wall), (std::vector<std::string>{"评论7", "评论6", "评论5"}));
    EXPECT_TRUE(driver().findByText("人7 : "));
    EXPECT_TRUE(driver().findByText("《书7》"));
    // The timer does start after the first fill; it is the first tick, finding nothing left to
    // reveal, that stops it.
    EXPECT_TRUE(wall->myTabView()->isScrolling());
    ticks(1);
    EXPECT_FALSE(wall->myTabView()->isScrolling()) << "everything fetched is shown";
    // Ten more seconds pass without a second request: running out of comments in a small batch
    // doesn't count as needing the next one.
    ticks(5);
    EXPECT_EQ(starts(), (std::vector<std::string>{"0"}));
}

// The numbers run like this: 20 of 100 comments show at once, and each tick adds one. After 75
// ticks 95 are shown and 5 are left, so the 76th tick asks for more instead of revealing, and the
// reply brings up comment 96.
TEST_F(HotRecommentViewControllerTest, RevealsOneEveryTickAndFetchesFromTheLastTimeWhenFiveAreLeft) {
    setWall("0", wallOf(1, 100));
    // Comment 100 is at index 99, hence 99 minutes after the first. The format matches the one in
    // wallOf, because the next request repeats the time as text and the second reply is registered
    // under exactly that string.
    const std::string lastTime = fnd::format("%.0f", kNoon - 3600 + 60.0 * 99);
    setWall(lastTime, wallOf(101, 3, kNoon + 600));
    auto wall = openWall();
    ASSERT_TRUE(wall);
    ASSERT_EQ(wall->cellDataArr().size(), 20u);
    EXPECT_EQ(shown(*wall), (std::vector<std::string>{"评论20", "评论19", "评论18"}));
    // Rows are the reverse of the reply: the oldest comment is at the bottom and each reveal is
    // inserted at the top.
    EXPECT_EQ(wall->cellDataArr().back()->content, "评论1");
    ticks(1);
    EXPECT_EQ(shown(*wall, 2), (std::vector<std::string>{"评论21", "评论20"}));
    // The row just revealed is also the selected one.
    EXPECT_EQ(wall->myTabView()->indexPathForSelectedRow(), (ui::IndexPath{0, 0}));
    // Together with the tick above this makes 75, the last one that still reveals: 20 + 75 = 95.
    ticks(74);
    EXPECT_EQ(shown(*wall, 1), (std::vector<std::string>{"评论95"}));
    EXPECT_EQ(starts().size(), 1u);
    ticks(1);
    ASSERT_TRUE(waitForRequests(kWall, 2));
    EXPECT_EQ(starts().back(), lastTime) << "from the last fetched comment's time";
    // No time passes here, so the new row can't come from another tick; it is the arriving reply
    // that reveals it.
    arrive(0);
    EXPECT_EQ(shown(*wall, 1), (std::vector<std::string>{"评论96"})) << "the reply reveals one";
    // The fetched comments are appended to the 100 already held. dataArray counts everything
    // fetched, cellDataArr what has been revealed so far.
    EXPECT_EQ(wall->dataArray().size(), 103u);
}

// The limit is a content offset of 100 points. The timer is started at the end of a drag wherever
// the rows are, and the offset is looked at on the tick, so a far scroll costs one tick before the
// timer stops itself.
TEST_F(HotRecommentViewControllerTest, ScrollingAwayStopsTheTimerUntilADragEnds) {
    setWall("0", wallOf(1, 100));
    auto wall = openWall();
    ASSERT_TRUE(wall);
    auto& table = *wall->myTabView();
    ASSERT_TRUE(table.isScrolling());

    // The reader drags the rows 150 points up: the pan stops the running timer while it lasts. The
    // finger rests before it lifts, so the drag ends without deceleration.
    const gfx::Rect r = driver().screenRect(table);
    const double x = r.center().x, y = r.y() + 300;
    // The last argument keeps the finger down until lift() is called, which lets the test look at
    // the wall in the middle of the drag.
    driver().dragPath({{x, y}, {x, y - 20}, {x, y - 160}, {x, y - 160}}, 0.3, true);
    EXPECT_FALSE(table.isScrolling()) << "the pan stopped it";
    // Longer than the two-second period, so a timer still running would have revealed a row by
    // now.
    headless.clock().advance(2.5);
    EXPECT_EQ(wall->cellDataArr().size(), 20u) << "nothing revealed while the finger is down";
    driver().lift();
    ASSERT_FALSE(table.isDecelerating());
    EXPECT_GT(table.contentOffset().y, 100);
    EXPECT_TRUE(table.isScrolling()) << "the drag's end starts it again";

    // Its next tick finds the rows scrolled away: it stops and reveals nothing, and stays stopped.
    ticks(1);
    EXPECT_FALSE(table.isScrolling());
    EXPECT_EQ(wall->cellDataArr().size(), 20u) << "no reveal 150 points down";
    // The stop is lasting: six more seconds neither restart the timer nor reveal or fetch
    // anything. It takes another drag to start it.
    ticks(3);
    EXPECT_FALSE(table.isScrolling());
    EXPECT_EQ(wall->cellDataArr().size(), 20u);
    EXPECT_EQ(starts().size(), 1u);

    // A drag back near the top: once it ends the timer runs, and its next tick reveals one row.
    driver().dragPath({{x, y - 160}, {x, y - 140}, {x, y - 60}, {x, y - 60}}, 0.3, true);
    driver().lift();
    ASSERT_FALSE(table.isDecelerating());
    EXPECT_LE(table.contentOffset().y, 100);
    EXPECT_TRUE(table.isScrolling());
    // The drag's end starts the timer but reveals nothing by itself; the row comes a full period
    // later.
    EXPECT_EQ(wall->cellDataArr().size(), 20u);
    ticks(1);
    EXPECT_EQ(wall->cellDataArr().size(), 21u);
    EXPECT_TRUE(table.isScrolling());
}

TEST_F(HotRecommentViewControllerTest, TitlesSearchThePartnerSiteAndBooksOpenTheirCoverByTextId) {
    std::vector<std::string> searched, opened;
    // Both screens are replaced by blank ones that note what they were asked for, so the test sees
    // the exact key or id passed on. Each tap pushes such a screen, which has to be popped before
    // the next tap.
    ScreenRegistry::install<screen::PartnerSearch>([&](const screen::PartnerSearch& r) {
        searched.push_back(r.searchKey);
        return ui::make<ui::ViewController>();
    });
    ScreenRegistry::install<screen::CoverPage>([&](const screen::CoverPage& r) {
        opened.push_back(r.bookId);
        return ui::make<ui::ViewController>();
    });
    // Positions in this text: the first title starts at 1 and covers 4 characters, the empty pair
    // of brackets starts at 6, and the address starts at 9, after the space at 8.
    setWall("0", wallOf(1, 1, kNoon, "看《山海》和《》 http://a.cn"));
    auto wall = openWall();
    ASSERT_TRUE(wall);
    auto title = pointOnLink("", 1);
    ASSERT_TRUE(title);
    driver().tap(*title);
    settle();
    auto empty = std::optional<gfx::Point>{};
    // The search screen covers the wall after the tap. Without going back first, the next lookup
    // would find no comment view on screen.
    nav->popToViewControllerAnimated(wall, false);
    settle();
    empty = pointOnLink("", 6);
    ASSERT_TRUE(empty);
    driver().tap(*empty);
    settle();
    nav->popToViewControllerAnimated(wall, false);
    settle();
    auto address = pointOnLink("http://a.cn", 9);
    ASSERT_TRUE(address);
    driver().tap(*address);
    settle();
    nav->popToViewControllerAnimated(wall, false);
    settle();
    ASSERT_TRUE(driver().tapText("《书1》"));
    settle();
    // The brackets belong to the link but not to the key. An empty title still opens the search,
    // with an empty key, and an address is searched as it is written.
    EXPECT_EQ(searched, (std::vector<std::string>{"山海", "", "http://a.cn"}));
    // The leading zeros survive, so the id is handled as text and never turned into a number.
    EXPECT_EQ(opened, (std::vector<std::string>{"001"})) << "the id as the reply wrote it";
}

// A comment ending in a book's title whose last character ends a line: the closing bracket goes down to
// the next line with that character, as Chinese text is broken, never alone at its start.
TEST_F(HotRecommentViewControllerTest, AClosingBracketAtTheEdgeGoesDownWithTheTitlesLastCharacter) {
    // How many ideographs a line of the wall's comment text holds, read from the wall as it shows.
    setWall("0", wallOf(1, 1, kNoon, "一"));
    ASSERT_TRUE(openWall());
    auto text = commentText();
    ASSERT_TRUE(text);
    const gfx::EdgeInsets insets = text->edgeInsets();
    gfx::TextMeasurer& measurer = gfx::TextMeasurer::shared();
    // One ideograph's width serves as the unit for the whole test, since the filler and the title
    // consist of full-width characters.
    const double em = measurer.widthOfText(u"一", text->font());
    // The small addition guards the floor: a quotient that should be 17 but comes out as
    // 16.9999999 would otherwise count one character too few.
    const int perLine = int(std::floor((text->bounds().width() - insets.left - insets.right) / em + 1e-6));
    // Seven characters come after the filler on the first line, so a narrower wall would leave no
    // filler, or a negative amount.
    ASSERT_GT(perLine, 8);

    // Filler so that "推荐《官道沉浮" ends the first line exactly and "》" is left over.
    std::string content;
    // With 20 characters to a line this adds 13, the next 7 fill the line, and the closing bracket
    // is the 21st. The title's opening bracket then stands at 13 + 2 = 15, the position checked
    // below.
    for (int i = 0; i < perLine - 7; ++i) content += "一";
    content += "推荐《官道沉浮》";
    setWall("0", wallOf(1, 1, kNoon, content));
    ASSERT_TRUE(openWall());
    text = commentText();
    ASSERT_TRUE(text);
    ASSERT_EQ(text->text(), content);
    const double lineHeight = measurer.lineHeight(text->font());
    // One and a half line heights below the top inset is the middle of the second line, clear of
    // both its edges.
    const double secondLine = text->bounds().y() + insets.top + 1.5 * lineHeight;
    const double left = text->bounds().x() + insets.left;
    // The three probes hit the middle of the first, second and third character of that line. If
    // the bracket had gone down alone, the first probe would still find the link, but the second
    // would find nothing.
    const ui::TextLink* first = text->linkAtPoint({left + 0.5 * em, secondLine});
    const ui::TextLink* second = text->linkAtPoint({left + 1.5 * em, secondLine});
    ASSERT_TRUE(first) << "the title ends the comment on its second line";
    EXPECT_EQ(first->range.location, size_t(perLine - 7 + 2));
    EXPECT_TRUE(second && *second == *first) << "the line holds 浮》, not 》 alone";
    EXPECT_FALSE(text->linkAtPoint({left + 2.5 * em, secondLine})) << "and nothing after it";
}

// The clock is checked on both sides of the minute: nothing at 59 seconds, a request by 60.5.
TEST_F(HotRecommentViewControllerTest, AFailedFirstFetchAlertsOnceAndRetriesEveryMinuteOnlyOnScreen) {
    failing = true;
    // The reply is held back while the wall opens and let through afterwards, so the failure lands
    // while the test is watching for the panel.
    walling.close();
    auto wall = openWall();
    ASSERT_TRUE(wall);
    walling.open();
    ASSERT_TRUE(spinUntil([&] { return panelText() == "哎呀，网络好像有问题"; }));
    headless.clock().advance(59);
    EXPECT_EQ(starts().size(), 1u);
    headless.clock().advance(1.5);
    ASSERT_TRUE(waitForRequests(kWall, 2));
    arrive(0);
    // Until a comment has been received there is no time to continue from, so a retry repeats the
    // very first request.
    EXPECT_EQ(starts().back(), "0") << "nothing fetched yet";
    EXPECT_NE(panelText(), "哎呀，网络好像有问题") << "no alert after the first";

    // Off screen nothing is asked; back on screen the retry waits its minute again.
    auto cover = ui::make<ui::ViewController>();
    nav->pushViewControllerAnimated(cover, false);
    // Twice the retry interval, so a timer still running under the cover would have sent at least
    // one request.
    headless.clock().advance(120);
    EXPECT_EQ(starts().size(), 2u);
    failing = false;
    setWall("0", wallOf(1, 3));
    nav->popViewControllerAnimated(false);
    settle();
    headless.clock().advance(60);
    ASSERT_TRUE(waitForRequests(kWall, 3));
    arrive(0);
    EXPECT_EQ(wall->cellDataArr().size(), 3u);

    // Once the wall has gone, nothing it scheduled acts.
    ASSERT_TRUE(driver().tap(wall->navigationItem()->leftBarButtonItem()->customView()));
    settle();
    std::weak_ptr<HotRecommentViewController> gone = wall;
    // The test's own pointer has to go first, or it alone would keep the wall alive and the expiry
    // check below could not pass.
    wall.reset();
    // Long enough for three more retries, had any timer outlived the wall.
    headless.clock().advance(200);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(starts().size(), 3u);
    EXPECT_EQ(nav->topViewController(), home);
}

// Each kind of failure is tried twice, once answered by a tap on the hint and once by a pull, and
// every round ends with a filled wall.
TEST_F(HotRecommentViewControllerTest, AWallLeftEmptyByAFailureAsksAgainWhenTappedOrPulled) {
    const std::string hint = "加载失败，轻点或下拉即可重试";
    // Looks the hint up afresh on each call and accepts it only when visible, so it serves both to
    // wait for the hint and to check that it has gone.
    auto hintShown = [&] {
        auto view = driver().findByText(hint);
        return view && driver().isOnScreen(*view);
    };
    std::shared_ptr<HotRecommentViewController> wall;
    for (bool pull : {false, true})
        for (Breakage b : kBreakages) {
            SCOPED_TRACE(std::string(nameOf(b)) + (pull ? ", pulled" : ", tapped"));
            breakage = b;
            setWall("0", wallOf(1, 7));
            // openWall waits for one wall request in total, which later rounds have long since
            // made. They leave by the back button and open a new wall from the home page instead.
            if (!wall) {
                wall = openWall();
            } else {
                ASSERT_TRUE(driver().tap(driver().findByAccessibilityLabel("back")));
                settle();
                ASSERT_TRUE(driver().tap(
                    home->navigationItem()->rightBarButtonItem()->customView()->subviews().at(0)));
                ASSERT_TRUE(waitForTop<HotRecommentViewController>());
                wall = top<HotRecommentViewController>();
            }
            ASSERT_TRUE(wall);
            // Requests add up over the rounds, so each round counts from where it stands.
            const size_t asked = starts().size();
            letFail(b);
            ASSERT_TRUE(spinUntil(hintShown)) << "the wall says how to ask again";
            EXPECT_TRUE(wall->cellDataArr().empty());
            EXPECT_EQ(wall->title(), "大家都在说...");

            breakage = Breakage::None;
            // Far short of the minute, so the request awaited below can come only from the tap or
            // the pull.
            headless.clock().advance(2);
            if (pull) {
                pullDownAndRelease(*wall->myTabView(), 80);
            } else {
                ASSERT_TRUE(driver().tapText(hint));
            }
            ASSERT_TRUE(waitForRequests(kWall, asked + 1)) << "at once, long before the minute's retry";
            arrive(0.5);
            EXPECT_EQ(starts().back(), "0");
            EXPECT_EQ(wall->cellDataArr().size(), 7u);
            EXPECT_TRUE(driver().findByText("人7 : "));
            EXPECT_FALSE(hintShown());
            // Past the minute counted from the failure. A retry left scheduled would show up here
            // as one request too many.
            headless.clock().advance(70);
            EXPECT_EQ(starts().size(), asked + 1) << "the waiting retry was dropped";
        }
}

// A well-formed reply without comments is not a failure: the wall stays empty, the timer stops at
// its first tick and no further request follows in the ticks after it.
TEST_F(HotRecommentViewControllerTest, AnEmptyOrBrokenFirstReplyLeavesTheWallEmpty) {
    setWall("0", "<root/>");
    auto wall = openWall();
    ASSERT_TRUE(wall);
    EXPECT_TRUE(wall->cellDataArr().empty());
    ticks(1);
    EXPECT_FALSE(wall->myTabView()->isScrolling());
    ticks(3);
    EXPECT_EQ(starts().size(), 1u);

    HotRecommentService service;
    // Elements of another name are skipped, while a comment lacking most of its attributes still
    // counts, hence two.
    service.parseXML("<r><Comment BookId=\"1\"/><Other/><Comment Content=\"x\"/></r>");
    ASSERT_EQ(service.hotRecommentArr.size(), 2u);
    // Parsing clears the previous result before it reads, so a broken reply leaves an empty array
    // and not the two comments from before.
    service.parseXML("broken");
    EXPECT_TRUE(service.hotRecommentArr.empty()) << "nothing to append twice";
    EXPECT_FALSE(service.replyParsed);
}

TEST(JSTwitterCoreTextView, TitleLinksIncludeTheBracketsAndNeverCrossALine) {
    struct Case {
        const char* text;
        // Location and length, counted in UTF-16 units with both brackets included.
        std::vector<ui::Range> ranges;
    };
    // The less obvious cases: a second opening bracket inside a title doesn't restart it, so the
    // range runs from 0 over all 5 units. A line break drops the open title, and the search goes
    // on to the next pair, at 4. The emoji takes two units, so the title after it starts at 2.
    const Case cases[] = {
        {"看《山海》吧", {{1, 4}}},
        {"《》", {{0, 2}}},
        {"《a》《b》", {{0, 3}, {3, 3}}},
        {"《a《b》", {{0, 5}}},
        {"《a\n》《c》", {{4, 3}}},
        {"😀《x》", {{2, 3}}},
        {"》《", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        std::vector<ui::Range> got;
        for (auto& link : JSTwitterCoreTextView::titleLinks(gfx::unicode::utf16(c.text))) {
            EXPECT_EQ(link.url, "");
            got.push_back(link.range);
        }
        EXPECT_EQ(got, c.ranges) << c.text;
    }
    auto view = ui::make<JSTwitterCoreTextView>(gfx::Rect(0, 0, 320, 40));
    view->setText("《书》 http://x.cn");
    ASSERT_EQ(view->links().size(), 2u);
    // The order of the links is not the order in the text: the title stands first there but comes
    // second in the list.
    EXPECT_EQ(view->links()[0].url, "http://x.cn") << "the addresses first, then the titles";
    EXPECT_EQ(view->links()[1].range, (ui::Range{0, 3}));
}

}  // namespace
}  // namespace folia::test
