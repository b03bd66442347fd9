/*
 * Sends service calls with values full of URL syntax and checks that the server parses each one
 * back unchanged. A row names an entry of the call catalogue and lists the query and form fields
 * it must carry; call() adds the entry's path and send function, and expectReadBack() sends it,
 * waits for the request and compares the fields. The constructor stores the same value as user id,
 * session and token, so a field filled from the defaults is held to the same expectation as one
 * filled from an argument. Only the request is checked, not the reply or how the call ends.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "account/MyZoneService.h"
#include "codec/Escape.h"
#include "foundation/Defaults.h"
#include "net/HttpRequest.h"
#include "shelf/FileDownload2.h"
#include "tests/service/ServiceCalls.h"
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

// A name alone, as in {"page"}, expects kValue; a second member, as in {"vid", "3"}, expects that
// text instead.
struct Expected {
    std::string name;
    std::string value = kValue;
    // Applies to one field at a time, so a row may mix both kinds. value itself stays UTF-8 in
    // either case.
    Bytes bytes = Bytes::Utf8;
};

struct Call {
    std::string name;
    // Returns the object that must stay alive during the request. The type is fnd::Object and not
    // a service, because the package file row returns a bare HTTP request.
    std::function<std::shared_ptr<fnd::Object>()> send;
    std::string path;
    std::vector<Expected> query;
    std::vector<Expected> form{};
};

// Expected exactly once in the query of each request, also when the call posts a form. Apart from
// the length of enc, their values are checked only by the device test.
const char* const kSuffixFields[] = {"soft_id", "ver", "platform", "placeid", "sysname",
                                     "sysvers", "mod", "imei",     "enc"};

// Shows a value that broke out of its field: an unescaped "7&user_id=evil" in bid would add a
// user_id, giving 2 where a row expects 1.
size_t countOf(const Fields& fields, const std::string& name) {
    size_t n = 0;
    for (const auto& [key, value] : fields) n += key == name;
    return n;
}

// Returns the first match. An absent field gives nullopt and an empty one "", a difference the
// ranking row needs for its empty cid.
std::optional<std::string> valueOf(const Fields& fields, const std::string& name) {
    for (const auto& [key, value] : fields) {
        if (key == name) return value;
    }
    return std::nullopt;
}

// Works on its own copy and changes spaces only. In kValue that turns "/.. 书" into "/.._书" and
// leaves the control character alone.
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
        // The same text the calls get as their argument, so a row can expect kValue without
        // knowing which of the two sources filled the field.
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

    // The catalogue's call of that name, sent with the value, and the fields it must carry.
    Call call(std::string_view name, std::vector<Expected> query, std::vector<Expected> form = {},
              std::string value = kValue) {
        // The lambda below keeps a reference to this entry, so serviceCall() must return one that
        // outlives the row. The value is captured by copy because the parameter is gone once this
        // function returns.
        const ServiceCall& c = serviceCall(name);
        return {c.name, [this, &c, value] { return c.send(value, delegate); }, c.path, std::move(query),
                std::move(form)};
    }

    // Sends the call and checks every named value against the request the server received: the path
    // as built, each field once with its value whole, the device suffix whole behind them.
    void expectReadBack(const Call& c) {
        SCOPED_TRACE(c.name);
        // Without this, a request of the previous row would satisfy the wait below and be checked
        // in place of this one.
        server.clearRequests();
        auto keep = c.send();
        // There is nothing to compare without a request, so ASSERT leaves the function; the
        // caller's loop still goes on to the next row.
        ASSERT_TRUE(spinUntil([&] { return server.requestCount() > 0; }));
        const FixtureRequest got = server.lastRequest();
        EXPECT_EQ(got.path, c.path) << got.query;
        const auto check = [&](const Fields& fields, const std::vector<Expected>& expected) {
            for (const Expected& e : expected) {
                SCOPED_TRACE(e.name);
                EXPECT_EQ(countOf(fields, e.name), 1u) << got.query;
                std::optional<std::string> value = valueOf(fields, e.name);
                // The server hands over raw bytes, so a GB18030 field is converted to UTF-8 before
                // the comparison. The target encoding comes first in the arguments.
                if (value && e.bytes == Bytes::Gb18030) {
                    value = codec::convertEncoding(*value, "UTF-8", "GB18030");
                }
                // An absent field stays nullopt, which equals no string, so it fails here without
                // being dereferenced.
                EXPECT_EQ(value, e.value) << got.query;
            }
        };
        check(got.queryFields, c.query);
        check(got.formFields, c.form);
        // The suffix follows the call's own fields, so it also reveals a value that cut the
        // address short: after an unescaped "#" these names would be missing from the query.
        for (const char* name : kSuffixFields) {
            EXPECT_EQ(countOf(got.queryFields, name), 1u) << name << " in " << got.query;
        }
        // Checks the length only. A missing enc becomes "", whose size 0 fails as well.
        EXPECT_EQ(valueOf(got.queryFields, "enc").value_or("").size(), 18u) << got.query;
    }

    ServiceTestEnv env;
    FixtureServer server;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(RequestEscapingTest, EveryAccountCallSendsEachValueWhole) {
    const std::string& v = kValue;
    // The first list holds query fields and the second form fields, so a value sent in the wrong
    // part is counted 0 times and fails. PostToken is computed with the service's own function,
    // and matches only if the call used the same two inputs. In the feedback row the content and
    // contact arrive as GB18030, while user_id and session stay UTF-8.
    const std::vector<Call> calls = {
        call("e-mail binding with a password", {}, {{"pwd"}, {"email"}, {"userid"}}),
        call("e-mail binding", {}, {{"email"}, {"userid"}}),
        call("user information", {}, {{"key"}, {"timestamp"}, {"userid"}, {"nickname"}}),
        call("activation code", {}, {{"userid"}}),
        call("guest account", {{"token"}}),
        call("login", {{"token"}}, {{"mobile"}, {"pwd"}, {"type"}}),
        call("profile save", {}, {{"userid"}, {"nickname"}, {"gender"}, {"birthday"}}),
        call("profile", {{"user_id"}, {"session"}},
             {{"PostToken", MyZoneService::postToken("1766016012500", v)}}),
        call("password by e-mail", {}, {{"email"}}),
        call("password change", {}, {{"userid"}, {"pwd_old"}, {"pwd_new"}}),
        call("phone binding poll", {}, {{"userid"}}),
        call("feedback",
             {{"content", v, Bytes::Gb18030}, {"contact", v, Bytes::Gb18030}, {"user_id"}, {"session"}}),
    };
    for (const Call& c : calls) expectReadBack(c);
}

TEST_F(RequestEscapingTest, EveryBookPageCallSendsEachValueWhole) {
    // The volume is the one field here with a fixed expectation, "3"; the others must return the
    // full kValue, even page numbers, which travel as text.
    const std::vector<Call> calls = {
        call("score", {{"user_id"}, {"bid"}, {"scores"}, {"session"}}),
        call("search by author", {{"keyword"}, {"page"}}),
        call("author's works", {{"authorid"}, {"pageindex"}}),
        call("book lists of a book", {{"bookId"}, {"pageIndex"}}),
        call("search by name", {{"keyword"}, {"page"}}),
        call("one book list", {{"yelistid"}}),
        call("cover page", {{"bookId"}, {"fr_cover_type"}, {"user_id"}, {"session"}}),
        call("catalogue", {{"bookId"}, {"pageIndex"}}),
        call("catalogue of a volume", {{"bookId"}, {"pageIndex"}, {"vid", "3"}}),
        call("comment wall", {{"starttime"}, {"pagesize"}, {"user_id"}}),
        call("comments", {{"bid"}, {"bbs_num"}, {"bbsid"}, {"bbs_rand_num"}}),
        call("comment post", {{"bid"}, {"content"}, {"userid"}}),
        call("tags", {{"bid"}, {"user_id"}, {"session"}}),
        call("tags saved", {{"bid"}, {"user_id"}, {"tag"}, {"session"}}),
        call("an author's other works", {{"author_id"}, {"page"}}),
    };
    for (const Call& c : calls) expectReadBack(c);
}

TEST_F(RequestEscapingTest, EveryBookstoreAndReaderCallSendsEachValueWhole) {
    // Fields with a literal, such as action or fr_read_type, do not come from the value sent. An
    // expected "" for cid means the field must be present once and empty, not left out.
    const std::vector<Call> calls = {
        call("search results by name", {{"keyword"}, {"pagesize"}, {"pageindex"}, {"action", "bookname"}}),
        call("search results by tag", {{"keyword"}, {"pagesize"}, {"pageindex"}}),
        call("ranking", {{"item"}, {"pageIndex"}, {"cid", ""}}),
        call("suggestions", {{"key"}}),
        call("category list", {{"item"}, {"cid"}, {"pageIndex"}}),
        call("chapter", {{"bookId"}, {"chapterid"}, {"user_id"}}),
        call("chapter opened from a list", {{"bookId"}, {"chapterid"}, {"fr_read_type", "2"}, {"user_id"}}),
        call("reader's catalogue", {{"bookId"}, {"vid"}, {"pageIndex", "1"}, {"pagesize", "40"}}),
        // A path for the book's id stays one value.
        call("reader's catalogue of a book without volumes", {{"bookId", "../../x"}}, {}, "../../x"),
        call("crash report", {{"error_class"}}, {{"error_info"}}),
    };
    for (const Call& c : calls) expectReadBack(c);
}

TEST_F(RequestEscapingTest, EveryShelfCallSendsEachValueWhole) {
    const std::string& v = kValue;
    const std::vector<Call> calls = {
        call("chapter counts", {{"bookId"}}),
        call("collect", {{"bookid"}, {"user_id"}, {"session"}}),
        call("remove from collection", {{"col_id"}, {"user_id"}, {"session"}}),
        call("collection list", {{"user_id"}, {"session"}}),
        call("package list", {{"bookId"}, {"pageIndex"}}),
        {"package file",
         [&]() -> std::shared_ptr<fnd::Object> {
             // Not a catalogue call: the address is built by the static function and requested
             // directly. Returning the request lets expectReadBack() hold it until the server has
             // seen it.
             auto request =
                 net::HttpRequest::requestWithURL(FileDownload2::urlOfBookIdBagIdListUrl(v, "2", {}));
             request->startAsynchronous();
             return request;
         },
         "/reader/bc_chapter_download.php",
         {{"bid"}, {"zid", "31"}}},
        call("look history", {{"user_id"}, {"session"}}),
        call("look history delete", {{"bid"}, {"user_id"}, {"session"}}),
        call("seen", {{"user_id"}, {"bid"}, {"session"}}),
        call("follow", {{"bid"}, {"user_id"}, {"session"}}),
        call("unfollow", {{"user_id"}, {"id"}, {"session"}}),
        call("followed list", {{"user_id"}, {"session"}}),
        call("updates seen", {{"user_id"}, {"bid"}, {"session"}}),
    };
    for (const Call& c : calls) expectReadBack(c);
}

// The device's own facts are values too: a model name with "&" in it, a system name with blanks.
TEST_F(RequestEscapingTest, TheDeviceSuffixSendsEachValueWhole) {
    // Starts from the sample facts and replaces three, so the remaining suffix fields keep usable
    // values. The device must be configured before the probe sends, or the request would carry the
    // old facts.
    auto facts = sampleDeviceFacts();
    facts["machine"] = "iPhone3,1";
    facts["systemName"] = kValue;
    facts["systemVersion"] = kValue;
    dev::Device::current().configure(facts);
    // The expected model contains a literal "&"; unescaped, mod would read back as "iPhone_4G_AT".
    // The system name and version come back with their space as an underscore and the rest of
    // kValue intact.
    const Call probe = {"any call",
                        [&] {
                            // The address already has a query, so this also checks that the suffix
                            // is joined behind a=1 without altering it.
                            auto s = make<ServiceProbe>();
                            s->send(server.url("/x.php?a=1"));
                            return s;
                        },
                        "/x.php",
                        {{"a", "1"},
                         {"mod", "iPhone_4G_AT&T"},
                         {"sysname", blanksToUnderscores(kValue)},
                         {"sysvers", blanksToUnderscores(kValue)}}};
    expectReadBack(probe);
}

}  // namespace
}  // namespace folia::test
