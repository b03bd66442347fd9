/*
 * Holds the table of service calls and looks rows up by name. Each row joins a name, a function
 * that makes one service and sends one request, and the path that request should reach. The
 * functions come from the sends template, which wraps a small lambda calling the service's own
 * method, so services with very different methods all fit one signature. The table is built on the
 * first lookup, but no service exists and nothing is sent until a caller runs a row's send with a
 * value and a delegate.
 */
#include "tests/service/ServiceCalls.h"

#include <optional>
#include <stdexcept>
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

// A call that makes the service as its owner does (shared, with the delegate set before anything is
// sent, from the constructor's arguments) and then sends its request with the value.
template <class S, class Send, class... Args>
std::function<std::shared_ptr<ServiceBase>(const std::string&, Delegate)> sends(Send send, Args... args) {
    // The lambda and the constructor arguments are captured by value, because the returned
    // function lives on in the table long after this call has returned. References to the
    // parameters would dangle.
    return [send, args...](const std::string& value, const Delegate& delegate) {
        // Made anew on each run, so a row can be used many times without one run's state reaching
        // the next. The captured arguments are passed as they are and stay available for later
        // runs.
        auto service = std::make_shared<S>(args...);
        // Has to come before send, or whatever the service reports while sending would find no
        // delegate.
        service->setDelegate(delegate);
        // The service is passed as its concrete type, which lets the row's lambda call methods
        // that ServiceBase does not have.
        send(*service, value);
        // Converted to a ServiceBase pointer by the std::function, so S must derive from it. This
        // function keeps no pointer of its own: a caller that ignores the result lets go of the
        // service straight after sending, and a released service calls nothing.
        return service;
    };
}

