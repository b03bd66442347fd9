/*
 * Runs service calls against a fixture server and checks which reply bodies end a call as finished
 * and which as failed. A table row holds a call, its path and a sample reply; heard() installs a
 * body for that path, sends the call and returns the last event the delegate recorded. In the
 * first four tests the good reply goes first, and the handle in its event is what the spoilt
 * replies must report as failed. The last test expects the opposite: the same finished event for
 * the good body and the spoilt ones. Rows run one after another because they share one server and
 * one recording delegate.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/BindEmailService.h"
#include "account/ChangeUserInforService.h"
#include "account/GetActiveCodeService.h"
#include "account/JoinService.h"
#include "account/LoginService.h"
#include "account/ModifyService.h"
#include "account/MyZoneService.h"
#include "account/PwdBackByEmailService.h"
#include "account/PwdModifyService.h"
#include "account/ReceivePhoneBindService.h"
#include "account/ReceivePwdBackMsgService.h"
#include "account/SuggestService.h"
#include "account/VerService.h"
#include "book/AddScoresService.h"
#include "book/AuthorNameSearchService.h"
#include "book/AuthorService.h"
#include "book/BookListService.h"
#include "book/BookNameSearchService.h"
#include "book/DetailBookListService.h"
#include "book/DetailService.h"
#include "book/DirectoryService.h"
#include "book/HotRecommentService.h"
#include "book/MoreCommentService.h"
#include "book/SubmitService.h"
#include "book/TagService.h"
#include "book/TheSecondAuthorNameService.h"
#include "bookstore/HomeService.h"
#include "bookstore/MainAndChildCategoryService.h"
#include "bookstore/NewSearchResultService.h"
#include "bookstore/NewSearchService.h"
#include "bookstore/RankService.h"
#include "bookstore/RecommendService.h"
#include "bookstore/SearchService.h"
#include "bookstore/SortService.h"
#include "reader/ReadOnLineService.h"
#include "reader/TurnDirectoryService.h"
#include "service/AdService.h"
#include "service/LogService.h"
#include "shelf/BookMarkService.h"
#include "shelf/CollectionService.h"
#include "shelf/DownLoadDirectoryService.h"
#include "shelf/LookHistoryService.h"
#include "shelf/SeenService.h"
#include "shelf/SubscribeService.h"
#include "tests/service/ServiceProbe.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/Spin.h"
#include "tests/support/SpoiltReply.h"

namespace folia::test {
namespace {

// One call of a service and a reply of the kind its server sends.
struct Call {
    // Goes into SCOPED_TRACE, so a failed expectation names the row it belongs to.
    const char* name;
    // Builds a new service, starts its call and hands the service back, so the caller can hold it
    // while the reply is on its way. It runs once for the good reply and again for each spoilt
    // one.
    std::function<std::shared_ptr<ServiceBase>()> send;
    // Must be the path the service requests, since the server's reply is installed under it. Rows
    // may share a path, because heard() installs the reply anew before it sends.
    std::string path;
    // Body that must end the call as finished. The truncated variant is cut from it as well.
    std::string good;
    // A bare "<root/>" is an answer of this call (an empty list, a refusal that names nothing), not a
    // spoilt reply.
    bool bareRootAnswers = false;
};

// The reply spoilt so, from the good one.
struct Spoilt {
    // More than a label: expectOnlyTheGoodReplySucceeds() looks for the text "<root/>" here to
    // apply bareRootAnswers. Renaming that entry would make the rows with the flag expect a
    // failure.
    const char* name;
    // Receives the row's good reply. Only the truncation uses it; the other entries return a fixed
    // body.
    std::function<std::string(const std::string&)> of;
};

// The truncation counts bytes, so it may split a multi-byte character as well as a tag. For the 16
// bytes of <root code="1"/> it keeps 16 * 2 / 3 = 10, which leaves "<root code", an element that
// is never closed.
const Spoilt kSpoilt[] = {
    {"not XML", [](const std::string&) { return std::string("Service Temporarily Unavailable"); }},
    {"cut to two thirds", [](const std::string& good) { return good.substr(0, good.size() * 2 / 3); }},
    {"a proxy's error page", [](const std::string&) { return std::string(kProxyErrorPage); }},
    {"another root", [](const std::string&) { return std::string(kOtherRoot); }},
    {"<root/>", [](const std::string&) { return std::string("<root/>"); }},
};

// Fixture shared by the tests below. GoogleTest builds a new one for each test, so replies and
// events carry over between the rows of one test but not between tests.
class ReplyFormTest : public ::testing::Test {
protected:
    // Members are constructed before this body runs, so the server exists when its port is read,
    // and the environment points at it before a test builds its first service.
    ReplyFormTest() { env.pointAt(server.port()); }

    // Gives a new service the shared delegate before the row starts its call. S must derive from
    // ServiceBase, because the row's lambda returns the pointer as one.
    template <class S>
    std::shared_ptr<S> make() {
        auto service = std::make_shared<S>();
        // Set before the call starts; a service without it would have nobody to report its end to,
        // and heard() would wait in vain.
        service->setDelegate(delegate);
        return service;
    }

    // What the delegate heard of the call answered with the body: "finished <handle>" or
    // "failed <handle>".
    std::string heard(const Call& c, const std::string& body) {
        // The status is 200 for good and spoilt bodies alike, so a different outcome can only come
        // from the body. The reply has to be in place before the call is sent.
        server.setReply(c.path, FixtureReply{200, body});
        // The delegate still holds the events of the previous call. Left there, they could end the
        // wait at once and be returned as this call's result.
        delegate->events.clear();
        // The local pointer keeps the service alive until its end has been heard; dropping the
        // result of send() could destroy the service during the request.
        auto service = c.send();
        // EXPECT rather than ASSERT, since a GoogleTest ASSERT needs a function that returns void.
        // A wait that fails is recorded and the function goes on.
        EXPECT_TRUE(spinUntil([&] { return delegate->ended(); }));
        // Calling back() on an empty container is undefined. The placeholder starts with neither
        // "finished " nor "failed ", so the caller's comparison fails too and shows it.
        if (delegate->events.empty()) return "(nothing)";
        return delegate->events.back();
    }

    // Sends each row once with its good reply and once with each spoilt one, with a new service
    // each time. The handle is taken from the good run, so the table need not state it: "finished
    // x" means the spoilt runs must give "failed x". The vector is only borrowed for the duration
    // of the call.
    void expectOnlyTheGoodReplySucceeds(const std::vector<Call>& calls) {
        for (const Call& c : calls) {
            SCOPED_TRACE(c.name);
            const std::string good = heard(c, c.good);
            // rfind with position 0 is a prefix test. If it fails there is no handle to compare
            // with, so ASSERT leaves this function and the remaining rows of the table are not
            // run.
            ASSERT_EQ(good.rfind("finished ", 0), 0u) << good;
            // "finished " is nine characters long, so the rest is the handle.
            const std::string handle = good.substr(9);
            for (const Spoilt& s : kSpoilt) {
                SCOPED_TRACE(s.name);
                // The flag lifts only the "<root/>" case; the other four bodies must still fail
                // for such a row. The std::string makes this a comparison of text, where two const
                // char pointers would compare addresses.
                const bool answer = c.bareRootAnswers && std::string(s.name) == "<root/>";
                // Compares the handle along with the outcome, so a failure reported under another
                // handle does not pass.
                EXPECT_EQ(heard(c, s.of(c.good)), (answer ? "finished " : "failed ") + handle);
            }
        }
    }

    // Declared before the server, hence constructed before it and destroyed after it.
    ServiceTestEnv env;
    FixtureServer server;
    // One recorder for all services of a test, which is why heard() must clear it before each
    // call.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

// Account rows. All but the version check set bareRootAnswers, so for them "<root/>" must end as
// finished while the other spoilt bodies fail.
TEST_F(ReplyFormTest, AnAccountCallFailsOnAReplyThatIsNotItsOwn) {
    // Stands for whatever arguments the calls take; the replies do not depend on it. The lambdas
    // capture it by reference, so it must outlive the table, which lasts only for the statement
    // below.
    const std::string v = "7";
    expectOnlyTheGoodReplySucceeds({
        {"e-mail binding",
         [&] {
             auto s = make<BindEmailService>();
             s->bindEmailAndPwdAndUseridFromFunc(v, v, v, "test");
             return s;
         },
         "/appapi/qxuser/qxuser_user_email_server.php",
         R"(<root><Item email="a@b.cn" code="1" message="已绑定"/></root>)", true},
        {"user information",
         [&] {
             auto s = make<ChangeUserInforService>();
             s->getDataTimeTheIdNick(v, v, v, v);
             return s;
         },
         "/appapi/qxuser/qxuser_edit_info_server.php", R"(<root><item status="100" message="ok"/></root>)",
         true},
        {"activation code",
         [&] {
             auto s = make<GetActiveCodeService>();
             s->getActiveCodeFromFunc(v, "test");
             return s;
         },
         "/appapi/qxuser/qxuser_user_actcode_server.php",
         R"(<root><Lottery act_code="c1" mobile="1"/></root>)", true},
        {"guest account",
         [&] {
             auto s = make<JoinService>();
             s->applyJoinFromFunc("test");
             return s;
         },
         "/appapi/login_server/app_member_login_server.php",
         R"(<root><Lottery userid="8000123" session="s" nickname="书友"/></root>)", true},
        {"login",
         [&] {
             auto s = make<LoginService>();
             s->loginByAccountAndPwdAndTypeFromFunc(v, v, v, "test");
             return s;
         },
         "/appapi/login_server/app_login_server.php",
         R"(<root><items status="100" message="登录成功" userid="9" session="s" mobile="1" email=""/></root>)",
         true},
        {"profile save",
         [&] {
             // Requests the same path as the user information row through another service. The two
             // do not disturb each other, as the reply is installed again before each send.
             auto s = make<ModifyService>();
             s->getDataOfIdNickGenderBirthdayFromFunc(v, v, v, v, "test");
             return s;
         },
         "/appapi/qxuser/qxuser_edit_info_server.php", R"(<root><item status="100" message="ok"/></root>)",
         true},
        {"profile",
         [&] {
             // The sample keeps its data in attributes of the root itself, yet a root without them
             // must still end as finished.
             auto s = make<MyZoneService>();
             s->getMyZoneInfoAndSessionFromFunc(v, v, "test");
             return s;
         },
         "/reader/bc_reader_bookroom.php", R"(<root account="1380" email="" uid="7" nickname="书友"/>)",
         true},
        {"password by e-mail",
         [&] {
             auto s = make<PwdBackByEmailService>();
             s->pwdBackByEmailFromFunc(v, "test");
             return s;
         },
         "/appapi/qxuser/qxuser_email_upd_pwd_server.php", R"(<root><Item message="已发送"/></root>)", true},
        {"password change",
         [&] {
             auto s = make<PwdModifyService>();
             s->pwdModifyUserFromOldToNewFromFunc(v, v, v, "test");
             return s;
         },
         "/appapi/qxuser/qxuser_upd_pwd_server.php", R"(<root><item status="100" message="ok"/></root>)",
         true},
        {"phone binding poll",
         [&] {
             // The sample's send_content is empty, so an empty attribute must not turn the poll
             // into a failure.
             auto s = make<ReceivePhoneBindService>();
             s->receivePhoneBindMsgAndTypeFromFunc(v, "bind", "test");
             return s;
         },
         "/appapi/qxuser/qxuser_mobile_bd_server.php",
         R"(<root><Item send_action="30" send_content=""/></root>)", true},
        {"password recovery poll",
         [&] {
             auto s = make<ReceivePwdBackMsgService>();
             s->receivePwdBackMsgFromFunc("test");
             return s;
         },
         "/appapi/qxuser/qxuser_app_send.php", R"(<root><Item send_action="30" send_content=""/></root>)",
         true},
        {"version check",
         [&] {
             // The one row here without the flag: a root that carries no version, intro or url
             // must end as failed.
             auto s = make<VerService>();
             s->getVer();
             return s;
         },
         "/android/appinfo.php", R"(<root version="131" intro="新版本" url="http://x/app"/>)"},
    });
}

// Book page rows. Only the single book list, the comment wall and the tags accept a bare root; for
// the others "<root/>" counts as spoilt. Several rows share a path but differ in the shape of the
// reply, so a sample must match the method called, not just the address.
TEST_F(ReplyFormTest, ABookPageCallFailsOnAReplyThatIsNotItsOwn) {
    const std::string v = "7";
    expectOnlyTheGoodReplySucceeds({
        {"search by author",
         [&] {
             auto s = make<AuthorNameSearchService>();
             s->getDataPage(v, v);
             return s;
         },
         "/reader/bc_search.php", R"(<root TotalCount="1"><Book BookName="山海" AuthorName="木子"/></root>)"},
        {"author's works",
         [&] {
             auto s = make<AuthorService>();
             s->getDataPage(v, v);
             return s;
         },
         "/qxso_author_production.php",
         R"(<root totalCount="1" totalPage="1" authorName="木子"><Book name="山海" id="42"/></root>)"},
        {"book lists of a book",
         [&] {
             auto s = make<BookListService>();
             s->getDataPage(v, v);
             return s;
         },
         "/reader/bc_yelist.php",
         R"(<root><SCBL BookListCount="1"><SCBLItem SCBLItemName="单" SCBLItmeId="L1"/></SCBL></root>)"},
        {"search by name",
         [&] {
             auto s = make<BookNameSearchService>();
             s->getDataPage(v, v);
             return s;
         },
         "/reader/bc_search.php", R"(<root TotalCount="1"><Book BookName="山海"/></root>)"},
        {"one book list",
         [&] {
             // Shares its path with the row for the book lists of a book, but the rule for
             // "<root/>" differs: it fails there, where the sample has an SCBL element, and ends
             // as finished here.
             auto s = make<DetailBookListService>();
             s->getData(v);
             return s;
         },
         "/reader/bc_yelist.php",
         R"(<root SCBLItemName="单" SCBLItemDescribe="说明" SCBLItemCount="1"><SCBLItemChild BookName="山海"/></root>)",
         true},
        {"cover page",
         [&] {
             // The sample's root is Book with its values in child elements, so "<root/>" is a
             // foreign root for this call as well as an empty one.
             auto s = make<DetailService>();
             s->getDataWhere(v, v);
             return s;
         },
         "/reader/bc_cover.php", "<Book><BookName>山海</BookName><BookId>42</BookId></Book>"},
        {"catalogue",
         [&] {
             auto s = make<DirectoryService>();
             s->getDataPage(v, v);
             return s;
         },
         "/reader/bc_chapter.php",
         R"(<Chapters GatherId="" TotalCount="1"><Book ChapterId="c1" BookChapter="第1章"/></Chapters>)"},
        {"catalogue of a volume",
         [&] {
             // Takes the volume as a number after two strings. It uses the catalogue's path, and
             // its sample differs from the catalogue's only in a GatherId that is filled in.
             auto s = make<ToVidService>();
             s->getDataPageVid(v, v, 3);
             return s;
         },
         "/reader/bc_chapter.php",
         R"(<Chapters GatherId="g" TotalCount="1"><Book ChapterId="c1" BookChapter="第1章"/></Chapters>)"},
        {"comment wall",
         [&] {
             auto s = make<HotRecommentService>();
             s->getDataPageSize(v, v);
             return s;
         },
         "/reader/comment/bc_reader_comment_wall.php",
         R"(<root><Comment BookId="42" Content="好书"/></root>)", true},
        {"comments",
         [&] {
             auto s = make<MoreCommentService>();
             s->getDataPagesizeBbsidBbs_rand_num(v, v, v, v);
             return s;
         },
         "/reader/bc_bbs.php",
         R"(<root><BbsInfos BbsSum="1"><Bbs UserName="甲" BbsContent="好"/></BbsInfos></root>)"},
        {"comment post",
         [&] {
             // Posts to the path the comments are read from, but is answered by a code and a
             // message on the root instead of a BbsInfos list. A root without them must fail.
             auto s = make<SubmitService>();
             s->getDataContentUserName(v, v, v);
             return s;
         },
         "/reader/bc_bbs.php", R"(<root code="1" message="发表成功"/>)"},
        {"tags",
         [&] {
             auto s = make<TagService>();
             s->getSelectData(v);
             return s;
         },
         "/reader/tag/bc_book_alttag.php", R"(<root><item title="玄幻"/></root>)", true},
        {"tags saved",
         [&] {
             // Same service as the row above with the opposite rule: a bare root is an empty tag
             // list when reading, but gives no code for a save and must fail.
             auto s = make<TagService>();
             s->saveTagsTags(v, v);
             return s;
         },
         "/reader/tag/bc_book_iwatch.php", R"(<root code="1"/>)"},
        {"an author's other works",
         [&] {
             auto s = make<TheSecondAuthorNameService>();
             s->getDataPage(v, v);
             return s;
         },
         "/reader/bc_search.php", R"(<root TotalCount="1"><Book BookName="长河"/></root>)"},
    });
}

// Bookstore and reader rows. The hot words are the only ones that accept a bare root; an empty
// "<root/>" must fail the rest, search results and lists included.
TEST_F(ReplyFormTest, ABookstoreOrReaderCallFailsOnAReplyThatIsNotItsOwn) {
    const std::string v = "7";
    // Serves the searches by name and by tag. The search by author has a sample of its own,
    // because its reply lists Author elements and has no booksNum.
    const std::string results = R"(<root booksNum="1" pageIndex="1" hastag="0"><Book bookId="42"/></root>)";
    expectOnlyTheGoodReplySucceeds({
        {"search results by name",
         [&] {
             auto s = make<NewSearchResultService>();
             s->getBookDataPageIndexPageSize(v, v, v);
             return s;
         },
         "/qxso_search_interface.php", results},
        {"search results by author",
         [&] {
             auto s = make<NewSearchResultService>();
             s->getAuthorDataPageIndexPageSize(v, v, v);
             return s;
         },
         "/qxso_search_interface.php",
         R"(<root hastag="0"><Author authorId="88" authorName="木子"/></root>)"},
        {"search results by tag",
         [&] {
             auto s = make<NewSearchResultService>();
             s->getBookTagDataPageIndexPageSize(v, v, v);
             return s;
         },
         "/qxso_search_interface.php", results},
        {"hot search list",
         [&] {
             auto s = make<NewSearchService>();
             s->getData();
             return s;
         },
         "/reader/bc_search_interface.php",
         R"(<root><DetailBooks><DetailBook bookName="山海" bookDes="说明"/></DetailBooks></root>)"},
        {"hot words",
         [&] {
             // Requests the same path as the hot search list but reads another part of the reply,
             // KeybookInfos instead of DetailBooks. An empty root ends this call as finished and
             // that one as failed.
             auto s = make<SearchService>();
             s->getData();
             return s;
         },
         "/reader/bc_search_interface.php",
         R"(<root><KeybookInfos><Keybook KeybookName="山海"/></KeybookInfos></root>)", true},
        {"suggestions",
         [&] {
             // Here the root is searchItems, so even the "<root/>" body has the wrong root name.
             auto s = make<SearchService>();
             s->getMoreKeys(v);
             return s;
         },
         "/qxso_capacityword.php", R"(<searchItems><item title="山海"/></searchItems>)"},
        {"ranking",
         [&] {
             auto s = make<RankService>();
             s->getDefaultDataThePage(v, v);
             return s;
         },
         "/reader/bc_storylist.php", R"(<root TotalCount="1" pageCount="1"><Book BookName="山海"/></root>)"},
        {"category list",
         [&] {
             auto s = make<SortService>();
             s->getDefaultDataTheCatagory_IdThePage(v, v, v);
             return s;
         },
         "/reader/bc_storylist.php", R"(<root pageCount="1" TotalCount="1"><Book BookName="山海"/></root>)"},
        {"categories",
         [&] {
             auto s = make<MainAndChildCategoryService>();
             s->getData();
             return s;
         },
         "/reader/bc_category.php", R"(<root><mainCategary mainCategaryName="玄幻" mainCid="1"/></root>)"},
        {"home page",
         [&] {
             auto s = make<HomeService>();
             s->getHomePage();
             return s;
         },
         "/reader/bc_reader_iphone_index.php", R"(<root><Books type="0" typeName="最新"/></root>)"},
        {"recommendations",
         [&] {
             auto s = make<RecommendService>();
             s->getData();
             return s;
         },
         "/reader/bc_columns_recom.php", R"(<root><Book BookId="42" BookName="山海"/></root>)"},
        {"chapter",
         [&] {
             // The sample's root is Chapter, in the singular, while the catalogues use Chapters; a
             // body meant for one does not fit the other.
             auto s = make<ReadOnLineService>();
             s->getContentOfBookidAndChapterIdFromFunc(v, v, "test");
             return s;
         },
         "/reader/bc_showchapter.php", R"(<Chapter isread="1"><ChapterId>7</ChapterId></Chapter>)"},
        {"reader's catalogue",
         [&] {
             // Page index and page size are numbers here. The path is the one both catalogue rows
             // of the book page test use, but this sample has no GatherId, so the call must
             // succeed without it.
             auto s = make<TurnDirectoryService>();
             s->getOnlineDirectoryOfBookIdAndVidAndPageIndexAndPageSize(v, v, 1, 40);
             return s;
         },
         "/reader/bc_chapter.php",
         R"(<Chapters TotalCount="1"><Book ChapterId="c1" BookChapter="第1章"/></Chapters>)"},
    });
}

// Shelf rows and the banner. The chapter counts, the followed list, the updates seen and the
// banner accept a bare root; the collection, package, history and follow or unfollow calls must
// fail on it.
TEST_F(ReplyFormTest, AShelfCallOrTheBannerFailsOnAReplyThatIsNotItsOwn) {
    const std::string v = "7";
    // Used by four rows and the next path by three. Each row brings its own reply, so what one of
    // them installs is replaced before the next call is sent.
    const std::string remind = "/reader/bc_reader_update_remind.php";
    const std::string collection = "/reader/bc_user_collection.php";
    expectOnlyTheGoodReplySucceeds({
        {"chapter counts",
         [&] {
             auto s = make<BookMarkService>();
             s->getAllNewMark(v);
             return s;
         },
         "/reader/bc_get_bookinfos.php",
         "<root><Book><BookId>7</BookId><NumChapter>30</NumChapter></Book></root>", true},
        {"collect",
         [&] {
             auto s = make<CollectionService>();
             s->collectionWithBookid(v);
             return s;
         },
         collection, R"(<root code="100" ColId="c7"/>)"},
        {"remove from collection",
         [&] {
             // The sample has a code but no ColId, unlike the one for collecting, so a removal
             // must finish without an id.
             auto s = make<CollectionService>();
             s->cancleCollectionwithColId(v);
             return s;
         },
         collection, R"(<root code="100"/>)"},
        {"collection list",
         [&] {
             auto s = make<CollectionService>();
             s->getAllCollections();
             return s;
         },
         collection, R"(<root code="100"><ColBook bookid="7" bookname="山海" ColId="c7"/></root>)"},
        {"package list",
         [&] {
             // The root is Root with a capital letter. XML names are case-sensitive, so "<root/>"
             // is a different element and must fail.
             auto s = make<DownLoadDirectoryService>();
             s->getDirectoryPage(v, v);
             return s;
         },
         "/reader/bc_down_chapters.php",
         R"(<Root PageIndex="1" TotalCount="1" BookId="7"><Chapters id="1" Description="第1-30章" url=""/></Root>)"},
        {"look history",
         [&] {
             auto s = make<LookHistoryService>();
             s->getAllHistoryBooks();
             return s;
         },
         "/reader/tag/bc_book_userlook.php", R"(<tagItems><item bookid="7" title="山海"/></tagItems>)"},
        {"look history delete",
         [&] {
             auto s = make<LookHistoryService>();
             s->deleteBooks(v);
             return s;
         },
         "/reader/tag/bc_book_deliwatch_book.php", R"(<root code="1"/>)"},
        {"follow",
         [&] {
             auto s = make<SubscribeService>();
             s->addSubscribeWithBookId(v);
             return s;
         },
         remind, "<root><state>1</state><SubscriptionId>s7</SubscriptionId></root>"},
        {"unfollow",
         [&] {
             // A state without a SubscriptionId is enough here, while the sample for following
             // carries both.
             auto s = make<SubscribeService>();
             s->delSubscribeWithBookId(v);
             return s;
         },
         remind, "<root><state>1</state></root>"},
        {"followed list",
         [&] {
             auto s = make<SubscribeService>();
             s->getAllSubscribeBooks();
             return s;
         },
         remind,
         R"(<root><Item id="s7" bookid="7" bookTitle="山海" updateChapter="第9章" isUpdate="1"/></root>)",
         true},
        {"updates seen",
         [&] {
             // The sample is the same as for unfollow, but the bare root is judged differently:
             // without a state this call still finishes, whereas unfollow must fail.
             auto s = make<SubscribeService>();
             s->cancleUpdateWithBookId(v);
             return s;
         },
         remind, "<root><state>1</state></root>", true},
        {"banner ad",
         [&] {
             auto s = make<AdService>();
             s->adStart();
             return s;
         },
         "/android/ad.php", R"(<root><ad status="1" content="a.png" link="http://a/"/></root>)", true},
    });
}

// The calls whose reply nobody reads (a score, a seen mark, a crash report) or that keep its text as
// it is (the feedback's answer) take any reply that came as the call's end.
TEST_F(ReplyFormTest, ACallWhoseReplyIsNotReadAsXmlEndsWithAnyReply) {
    const std::string v = "7";
    // The rows leave bareRootAnswers alone, since the loop below does not consult it. A reference
    // to v is captured, which holds because the vector is destroyed before v.
    const std::vector<Call> calls = {
        {"score",
         [&] {
             // Path and sample equal those of the "tags saved" row, which must fail on spoilt
             // replies. The difference therefore lies in the service, not in the address or the
             // body.
             auto s = make<AddScoresService>();
             s->getDataTheScores(v, v);
             return s;
         },
         "/reader/tag/bc_book_iwatch.php", R"(<root code="1"/>)"},
        {"seen",
         [&] {
             auto s = make<SeenService>();
             s->getData(v);
             return s;
         },
         "/reader/tag/bc_book_iwatch.php", R"(<root code="1"/>)"},
        {"crash report",
         [&] {
             // The good reply is itself no XML. Its truncation keeps 2 * 2 / 3 = 1 byte, "o",
             // which must do just as well.
             auto s = make<LogService>();
             s->postLogError_class(v, v);
             return s;
         },
         "/reader/crash_info_log.php", "ok"},
        {"feedback",
         [&] {
             auto s = make<SuggestService>();
             s->getDataContact(v, v);
             return s;
         },
         "/reader/bc_bbs_fankui_interface.php", "success"},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        // Kept whole, handle included, because the spoilt replies must produce exactly this event.
        const std::string good = heard(c, c.good);
        ASSERT_EQ(good.rfind("finished ", 0), 0u) << good;
        for (const Spoilt& s : kSpoilt) {
            SCOPED_TRACE(s.name);
            // Compares the complete event, so a finish under another handle would fail here too.
            EXPECT_EQ(heard(c, s.of(c.good)), good);
        }
    }
}

}  // namespace
}  // namespace folia::test
