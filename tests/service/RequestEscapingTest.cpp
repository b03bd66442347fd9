#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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
#include "account/SuggestService.h"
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
#include "bookstore/NewSearchResultService.h"
#include "bookstore/RankService.h"
#include "bookstore/SearchService.h"
#include "bookstore/SortService.h"
#include "codec/Escape.h"
#include "foundation/Defaults.h"
#include "net/HttpRequest.h"
#include "reader/ReadOnLineService.h"
#include "reader/TurnDirectoryService.h"
#include "service/LogService.h"
#include "shelf/BookMarkService.h"
#include "shelf/CollectionService.h"
#include "shelf/DownLoadDirectoryService.h"
#include "shelf/FileDownload2.h"
#include "shelf/LookHistoryService.h"
#include "shelf/SeenService.h"
#include "shelf/SubscribeService.h"
#include "tests/service/ServiceProbe.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/Spin.h"

namespace folia::test {
namespace {

// Query syntax, a path climbing up, a space, CJK and a control character: a value that is not escaped
// ends its field, adds one or cuts the address short.
const std::string kValue = "7&user_id=evil#=%+/.. 书\x01";

// What the reader of a field sees: the value itself, or (for the feedback's fields) its GB18030 bytes.
enum class Bytes { Utf8, Gb18030 };

struct Expected {
    std::string name;
    std::string value = kValue;
    Bytes bytes = Bytes::Utf8;
};

struct Call {
    const char* name;
    std::function<std::shared_ptr<fnd::Object>()> send;
    std::string path;
    std::vector<Expected> query;
    std::vector<Expected> form{};
};

const char* const kSuffixFields[] = {"soft_id", "ver", "platform", "placeid", "sysname",
                                     "sysvers", "mod", "imei",     "enc"};

size_t countOf(const Fields& fields, const std::string& name) {
    size_t n = 0;
    for (const auto& [key, value] : fields) n += key == name;
    return n;
}

std::optional<std::string> valueOf(const Fields& fields, const std::string& name) {
    for (const auto& [key, value] : fields) {
        if (key == name) return value;
    }
    return std::nullopt;
}

std::string blanksToUnderscores(std::string text) {
    for (char& c : text) {
        if (c == ' ') c = '_';
    }
    return text;
}

class RequestEscapingTest : public ::testing::Test {
protected:
    RequestEscapingTest() {
        env.pointAt(server.port());
        fnd::Defaults& defaults = fnd::Defaults::standard();
        defaults.setString("userid", kValue);
        defaults.setString("session", kValue);
        defaults.setString("token", kValue);
    }

    template <class S, class... Args>
    std::shared_ptr<S> make(Args&&... args) {
        auto service = std::make_shared<S>(std::forward<Args>(args)...);
        service->setDelegate(delegate);
        return service;
    }

    // Sends the call and checks every named value against the request the server received: the path
    // as built, each field once with its value whole, the device suffix whole behind them.
    void expectReadBack(const Call& c) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        auto keep = c.send();
        ASSERT_TRUE(spinUntil([&] { return server.requestCount() > 0; }));
        const FixtureRequest got = server.lastRequest();
        EXPECT_EQ(got.path, c.path) << got.query;
        const auto check = [&](const Fields& fields, const std::vector<Expected>& expected) {
            for (const Expected& e : expected) {
                SCOPED_TRACE(e.name);
                EXPECT_EQ(countOf(fields, e.name), 1u) << got.query;
                std::optional<std::string> value = valueOf(fields, e.name);
                if (value && e.bytes == Bytes::Gb18030) {
                    value = codec::convertEncoding(*value, "UTF-8", "GB18030");
                }
                EXPECT_EQ(value, e.value) << got.query;
            }
        };
        check(got.queryFields, c.query);
        check(got.formFields, c.form);
        for (const char* name : kSuffixFields) {
            EXPECT_EQ(countOf(got.queryFields, name), 1u) << name << " in " << got.query;
        }
        EXPECT_EQ(valueOf(got.queryFields, "enc").value_or("").size(), 18u) << got.query;
    }