// The returned reference and the rows in it stay valid until the program's static objects are
// destroyed, which is why serviceCall can hand out references to single rows.
const std::vector<ServiceCall>& catalogue() {
    // A function-local static is initialised once, on the first call, so test tables may look up
    // rows without depending on the order in which other files' statics are set up.
    static const std::vector<ServiceCall> calls = {
        // Account.
        {"e-mail binding with a password", sends<BindEmailService>([](auto& s, const std::string& v) {
             // The value fills the three leading arguments, the password among them. The last one
             // is the fixed text "test", so what a test puts in the value never reaches it.
             s.bindEmailAndPwdAndUseridFromFunc(v, v, v, "test");
         }),
         "/appapi/qxuser/qxuser_user_email_server.php"},
        {"e-mail binding", sends<BindEmailService>([](auto& s, const std::string& v) {
             // The same method without a password goes to a different path from the row above. An
             // empty string would not stand for this case: the row passes no password at all.
             s.bindEmailAndPwdAndUseridFromFunc(v, std::nullopt, v, "test");
         }),
         "/appapi/qxuser/qxuser_email_bd_server.php"},
        {"user information", sends<ChangeUserInforService>([](auto& s, const std::string& v) {
             // This path is also that of the profile save row, which uses another service. A path
             // therefore does not identify a row, and lookups go by name.
             s.getDataTimeTheIdNick(v, v, v, v);
         }),
         "/appapi/qxuser/qxuser_edit_info_server.php"},
        {"activation code", sends<GetActiveCodeService>([](auto& s, const std::string& v) {
             // One value and the fixed "test": the value appears in a single argument here.
             s.getActiveCodeFromFunc(v, "test");
         }),
         "/appapi/qxuser/qxuser_user_actcode_server.php"},
        {"guest account",
         sends<JoinService>([](auto& s, const std::string&) { s.applyJoinFromFunc("test"); }),
         "/appapi/login_server/app_member_login_server.php"},
        {"login", sends<LoginService>([](auto& s, const std::string& v) {
             // Account, password and type all receive the same value, so the type is whatever text
             // the test chose and not one of a fixed set.
             s.loginByAccountAndPwdAndTypeFromFunc(v, v, v, "test");
         }),
         "/appapi/login_server/app_login_server.php"},
        {"profile save", sends<ModifyService>([](auto& s, const std::string& v) {
             // Takes four values as the user information row does, plus the fixed "test", and ends
             // at the same path.
             s.getDataOfIdNickGenderBirthdayFromFunc(v, v, v, v, "test");
         }),
         "/appapi/qxuser/qxuser_edit_info_server.php"},
        {"profile", sends<MyZoneService>([](auto& s, const std::string& v) {
             // Both the user's and the session's argument are filled with the value.
             s.getMyZoneInfoAndSessionFromFunc(v, v, "test");
         }),
         "/reader/bc_reader_bookroom.php"},
        {"password by e-mail", sends<PwdBackByEmailService>([](auto& s, const std::string& v) {
             // The value is the address alone; nothing else in this call varies.
             s.pwdBackByEmailFromFunc(v, "test");
         }),
         "/appapi/qxuser/qxuser_email_upd_pwd_server.php"},
        {"password change", sends<PwdModifyService>([](auto& s, const std::string& v) {
             // User, old and new password are all the same value. A test that reads the request
             // back can tell the fields apart by their names but not by their contents.
             s.pwdModifyUserFromOldToNewFromFunc(v, v, v, "test");
         }),
         "/appapi/qxuser/qxuser_upd_pwd_server.php"},
        {"phone binding poll", sends<ReceivePhoneBindService>([](auto& s, const std::string& v) {
             // The type stays "bind" whatever the caller passes, so this row covers that one kind
             // of poll.
             s.receivePhoneBindMsgAndTypeFromFunc(v, "bind", "test");
         }),
         "/appapi/qxuser/qxuser_mobile_bd_server.php"},
        {"password recovery poll", sends<ReceivePwdBackMsgService>([](auto& s, const std::string&) {
             // The value has no place in this call, but the lambda must still accept it, because
             // sends hands two arguments to each one. The parameter is left unnamed, as in the
             // other rows that do not use it.
             s.receivePwdBackMsgFromFunc("test");
         }),
         "/appapi/qxuser/qxuser_app_send.php"},
        {"version check", sends<VerService>([](auto& s, const std::string&) { s.getVer(); }),
         "/android/appinfo.php"},
        {"feedback", sends<SuggestService>([](auto& s, const std::string& v) { s.getDataContact(v, v); }),
         "/reader/bc_bbs_fankui_interface.php"},

        // A book's pages.
        {"score", sends<AddScoresService>([](auto& s, const std::string& v) { s.getDataTheScores(v, v); }),
         "/reader/tag/bc_book_iwatch.php"},
        {"search by author",
         sends<AuthorNameSearchService>([](auto& s, const std::string& v) { s.getDataPage(v, v); }),
         "/reader/bc_search.php"},
        {"author's works", sends<AuthorService>([](auto& s, const std::string& v) { s.getDataPage(v, v); }),
         "/qxso_author_production.php"},
        {"book lists of a book",
         sends<BookListService>([](auto& s, const std::string& v) { s.getDataPage(v, v); }),
         "/reader/bc_yelist.php"},
        {"search by name",
         sends<BookNameSearchService>([](auto& s, const std::string& v) { s.getDataPage(v, v); }),
         "/reader/bc_search.php"},
        {"one book list", sends<DetailBookListService>([](auto& s, const std::string& v) { s.getData(v); }),
         "/reader/bc_yelist.php"},
        {"cover page", sends<DetailService>([](auto& s, const std::string& v) { s.getDataWhere(v, v); }),
         "/reader/bc_cover.php"},
        {"catalogue", sends<DirectoryService>([](auto& s, const std::string& v) { s.getDataPage(v, v); }),
         "/reader/bc_chapter.php"},
        {"catalogue of a volume",
         sends<ToVidService>([](auto& s, const std::string& v) { s.getDataPageVid(v, v, 3); }),
         "/reader/bc_chapter.php"},
        {"comment wall",
         sends<HotRecommentService>([](auto& s, const std::string& v) { s.getDataPageSize(v, v); }),
         "/reader/comment/bc_reader_comment_wall.php"},
        {"comments", sends<MoreCommentService>([](auto& s, const std::string& v) {
             // All four arguments, the page size and the random number included, take the value as
             // text, so a test may put something there that is not a number.
             s.getDataPagesizeBbsidBbs_rand_num(v, v, v, v);
         }),
         "/reader/bc_bbs.php"},
        {"comment post",
         sends<SubmitService>([](auto& s, const std::string& v) { s.getDataContentUserName(v, v, v); }),
         "/reader/bc_bbs.php"},
        {"tags", sends<TagService>([](auto& s, const std::string& v) { s.getSelectData(v); }),
         "/reader/tag/bc_book_alttag.php"},
        {"tags saved", sends<TagService>([](auto& s, const std::string& v) { s.saveTagsTags(v, v); }),
         "/reader/tag/bc_book_iwatch.php"},
        {"an author's other works",
         sends<TheSecondAuthorNameService>([](auto& s, const std::string& v) { s.getDataPage(v, v); }),
         "/reader/bc_search.php"},

        // The bookstore and the reader.
        {"search results by name", sends<NewSearchResultService>([](auto& s, const std::string& v) {
             // The first of three rows with one service and one path. Only the method called sets
             // them apart, so a test has to look at the request's fields to tell a search by name
             // from the other two.
             s.getBookDataPageIndexPageSize(v, v, v);
         }),
         "/qxso_search_interface.php"},
        {"search results by author", sends<NewSearchResultService>([](auto& s, const std::string& v) {
             // Page index and page size take the value too, just as in the search by name.
             s.getAuthorDataPageIndexPageSize(v, v, v);
         }),
         "/qxso_search_interface.php"},
        {"search results by tag", sends<NewSearchResultService>([](auto& s, const std::string& v) {
             // The tag search completes the three; a change to the shared path has to be made in
             // each of these rows.
             s.getBookTagDataPageIndexPageSize(v, v, v);
         }),
         "/qxso_search_interface.php"},
        {"hot search list", sends<NewSearchService>([](auto& s, const std::string&) { s.getData(); }),
         "/reader/bc_search_interface.php"},
        {"hot words", sends<SearchService>([](auto& s, const std::string&) { s.getData(); }),
         "/reader/bc_search_interface.php"},
        {"suggestions", sends<SearchService>([](auto& s, const std::string& v) { s.getMoreKeys(v); }),
         "/qxso_capacityword.php"},
        {"ranking", sends<RankService>([](auto& s, const std::string& v) { s.getDefaultDataThePage(v, v); }),
         "/reader/bc_storylist.php"},
        {"category list", sends<SortService>([](auto& s, const std::string& v) {
             // Category and page both come from the value. The ranking row above ends at the same
             // path through a different service.
             s.getDefaultDataTheCatagory_IdThePage(v, v, v);
         }),
         "/reader/bc_storylist.php"},
        {"categories", sends<MainAndChildCategoryService>([](auto& s, const std::string&) { s.getData(); }),
         "/reader/bc_category.php"},
        {"home page", sends<HomeService>([](auto& s, const std::string&) { s.getHomePage(); }),
         "/reader/bc_reader_iphone_index.php"},
        {"recommendations", sends<RecommendService>([](auto& s, const std::string&) { s.getData(); }),
         "/reader/bc_columns_recom.php"},
        {"chapter", sends<ReadOnLineService>([](auto& s, const std::string& v) {
             // The service is made without constructor arguments here. The next row passes 2 after
             // its lambda, which sends forwards to the constructor, and then makes the same call
             // to the same path.
             s.getContentOfBookidAndChapterIdFromFunc(v, v, "test");
         }),
         "/reader/bc_showchapter.php"},
        {"chapter opened from a list",
         sends<ReadOnLineService>(
             [](auto& s, const std::string& v) { s.getContentOfBookidAndChapterIdFromFunc(v, v, "test"); },
             2),
         "/reader/bc_showchapter.php"},
        {"reader's catalogue", sends<TurnDirectoryService>([](auto& s, const std::string& v) {
             // Book and volume take the value, while the page index 1 and the page size 40 are
             // fixed numbers that a test's value cannot change.
             s.getOnlineDirectoryOfBookIdAndVidAndPageIndexAndPageSize(v, v, 1, 40);
         }),
         "/reader/bc_chapter.php"},
        // The value is the book's id alone, with no volume.
        {"reader's catalogue of a book without volumes",
         sends<TurnDirectoryService>([](auto& s, const std::string& v) {
             // Leaving the volume out keeps the path, unlike the e-mail binding, where leaving the
             // password out changes it.
             s.getOnlineDirectoryOfBookIdAndVidAndPageIndexAndPageSize(v, std::nullopt, 1, 40);
         }),
         "/reader/bc_chapter.php"},
        {"crash report", sends<LogService>([](auto& s, const std::string& v) { s.postLogError_class(v, v); }),
         "/reader/crash_info_log.php"},

        // The shelf and the banner.
        {"chapter counts", sends<BookMarkService>([](auto& s, const std::string& v) { s.getAllNewMark(v); }),
         "/reader/bc_get_bookinfos.php"},
        {"collect",
         sends<CollectionService>([](auto& s, const std::string& v) { s.collectionWithBookid(v); }),
         "/reader/bc_user_collection.php"},
        {"remove from collection",
         sends<CollectionService>([](auto& s, const std::string& v) { s.cancleCollectionwithColId(v); }),
         "/reader/bc_user_collection.php"},
        {"collection list",
         sends<CollectionService>([](auto& s, const std::string&) { s.getAllCollections(); }),
         "/reader/bc_user_collection.php"},
        {"package list",
         sends<DownLoadDirectoryService>([](auto& s, const std::string& v) { s.getDirectoryPage(v, v); }),
         "/reader/bc_down_chapters.php"},
        {"look history",
         sends<LookHistoryService>([](auto& s, const std::string&) { s.getAllHistoryBooks(); }),
         "/reader/tag/bc_book_userlook.php"},
        {"look history delete",
         sends<LookHistoryService>([](auto& s, const std::string& v) { s.deleteBooks(v); }),
         "/reader/tag/bc_book_deliwatch_book.php"},
        {"seen", sends<SeenService>([](auto& s, const std::string& v) { s.getData(v); }),
         "/reader/tag/bc_book_iwatch.php"},
        {"follow",
         sends<SubscribeService>([](auto& s, const std::string& v) { s.addSubscribeWithBookId(v); }),
         "/reader/bc_reader_update_remind.php"},
        {"unfollow",
         sends<SubscribeService>([](auto& s, const std::string& v) { s.delSubscribeWithBookId(v); }),
         "/reader/bc_reader_update_remind.php"},
        {"followed list",
         sends<SubscribeService>([](auto& s, const std::string&) { s.getAllSubscribeBooks(); }),
         "/reader/bc_reader_update_remind.php"},
        {"updates seen",
         sends<SubscribeService>([](auto& s, const std::string& v) { s.cancleUpdateWithBookId(v); }),
         "/reader/bc_reader_update_remind.php"},
        {"banner ad", sends<AdService>([](auto& s, const std::string&) { s.adStart(); }), "/android/ad.php"},
    };
    // Returned by reference, so a lookup does not copy the rows and their functions.
    return calls;
}

}  // namespace

// The result refers to a row of the table and not to a copy, so it can be kept for the rest of the
// test run. The name itself is read during the call and need not outlive it.
const ServiceCall& serviceCall(std::string_view name) {
    // Searches from the top and stops at the first match. Two rows with the same name would leave
    // the later one unreachable, so names have to be unique.
    for (const ServiceCall& c : catalogue()) {
        // Comparing a string_view with a C string compares the characters, not the pointers, and a
        // part of a name does not match: "login" finds the login row, "log" finds none.
        if (name == c.name) return c;
    }
    // Reached when no row matched. The message quotes the name asked for, so a misspelt row in a
    // test's table can be found from the failure text.
    throw std::out_of_range("no service call named \"" + std::string(name) + "\"");
}

}  // namespace folia::test
