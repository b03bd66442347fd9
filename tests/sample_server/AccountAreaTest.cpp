// The account host's login as the sample server answers it, reply text and all.
#include <gtest/gtest.h>

#include <memory>

#include "SampleServer.h"
#include "UserState.h"
#include "service/OperatorConfig.h"
#include "tests/service/ServiceProbe.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/support/Spin.h"
#include "util/Utils.h"
#include "xml/XmlDocument.h"

namespace folia::test {
namespace {

// Runs each login against a server of its own on the loopback address and hands back the reply
// text, so that a test can compare single attributes. env is declared before the server, so it is
// built first and destroyed last.
class AccountAreaTest : public ::testing::Test {
protected:
    // The order matters: the operator's plist is made from the port that start returns, and login
    // reads both the port and the signing secret of the installed configuration.
    AccountAreaTest() {
        server.log().setSink([](const std::string&) {});
        port = server.start(0);
        useOperatorPlist(server.op().configPlist(port));
    }

    // The reply text of a signed login, sent with the app's fields in the app's order.
    std::string login(const std::string& account, const std::string& password, const std::string& type) {
        auto probe = std::make_shared<ServiceProbe>();
        probe->setDelegate(delegate);
        // One delegate serves all logins of a test. Without this clearing, the end recorded for
        // the previous login would satisfy the wait below before the new reply is in.
        delegate->events.clear();
        probe->InitOptionURL("http://127.0.0.1:" + std::to_string(port) +
                             "/appapi/login_server/app_login_server.php?token=(null)");
        // The signature fields are added before the account fields, which keeps them first in the
        // form.
        Utils::addParamForServiceKeyNameTimeNameAndKey(*probe, "md5_key", "timestamp",
                                                       OperatorConfig::current().signingSecret);
        for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{{"imei", "device"},
                                                                                         {"mobile", account},
                                                                                         {"pwd", password},
                                                                                         {"type", type},
                                                                                         {"forwhere", "sf"},
                                                                                         {"sn", "ios_sn"}})
            probe->addParamWithValue(key, value);
        probe->sendPost();
        // An ASSERT cannot be used in a function that returns a value, so a timeout is recorded as
        // a failure and the code goes on. With nothing parsed the caller gets an empty string.
        EXPECT_TRUE(spinUntil([&] { return delegate->ended(); }));
        return probe->parsed.empty() ? std::string() : probe->parsed.back();
    }

    ServiceTestEnv env;
    sample::SampleServer server;
    int port = 0;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

// A refusal carries every attribute a login reply has, each non-empty where the app needs it to show
// the message, and none of them is an account's own.
TEST_F(AccountAreaTest, ARefusedLoginCarriesTheMessageAndCodeWithNoAccountsValues) {
    const struct {
        const char* account;
        const char* password;
        const char* type;
        const char* mobile;
        const char* email;
    } cases[] = {
        {sample::UserState::kDemoPhone, "654321", "1", sample::UserState::kDemoPhone, ""},
        {sample::UserState::kDemoPhone, "", "1", sample::UserState::kDemoPhone, ""},
        {"13900000000", sample::UserState::kDemoPassword, "1", "13900000000", ""},
        {"nobody@example.com", sample::UserState::kDemoPassword, "2", "", "nobody@example.com"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " / " + c.password);
        const std::string reply = login(c.account, c.password, c.type);
        const auto doc = xml::Document::parse(reply);
        const auto items = doc.root().child("items");
        // The checks below read from this element, so the test stops here with the whole reply in
        // the message if it is missing.
        ASSERT_TRUE(items) << reply;
        EXPECT_EQ(items.optionalAttribute("status"), "101");
        EXPECT_EQ(items.optionalAttribute("message"), "用户名或密码错误");
        EXPECT_EQ(items.optionalAttribute("userid"), "0");
        EXPECT_EQ(items.optionalAttribute("session"), "0");
        EXPECT_EQ(items.optionalAttribute("mobile"), c.mobile);
        EXPECT_EQ(items.optionalAttribute("email"), c.email);
    }
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list. A refused login is an ordinary answer and must leave nothing in the problem log.
    EXPECT_TRUE(server.log().allProblems().empty()) << server.log().allProblems().front();

    // The right password is answered with the account itself.
    const auto doc =
        xml::Document::parse(login(sample::UserState::kDemoPhone, sample::UserState::kDemoPassword, "1"));
    EXPECT_EQ(doc.root().child("items").optionalAttribute("status"), "100");
    EXPECT_EQ(doc.root().child("items").optionalAttribute("userid"), sample::UserState::kDemoUserid);
}

}  // namespace
}  // namespace folia::test
