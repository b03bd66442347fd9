#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/service/ServiceCalls.h"
#include "tests/service/ServiceProbe.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/Spin.h"
#include "tests/support/SpoiltReply.h"

namespace folia::test {
namespace {

// What every call sends where it sends a value.
const std::string kValue = "7";

// One call of a service and a reply of the kind its server sends.
struct Call {
    std::string name;
    std::function<std::shared_ptr<ServiceBase>()> send;
    std::string path;
    std::string good;
    // A bare "<root/>" is an answer of this call (an empty list, a refusal that names nothing), not a
    // spoilt reply.
    bool bareRootAnswers = false;
};

// The reply spoilt so, from the good one.
struct Spoilt {
    const char* name;
    std::function<std::string(const std::string&)> of;
};

const Spoilt kSpoilt[] = {
    {"not XML", [](const std::string&) { return std::string("Service Temporarily Unavailable"); }},
    {"cut to two thirds", [](const std::string& good) { return good.substr(0, good.size() * 2 / 3); }},
    {"a proxy's error page", [](const std::string&) { return std::string(kProxyErrorPage); }},
    {"another root", [](const std::string&) { return std::string(kOtherRoot); }},
    {"<root/>", [](const std::string&) { return std::string("<root/>"); }},
};

class ReplyFormTest : public ::testing::Test {
protected:
    ReplyFormTest() { env.pointAt(server.port()); }

    // The catalogue's call of that name, sent with kValue, answered well by the good reply.
    Call call(std::string_view name, std::string good, bool bareRootAnswers = false) {
        const ServiceCall& c = serviceCall(name);
        return {c.name, [this, &c] { return c.send(kValue, delegate); }, c.path, std::move(good),
                bareRootAnswers};
    }

    // What the delegate heard of the call answered with the body: "finished <handle>" or
    // "failed <handle>".
    std::string heard(const Call& c, const std::string& body) {
        server.setReply(c.path, FixtureReply{200, body});
        delegate->events.clear();
        auto service = c.send();
        EXPECT_TRUE(spinUntil([&] { return delegate->ended(); }));
        if (delegate->events.empty()) return "(nothing)";
        return delegate->events.back();
    }

    void expectOnlyTheGoodReplySucceeds(const std::vector<Call>& calls) {
        for (const Call& c : calls) {
            SCOPED_TRACE(c.name);
            const std::string good = heard(c, c.good);
            ASSERT_EQ(good.rfind("finished ", 0), 0u) << good;
            const std::string handle = good.substr(9);
            for (const Spoilt& s : kSpoilt) {
                SCOPED_TRACE(s.name);
                const bool answer = c.bareRootAnswers && std::string(s.name) == "<root/>";
                EXPECT_EQ(heard(c, s.of(c.good)), (answer ? "finished " : "failed ") + handle);
            }
        }
    }