    ServiceTestEnv env;
    FixtureServer server;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(RequestEscapingTest, EveryAccountCallSendsEachValueWhole) {
    const std::string& v = kValue;
    const std::vector<Call> calls = {
        {"e-mail binding with a password",
         [&] {
             auto s = make<BindEmailService>();
             s->bindEmailAndPwdAndUseridFromFunc(v, v, v, "test");
             return s;
         },
         "/appapi/qxuser/qxuser_user_email_server.php",
         {},
         {{"pwd"}, {"email"}, {"userid"}}},
        {"e-mail binding",
         [&] {
             auto s = make<BindEmailService>();
             s->bindEmailAndPwdAndUseridFromFunc(v, std::nullopt, v, "test");
             return s;
         },
         "/appapi/qxuser/qxuser_email_bd_server.php",
         {},
         {{"email"}, {"userid"}}},
        {"user information",
         [&] {
             auto s = make<ChangeUserInforService>();
             s->getDataTimeTheIdNick(v, v, v, v);
             return s;
         },
         "/appapi/qxuser/qxuser_edit_info_server.php",
         {},
         {{"key"}, {"timestamp"}, {"userid"}, {"nickname"}}},
        {"activation code",
         [&] {
             auto s = make<GetActiveCodeService>();
             s->getActiveCodeFromFunc(v, "test");
             return s;
         },
         "/appapi/qxuser/qxuser_user_actcode_server.php",
         {},
         {{"userid"}}},
        {"guest account",
         [&] {
             auto s = make<JoinService>();
             s->applyJoinFromFunc("test");
             return s;
         },
         "/appapi/login_server/app_member_login_server.php",
         {{"token"}}},
        {"login",
         [&] {
             auto s = make<LoginService>();
             s->loginByAccountAndPwdAndTypeFromFunc(v, v, v, "test");
             return s;
         },
         "/appapi/login_server/app_login_server.php",
         {{"token"}},
         {{"mobile"}, {"pwd"}, {"type"}}},
        {"profile save",
         [&] {
             auto s = make<ModifyService>();
             s->getDataOfIdNickGenderBirthdayFromFunc(v, v, v, v, "test");
             return s;
         },
         "/appapi/qxuser/qxuser_edit_info_server.php",
         {},
         {{"userid"}, {"nickname"}, {"gender"}, {"birthday"}}},
        {"profile",
         [&] {
             auto s = make<MyZoneService>();
             s->getMyZoneInfoAndSessionFromFunc(v, v, "test");
             return s;
         },
         "/reader/bc_reader_bookroom.php",
         {{"user_id"}, {"session"}},
         {{"PostToken", MyZoneService::postToken("1766016012500", v)}}},
        {"password by e-mail",
         [&] {
             auto s = make<PwdBackByEmailService>();
             s->pwdBackByEmailFromFunc(v, "test");
             return s;
         },
         "/appapi/qxuser/qxuser_email_upd_pwd_server.php",
         {},
         {{"email"}}},
        {"password change",
         [&] {
             auto s = make<PwdModifyService>();
             s->pwdModifyUserFromOldToNewFromFunc(v, v, v, "test");
             return s;
         },
         "/appapi/qxuser/qxuser_upd_pwd_server.php",
         {},
         {{"userid"}, {"pwd_old"}, {"pwd_new"}}},
        {"phone binding poll",
         [&] {
             auto s = make<ReceivePhoneBindService>();
             s->receivePhoneBindMsgAndTypeFromFunc(v, "bind", "test");
             return s;
         },
         "/appapi/qxuser/qxuser_mobile_bd_server.php",
         {},
         {{"userid"}}},
        {"feedback",
         [&] {
             auto s = make<SuggestService>();
             s->getDataContact(v, v);
             return s;
         },
         "/reader/bc_bbs_fankui_interface.php",
         {{"content", v, Bytes::Gb18030}, {"contact", v, Bytes::Gb18030}, {"user_id"}, {"session"}}},
    };
    for (const Call& c : calls) expectReadBack(c);
}

TEST_F(RequestEscapingTest, EveryBookPageCallSendsEachValueWhole) {
    const std::string& v = kValue;
    const std::vector<Call> calls = {
        {"score",
         [&] {
             auto s = make<AddScoresService>();
             s->getDataTheScores(v, v);
             return s;
         },
         "/reader/tag/bc_book_iwatch.php",
         {{"user_id"}, {"bid"}, {"scores"}, {"session"}}},
        {"search by author",
         [&] {
             auto s = make<AuthorNameSearchService>();
             s->getDataPage(v, v);
             return s;
         },
         "/reader/bc_search.php",
         {{"keyword"}, {"page"}}},
        {"author's works",
         [&] {
             auto s = make<AuthorService>();
             s->getDataPage(v, v);
             return s;
         },
         "/qxso_author_production.php",
         {{"authorid"}, {"pageindex"}}},
        {"book lists of a book",
         [&] {
             auto s = make<BookListService>();
             s->getDataPage(v, v);
             return s;
         },
         "/reader/bc_yelist.php",
         {{"bookId"}, {"pageIndex"}}},
        {"search by name",
         [&] {
             auto s = make<BookNameSearchService>();
             s->getDataPage(v, v);
             return s;
         },
         "/reader/bc_search.php",
         {{"keyword"}, {"page"}}},
        {"one book list",
         [&] {
             auto s = make<DetailBookListService>();
             s->getData(v);
             return s;
         },
         "/reader/bc_yelist.php",
         {{"yelistid"}}},
        {"cover page",
         [&] {
             auto s = make<DetailService>();
             s->getDataWhere(v, v);
             return s;
         },
         "/reader/bc_cover.php",
         {{"bookId"}, {"fr_cover_type"}, {"user_id"}, {"session"}}},
        {"catalogue",
         [&] {
             auto s = make<DirectoryService>();
             s->getDataPage(v, v);
             return s;
         },
         "/reader/bc_chapter.php",
         {{"bookId"}, {"pageIndex"}}},
        {"catalogue of a volume",
         [&] {
             auto s = make<ToVidService>();
             s->getDataPageVid(v, v, 3);
             return s;
         },
         "/reader/bc_chapter.php",
         {{"bookId"}, {"pageIndex"}, {"vid", "3"}}},
        {"comment wall",
         [&] {
             auto s = make<HotRecommentService>();
             s->getDataPageSize(v, v);
             return s;
         },
         "/reader/comment/bc_reader_comment_wall.php",
         {{"starttime"}, {"pagesize"}, {"user_id"}}},
        {"comments",
         [&] {
             auto s = make<MoreCommentService>();
             s->getDataPagesizeBbsidBbs_rand_num(v, v, v, v);
             return s;
         },
         "/reader/bc_bbs.php",
         {{"bid"}, {"bbs_num"}, {"bbsid"}, {"bbs_rand_num"}}},
        {"comment post",
         [&] {
             auto s = make<SubmitService>();
             s->getDataContentUserName(v, v, v);
             return s;
         },
         "/reader/bc_bbs.php",
         {{"bid"}, {"content"}, {"userid"}}},
        {"tags",
         [&] {
             auto s = make<TagService>();
             s->getSelectData(v);
             return s;
         },
         "/reader/tag/bc_book_alttag.php",
         {{"bid"}, {"user_id"}, {"session"}}},
        {"tags saved",
         [&] {
             auto s = make<TagService>();
             s->saveTagsTags(v, v);
             return s;
         },
         "/reader/tag/bc_book_iwatch.php",
         {{"bid"}, {"user_id"}, {"tag"}, {"session"}}},
        {"an author's other works",
         [&] {
             auto s = make<TheSecondAuthorNameService>();
             s->getDataPage(v, v);
             return s;
         },
         "/reader/bc_search.php",
         {{"author_id"}, {"page"}}},
    };
    for (const Call& c : calls) expectReadBack(c);
}

TEST_F(RequestEscapingTest, EveryBookstoreAndReaderCallSendsEachValueWhole) {
    const std::string& v = kValue;
    const std::vector<Call> calls = {
        {"search results by name",
         [&] {
             auto s = make<NewSearchResultService>();
             s->getBookDataPageIndexPageSize(v, v, v);
             return s;
         },
         "/qxso_search_interface.php",
         {{"keyword"}, {"pagesize"}, {"pageindex"}, {"action", "bookname"}}},
        {"search results by tag",
         [&] {
             auto s = make<NewSearchResultService>();
             s->getBookTagDataPageIndexPageSize(v, v, v);
             return s;
         },
         "/qxso_search_interface.php",
         {{"keyword"}, {"pagesize"}, {"pageindex"}}},
        {"ranking",
         [&] {
             auto s = make<RankService>();
             s->getDefaultDataThePage(v, v);
             return s;
         },
         "/reader/bc_storylist.php",
         {{"item"}, {"pageIndex"}, {"cid", ""}}},
        {"suggestions",
         [&] {
             auto s = make<SearchService>();
             s->getMoreKeys(v);
             return s;
         },
         "/qxso_capacityword.php",
         {{"key"}}},
        {"category list",
         [&] {
             auto s = make<SortService>();
             s->getDefaultDataTheCatagory_IdThePage(v, v, v);
             return s;
         },
         "/reader/bc_storylist.php",
         {{"item"}, {"cid"}, {"pageIndex"}}},
        {"chapter",
         [&] {
             auto s = make<ReadOnLineService>();
             s->getContentOfBookidAndChapterIdFromFunc(v, v, "test");
             return s;
         },
         "/reader/bc_showchapter.php",
         {{"bookId"}, {"chapterid"}, {"user_id"}}},
        {"chapter opened from a list",
         [&] {
             auto s = make<ReadOnLineService>(2);
             s->getContentOfBookidAndChapterIdFromFunc(v, v, "test");
             return s;
         },
         "/reader/bc_showchapter.php",
         {{"bookId"}, {"chapterid"}, {"fr_read_type", "2"}, {"user_id"}}},
        {"reader's catalogue",
         [&] {
             auto s = make<TurnDirectoryService>();
             s->getOnlineDirectoryOfBookIdAndVidAndPageIndexAndPageSize(v, v, 1, 40);
             return s;
         },
         "/reader/bc_chapter.php",
         {{"bookId"}, {"vid"}, {"pageIndex", "1"}, {"pagesize", "40"}}},
        {"reader's catalogue with a path for an id",
         [&] {
             auto s = make<TurnDirectoryService>();
             s->getOnlineDirectoryOfBookIdAndVidAndPageIndexAndPageSize("../../x", std::nullopt, 1, 40);
             return s;
         },
         "/reader/bc_chapter.php",
         {{"bookId", "../../x"}}},
        {"crash report",
         [&] {
             auto s = make<LogService>();
             s->postLogError_class(v, v);
             return s;
         },
         "/reader/crash_info_log.php",
         {{"error_class"}},
         {{"error_info"}}},
    };
    for (const Call& c : calls) expectReadBack(c);
}

TEST_F(RequestEscapingTest, EveryShelfCallSendsEachValueWhole) {
    const std::string& v = kValue;
    const std::vector<Call> calls = {
        {"chapter counts",
         [&] {
             auto s = make<BookMarkService>();
             s->getAllNewMark(v);
             return s;
         },
         "/reader/bc_get_bookinfos.php",
         {{"bookId"}}},
        {"collect",
         [&] {
             auto s = make<CollectionService>();
             s->collectionWithBookid(v);
             return s;
         },
         "/reader/bc_user_collection.php",
         {{"bookid"}, {"user_id"}, {"session"}}},
        {"remove from collection",
         [&] {
             auto s = make<CollectionService>();
             s->cancleCollectionwithColId(v);
             return s;
         },
         "/reader/bc_user_collection.php",
         {{"col_id"}, {"user_id"}, {"session"}}},
        {"collection list",
         [&] {
             auto s = make<CollectionService>();
             s->getAllCollections();
             return s;
         },
         "/reader/bc_user_collection.php",
         {{"user_id"}, {"session"}}},
        {"package list",
         [&] {
             auto s = make<DownLoadDirectoryService>();
             s->getDirectoryPage(v, v);
             return s;
         },
         "/reader/bc_down_chapters.php",
         {{"bookId"}, {"pageIndex"}}},
        {"package file",
         [&]() -> std::shared_ptr<fnd::Object> {
             auto request =
                 net::HttpRequest::requestWithURL(FileDownload2::urlOfBookIdBagIdListUrl(v, "2", {}));
             request->startAsynchronous();
             return request;
         },
         "/reader/bc_chapter_download.php",
         {{"bid"}, {"zid", "31"}}},
        {"look history",
         [&] {
             auto s = make<LookHistoryService>();
             s->getAllHistoryBooks();
             return s;
         },
         "/reader/tag/bc_book_userlook.php",
         {{"user_id"}, {"session"}}},
        {"look history delete",
         [&] {
             auto s = make<LookHistoryService>();
             s->deleteBooks(v);
             return s;
         },
         "/reader/tag/bc_book_deliwatch_book.php",
         {{"bid"}, {"user_id"}, {"session"}}},
        {"seen",
         [&] {
             auto s = make<SeenService>();
             s->getData(v);
             return s;
         },
         "/reader/tag/bc_book_iwatch.php",
         {{"user_id"}, {"bid"}, {"session"}}},
        {"follow",
         [&] {
             auto s = make<SubscribeService>();
             s->addSubscribeWithBookId(v);
             return s;
         },
         "/reader/bc_reader_update_remind.php",
         {{"bid"}, {"user_id"}, {"session"}}},
        {"unfollow",
         [&] {
             auto s = make<SubscribeService>();
             s->delSubscribeWithBookId(v);
             return s;
         },
         "/reader/bc_reader_update_remind.php",
         {{"user_id"}, {"id"}, {"session"}}},
        {"followed list",
         [&] {
             auto s = make<SubscribeService>();
             s->getAllSubscribeBooks();
             return s;
         },
         "/reader/bc_reader_update_remind.php",
         {{"user_id"}, {"session"}}},
        {"updates seen",
         [&] {
             auto s = make<SubscribeService>();
             s->cancleUpdateWithBookId(v);
             return s;
         },
         "/reader/bc_reader_update_remind.php",
         {{"user_id"}, {"bid"}, {"session"}}},
    };
    for (const Call& c : calls) expectReadBack(c);
}

// The device's own facts are values too: a model name with "&" in it, a system name with blanks.
TEST_F(RequestEscapingTest, TheDeviceSuffixSendsEachValueWhole) {
    auto facts = sampleDeviceFacts();
    facts["machine"] = "iPhone3,1";
    facts["systemName"] = kValue;
    facts["systemVersion"] = kValue;
    dev::Device::current().configure(facts);
    const Call call = {"any call",
                       [&] {
                           auto s = make<ServiceProbe>();
                           s->send(server.url("/x.php?a=1"));
                           return s;
                       },
                       "/x.php",
                       {{"a", "1"},
                        {"mod", "iPhone_4G_AT&T"},
                        {"sysname", blanksToUnderscores(kValue)},
                        {"sysvers", blanksToUnderscores(kValue)}}};
    expectReadBack(call);
}

}  // namespace
}  // namespace folia::test
