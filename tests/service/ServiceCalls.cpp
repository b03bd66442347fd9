#include "tests/service/ServiceCalls.h"

#include <optional>
#include <stdexcept>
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

namespace folia::test {
namespace {

using Delegate = std::weak_ptr<ServiceDelegate>;

// A service as its owner makes it: shared, with the delegate set before anything is sent.
template <class S, class... Args>
std::shared_ptr<S> made(const Delegate& delegate, Args&&... args) {
    auto service = std::make_shared<S>(std::forward<Args>(args)...);
    service->setDelegate(delegate);
    return service;
}

const std::vector<ServiceCall>& catalogue() {
    static const std::vector<ServiceCall> calls = {
        // Account.
        {"e-mail binding with a password",
         [](const std::string& v, const Delegate& d) {
             auto s = made<BindEmailService>(d);
             s->bindEmailAndPwdAndUseridFromFunc(v, v, v, "test");
             return s;
         },
         "/appapi/qxuser/qxuser_user_email_server.php"},
        {"e-mail binding",
         [](const std::string& v, const Delegate& d) {
             auto s = made<BindEmailService>(d);
             s->bindEmailAndPwdAndUseridFromFunc(v, std::nullopt, v, "test");
             return s;
         },
         "/appapi/qxuser/qxuser_email_bd_server.php"},
        {"user information",
         [](const std::string& v, const Delegate& d) {
             auto s = made<ChangeUserInforService>(d);
             s->getDataTimeTheIdNick(v, v, v, v);
             return s;
         },
         "/appapi/qxuser/qxuser_edit_info_server.php"},
        {"activation code",
         [](const std::string& v, const Delegate& d) {
             auto s = made<GetActiveCodeService>(d);
             s->getActiveCodeFromFunc(v, "test");
             return s;
         },
         "/appapi/qxuser/qxuser_user_actcode_server.php"},
        {"guest account",
         [](const std::string&, const Delegate& d) {
             auto s = made<JoinService>(d);
             s->applyJoinFromFunc("test");
             return s;
         },
         "/appapi/login_server/app_member_login_server.php"},
        {"login",
         [](const std::string& v, const Delegate& d) {
             auto s = made<LoginService>(d);
             s->loginByAccountAndPwdAndTypeFromFunc(v, v, v, "test");
             return s;
         },
         "/appapi/login_server/app_login_server.php"},
        {"profile save",
         [](const std::string& v, const Delegate& d) {
             auto s = made<ModifyService>(d);
             s->getDataOfIdNickGenderBirthdayFromFunc(v, v, v, v, "test");
             return s;
         },
         "/appapi/qxuser/qxuser_edit_info_server.php"},
        {"profile",
         [](const std::string& v, const Delegate& d) {
             auto s = made<MyZoneService>(d);
             s->getMyZoneInfoAndSessionFromFunc(v, v, "test");
             return s;
         },
         "/reader/bc_reader_bookroom.php"},
        {"password by e-mail",
         [](const std::string& v, const Delegate& d) {
             auto s = made<PwdBackByEmailService>(d);
             s->pwdBackByEmailFromFunc(v, "test");
             return s;
         },
         "/appapi/qxuser/qxuser_email_upd_pwd_server.php"},
        {"password change",
         [](const std::string& v, const Delegate& d) {
             auto s = made<PwdModifyService>(d);
             s->pwdModifyUserFromOldToNewFromFunc(v, v, v, "test");
             return s;
         },
         "/appapi/qxuser/qxuser_upd_pwd_server.php"},
        {"phone binding poll",
         [](const std::string& v, const Delegate& d) {
             auto s = made<ReceivePhoneBindService>(d);
             s->receivePhoneBindMsgAndTypeFromFunc(v, "bind", "test");
             return s;
         },
         "/appapi/qxuser/qxuser_mobile_bd_server.php"},
        {"password recovery poll",
         [](const std::string&, const Delegate& d) {
             auto s = made<ReceivePwdBackMsgService>(d);
             s->receivePwdBackMsgFromFunc("test");
             return s;
         },
         "/appapi/qxuser/qxuser_app_send.php"},
        {"version check",
         [](const std::string&, const Delegate& d) {
             auto s = made<VerService>(d);
             s->getVer();
             return s;
         },
         "/android/appinfo.php"},
        {"feedback",
         [](const std::string& v, const Delegate& d) {
             auto s = made<SuggestService>(d);
             s->getDataContact(v, v);
             return s;
         },
         "/reader/bc_bbs_fankui_interface.php"},

        // A book's pages.
        {"score",
         [](const std::string& v, const Delegate& d) {
             auto s = made<AddScoresService>(d);
             s->getDataTheScores(v, v);
             return s;
         },
         "/reader/tag/bc_book_iwatch.php"},
        {"search by author",
         [](const std::string& v, const Delegate& d) {
             auto s = made<AuthorNameSearchService>(d);
             s->getDataPage(v, v);
             return s;
         },
         "/reader/bc_search.php"},
        {"author's works",
         [](const std::string& v, const Delegate& d) {
             auto s = made<AuthorService>(d);
             s->getDataPage(v, v);
             return s;
         },
         "/qxso_author_production.php"},
        {"book lists of a book",
         [](const std::string& v, const Delegate& d) {
             auto s = made<BookListService>(d);
             s->getDataPage(v, v);
             return s;
         },
         "/reader/bc_yelist.php"},
        {"search by name",
         [](const std::string& v, const Delegate& d) {
             auto s = made<BookNameSearchService>(d);
             s->getDataPage(v, v);
             return s;
         },
         "/reader/bc_search.php"},
        {"one book list",
         [](const std::string& v, const Delegate& d) {
             auto s = made<DetailBookListService>(d);
             s->getData(v);
             return s;
         },
         "/reader/bc_yelist.php"},
        {"cover page",
         [](const std::string& v, const Delegate& d) {
             auto s = made<DetailService>(d);
             s->getDataWhere(v, v);
             return s;
         },
         "/reader/bc_cover.php"},
        {"catalogue",
         [](const std::string& v, const Delegate& d) {
             auto s = made<DirectoryService>(d);
             s->getDataPage(v, v);
             return s;
         },
         "/reader/bc_chapter.php"},
        {"catalogue of a volume",
         [](const std::string& v, const Delegate& d) {
             auto s = made<ToVidService>(d);
             s->getDataPageVid(v, v, 3);
             return s;
         },
         "/reader/bc_chapter.php"},
        {"comment wall",
         [](const std::string& v, const Delegate& d) {
             auto s = made<HotRecommentService>(d);
             s->getDataPageSize(v, v);
             return s;
         },
         "/reader/comment/bc_reader_comment_wall.php"},
        {"comments",
         [](const std::string& v, const Delegate& d) {
             auto s = made<MoreCommentService>(d);
             s->getDataPagesizeBbsidBbs_rand_num(v, v, v, v);
             return s;
         },
         "/reader/bc_bbs.php"},
        {"comment post",
         [](const std::string& v, const Delegate& d) {
             auto s = made<SubmitService>(d);
             s->getDataContentUserName(v, v, v);
             return s;
         },
         "/reader/bc_bbs.php"},
        {"tags",
         [](const std::string& v, const Delegate& d) {
             auto s = made<TagService>(d);
             s->getSelectData(v);
             return s;
         },
         "/reader/tag/bc_book_alttag.php"},
        {"tags saved",
         [](const std::string& v, const Delegate& d) {
             auto s = made<TagService>(d);
             s->saveTagsTags(v, v);
             return s;
         },
         "/reader/tag/bc_book_iwatch.php"},
        {"an author's other works",
         [](const std::string& v, const Delegate& d) {
             auto s = made<TheSecondAuthorNameService>(d);
             s->getDataPage(v, v);
             return s;
         },
         "/reader/bc_search.php"},

        // The bookstore and the reader.
        {"search results by name",
         [](const std::string& v, const Delegate& d) {
             auto s = made<NewSearchResultService>(d);
             s->getBookDataPageIndexPageSize(v, v, v);
             return s;
         },
         "/qxso_search_interface.php"},
        {"search results by author",
         [](const std::string& v, const Delegate& d) {
             auto s = made<NewSearchResultService>(d);
             s->getAuthorDataPageIndexPageSize(v, v, v);
             return s;
         },
         "/qxso_search_interface.php"},
        {"search results by tag",
         [](const std::string& v, const Delegate& d) {
             auto s = made<NewSearchResultService>(d);
             s->getBookTagDataPageIndexPageSize(v, v, v);
             return s;
         },
         "/qxso_search_interface.php"},
        {"hot search list",
         [](const std::string&, const Delegate& d) {
             auto s = made<NewSearchService>(d);
             s->getData();
             return s;
         },
         "/reader/bc_search_interface.php"},
        {"hot words",
         [](const std::string&, const Delegate& d) {
             auto s = made<SearchService>(d);
             s->getData();
             return s;
         },
         "/reader/bc_search_interface.php"},
        {"suggestions",
         [](const std::string& v, const Delegate& d) {
             auto s = made<SearchService>(d);
             s->getMoreKeys(v);
             return s;
         },
         "/qxso_capacityword.php"},
        {"ranking",
         [](const std::string& v, const Delegate& d) {
             auto s = made<RankService>(d);
             s->getDefaultDataThePage(v, v);
             return s;
         },
         "/reader/bc_storylist.php"},
        {"category list",
         [](const std::string& v, const Delegate& d) {
             auto s = made<SortService>(d);
             s->getDefaultDataTheCatagory_IdThePage(v, v, v);
             return s;
         },
         "/reader/bc_storylist.php"},
        {"categories",
         [](const std::string&, const Delegate& d) {
             auto s = made<MainAndChildCategoryService>(d);
             s->getData();
             return s;
         },
         "/reader/bc_category.php"},
        {"home page",
         [](const std::string&, const Delegate& d) {
             auto s = made<HomeService>(d);
             s->getHomePage();
             return s;
         },
         "/reader/bc_reader_iphone_index.php"},
        {"recommendations",
         [](const std::string&, const Delegate& d) {
             auto s = made<RecommendService>(d);
             s->getData();
             return s;
         },
         "/reader/bc_columns_recom.php"},
        {"chapter",
         [](const std::string& v, const Delegate& d) {
             auto s = made<ReadOnLineService>(d);
             s->getContentOfBookidAndChapterIdFromFunc(v, v, "test");
             return s;
         },
         "/reader/bc_showchapter.php"},
        {"chapter opened from a list",
         [](const std::string& v, const Delegate& d) {
             auto s = made<ReadOnLineService>(d, 2);
             s->getContentOfBookidAndChapterIdFromFunc(v, v, "test");
             return s;
         },
         "/reader/bc_showchapter.php"},
        {"reader's catalogue",
         [](const std::string& v, const Delegate& d) {
             auto s = made<TurnDirectoryService>(d);
             s->getOnlineDirectoryOfBookIdAndVidAndPageIndexAndPageSize(v, v, 1, 40);
             return s;
         },
         "/reader/bc_chapter.php"},
        // The value is the book's id alone, with no volume.
        {"reader's catalogue of a book without volumes",
         [](const std::string& v, const Delegate& d) {
             auto s = made<TurnDirectoryService>(d);
             s->getOnlineDirectoryOfBookIdAndVidAndPageIndexAndPageSize(v, std::nullopt, 1, 40);
             return s;
         },
         "/reader/bc_chapter.php"},
        {"crash report",
         [](const std::string& v, const Delegate& d) {
             auto s = made<LogService>(d);
             s->postLogError_class(v, v);
             return s;
         },
         "/reader/crash_info_log.php"},

        // The shelf and the banner.
        {"chapter counts",
         [](const std::string& v, const Delegate& d) {
             auto s = made<BookMarkService>(d);
             s->getAllNewMark(v);
             return s;
         },
         "/reader/bc_get_bookinfos.php"},
        {"collect",
         [](const std::string& v, const Delegate& d) {
             auto s = made<CollectionService>(d);
             s->collectionWithBookid(v);
             return s;
         },
         "/reader/bc_user_collection.php"},
        {"remove from collection",
         [](const std::string& v, const Delegate& d) {
             auto s = made<CollectionService>(d);
             s->cancleCollectionwithColId(v);
             return s;
         },
         "/reader/bc_user_collection.php"},
        {"collection list",
         [](const std::string&, const Delegate& d) {
             auto s = made<CollectionService>(d);
             s->getAllCollections();
             return s;
         },
         "/reader/bc_user_collection.php"},
        {"package list",
         [](const std::string& v, const Delegate& d) {
             auto s = made<DownLoadDirectoryService>(d);
             s->getDirectoryPage(v, v);
             return s;
         },
         "/reader/bc_down_chapters.php"},
        {"look history",
         [](const std::string&, const Delegate& d) {
             auto s = made<LookHistoryService>(d);
             s->getAllHistoryBooks();
             return s;
         },
         "/reader/tag/bc_book_userlook.php"},
        {"look history delete",
         [](const std::string& v, const Delegate& d) {
             auto s = made<LookHistoryService>(d);
             s->deleteBooks(v);
             return s;
         },
         "/reader/tag/bc_book_deliwatch_book.php"},
        {"seen",
         [](const std::string& v, const Delegate& d) {
             auto s = made<SeenService>(d);
             s->getData(v);
             return s;
         },
         "/reader/tag/bc_book_iwatch.php"},
        {"follow",
         [](const std::string& v, const Delegate& d) {
             auto s = made<SubscribeService>(d);
             s->addSubscribeWithBookId(v);
             return s;
         },
         "/reader/bc_reader_update_remind.php"},
        {"unfollow",
         [](const std::string& v, const Delegate& d) {
             auto s = made<SubscribeService>(d);
             s->delSubscribeWithBookId(v);
             return s;
         },
         "/reader/bc_reader_update_remind.php"},
        {"followed list",
         [](const std::string&, const Delegate& d) {
             auto s = made<SubscribeService>(d);
             s->getAllSubscribeBooks();
             return s;
         },
         "/reader/bc_reader_update_remind.php"},
        {"updates seen",
         [](const std::string& v, const Delegate& d) {
             auto s = made<SubscribeService>(d);
             s->cancleUpdateWithBookId(v);
             return s;
         },
         "/reader/bc_reader_update_remind.php"},
        {"banner ad",
         [](const std::string&, const Delegate& d) {
             auto s = made<AdService>(d);
             s->adStart();
             return s;
         },
         "/android/ad.php"},
    };
    return calls;
}

}  // namespace

const ServiceCall& serviceCall(std::string_view name) {
    for (const ServiceCall& c : catalogue()) {
        if (name == c.name) return c;
    }
    throw std::out_of_range("no service call named \"" + std::string(name) + "\"");
}

}  // namespace folia::test