    ServiceTestEnv env;
    FixtureServer server;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(ReplyFormTest, AnAccountCallFailsOnAReplyThatIsNotItsOwn) {
    expectOnlyTheGoodReplySucceeds({
        call("e-mail binding with a password",
             R"(<root><Item email="a@b.cn" code="1" message="已绑定"/></root>)", true),
        call("user information", R"(<root><item status="100" message="ok"/></root>)", true),
        call("activation code", R"(<root><Lottery act_code="c1" mobile="1"/></root>)", true),
        call("guest account", R"(<root><Lottery userid="8000123" session="s" nickname="书友"/></root>)",
             true),
        call(
            "login",
            R"(<root><items status="100" message="登录成功" userid="9" session="s" mobile="1" email=""/></root>)",
            true),
        call("profile save", R"(<root><item status="100" message="ok"/></root>)", true),
        call("profile", R"(<root account="1380" email="" uid="7" nickname="书友"/>)", true),
        call("password by e-mail", R"(<root><Item message="已发送"/></root>)", true),
        call("password change", R"(<root><item status="100" message="ok"/></root>)", true),
        call("phone binding poll", R"(<root><Item send_action="30" send_content=""/></root>)", true),
        call("password recovery poll", R"(<root><Item send_action="30" send_content=""/></root>)", true),
        call("version check", R"(<root version="131" intro="新版本" url="http://x/app"/>)"),
    });
}

TEST_F(ReplyFormTest, ABookPageCallFailsOnAReplyThatIsNotItsOwn) {
    expectOnlyTheGoodReplySucceeds({
        call("search by author", R"(<root TotalCount="1"><Book BookName="山海" AuthorName="木子"/></root>)"),
        call("author's works",
             R"(<root totalCount="1" totalPage="1" authorName="木子"><Book name="山海" id="42"/></root>)"),
        call("book lists of a book",
             R"(<root><SCBL BookListCount="1"><SCBLItem SCBLItemName="单" SCBLItmeId="L1"/></SCBL></root>)"),
        call("search by name", R"(<root TotalCount="1"><Book BookName="山海"/></root>)"),
        call(
            "one book list",
            R"(<root SCBLItemName="单" SCBLItemDescribe="说明" SCBLItemCount="1"><SCBLItemChild BookName="山海"/></root>)",
            true),
        call("cover page", "<Book><BookName>山海</BookName><BookId>42</BookId></Book>"),
        call("catalogue",
             R"(<Chapters GatherId="" TotalCount="1"><Book ChapterId="c1" BookChapter="第1章"/></Chapters>)"),
        call(
            "catalogue of a volume",
            R"(<Chapters GatherId="g" TotalCount="1"><Book ChapterId="c1" BookChapter="第1章"/></Chapters>)"),
        call("comment wall", R"(<root><Comment BookId="42" Content="好书"/></root>)", true),
        call("comments",
             R"(<root><BbsInfos BbsSum="1"><Bbs UserName="甲" BbsContent="好"/></BbsInfos></root>)"),
        call("comment post", R"(<root code="1" message="发表成功"/>)"),
        call("tags", R"(<root><item title="玄幻"/></root>)", true),
        call("tags saved", R"(<root code="1"/>)"),
        call("an author's other works", R"(<root TotalCount="1"><Book BookName="长河"/></root>)"),
    });
}

TEST_F(ReplyFormTest, ABookstoreOrReaderCallFailsOnAReplyThatIsNotItsOwn) {
    const std::string results = R"(<root booksNum="1" pageIndex="1" hastag="0"><Book bookId="42"/></root>)";
    expectOnlyTheGoodReplySucceeds({
        call("search results by name", results),
        call("search results by author",
             R"(<root hastag="0"><Author authorId="88" authorName="木子"/></root>)"),
        call("search results by tag", results),
        call("hot search list",
             R"(<root><DetailBooks><DetailBook bookName="山海" bookDes="说明"/></DetailBooks></root>)"),
        call("hot words", R"(<root><KeybookInfos><Keybook KeybookName="山海"/></KeybookInfos></root>)", true),
        call("suggestions", R"(<searchItems><item title="山海"/></searchItems>)"),
        call("ranking", R"(<root TotalCount="1" pageCount="1"><Book BookName="山海"/></root>)"),
        call("category list", R"(<root pageCount="1" TotalCount="1"><Book BookName="山海"/></root>)"),
        call("categories", R"(<root><mainCategary mainCategaryName="玄幻" mainCid="1"/></root>)"),
        call("home page", R"(<root><Books type="0" typeName="最新"/></root>)"),
        call("recommendations", R"(<root><Book BookId="42" BookName="山海"/></root>)"),
        call("chapter", R"(<Chapter isread="1"><ChapterId>7</ChapterId></Chapter>)"),
        call("reader's catalogue",
             R"(<Chapters TotalCount="1"><Book ChapterId="c1" BookChapter="第1章"/></Chapters>)"),
    });
}

TEST_F(ReplyFormTest, AShelfCallOrTheBannerFailsOnAReplyThatIsNotItsOwn) {
    expectOnlyTheGoodReplySucceeds({
        call("chapter counts", "<root><Book><BookId>7</BookId><NumChapter>30</NumChapter></Book></root>",
             true),
        call("collect", R"(<root code="100" ColId="c7"/>)"),
        call("remove from collection", R"(<root code="100"/>)"),
        call("collection list",
             R"(<root code="100"><ColBook bookid="7" bookname="山海" ColId="c7"/></root>)"),
        call(
            "package list",
            R"(<Root PageIndex="1" TotalCount="1" BookId="7"><Chapters id="1" Description="第1-30章" url=""/></Root>)"),
        call("look history", R"(<tagItems><item bookid="7" title="山海"/></tagItems>)"),
        call("look history delete", R"(<root code="1"/>)"),
        call("follow", "<root><state>1</state><SubscriptionId>s7</SubscriptionId></root>"),
        call("unfollow", "<root><state>1</state></root>"),
        call("followed list",
             R"(<root><Item id="s7" bookid="7" bookTitle="山海" updateChapter="第9章" isUpdate="1"/></root>)",
             true),
        call("updates seen", "<root><state>1</state></root>", true),
        call("banner ad", R"(<root><ad status="1" content="a.png" link="http://a/"/></root>)", true),
    });
}

// The calls whose reply nobody reads (a score, a seen mark, a crash report) or that keep its text as
// it is (the feedback's answer) take any reply that came as the call's end.
TEST_F(ReplyFormTest, ACallWhoseReplyIsNotReadAsXmlEndsWithAnyReply) {
    const std::vector<Call> calls = {
        call("score", R"(<root code="1"/>)"),
        call("seen", R"(<root code="1"/>)"),
        call("crash report", "ok"),
        call("feedback", "success"),
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        const std::string good = heard(c, c.good);
        ASSERT_EQ(good.rfind("finished ", 0), 0u) << good;
        for (const Spoilt& s : kSpoilt) {
            SCOPED_TRACE(s.name);
            EXPECT_EQ(heard(c, s.of(c.good)), good);
        }
    }
}

}  // namespace
}  // namespace folia::test
