// The sample server's state file: what readers did is found again by a server started on the same
// file, the file is replaced whole at each change, and a file that is not a state file is refused and
// left as it was while the server starts empty.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppRequest.h"
#include "SampleServer.h"
#include "UserState.h"
#include "codec/Digest.h"
#include "foundation/Paths.h"
#include "foundation/Plist.h"
#include "tests/sample_server/ServerProcess.h"
#include "tests/service/ServiceTestEnv.h"
#include "xml/XmlDocument.h"

namespace folia::test {
namespace {

namespace fs = std::filesystem;

// 32 hex digits, the shape of an MD5 digest, which the server's checks demand of imei.
const char* const kDevice = "0123456789abcdef0123456789abcdef";
const char* const kOtherDevice = "fedcba9876543210fedcba9876543210";

// A file that cannot be read counts as a failure and gives an empty text; the test goes on,
// because a function that returns a value cannot use ASSERT.
std::string fileText(const fs::path& file) {
    std::string text;
    EXPECT_TRUE(fnd::Paths::readFile(file, text)) << file;
    return text;
}

// A directory is listed in no fixed order, so the names are sorted to compare with a list. A
// temporary file left behind would show up here.
std::vector<std::string> folderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The requests of the app's account and shelf calls, and what their replies say.
class StateClient {
public:
    // Must be set again after each start, since each server gets a port of its own.
    int port = 0;

    // Expects 200 even for calls that the server turns down: a refused login, for one, is told by
    // the status inside the XML, not by the HTTP status.
    xml::Document call(const std::string& method, const std::string& target, const AppForm& form = {}) {
        const AppReply reply = sendAsApp(port, method, target, form);
        EXPECT_EQ(reply.status, 200) << target;
        return xml::Document::parse(reply.body);
    }
    // The guest account of the device: user id and session.
    std::pair<std::string, std::string> join(const std::string& device) {
        const auto doc = call("POST", "/appapi/login_server/app_member_login_server.php?token=(null)",
                              {{"", "key"}, {"imei", device}});
        const auto lottery = doc.root().child("Lottery");
        return {lottery.attribute("userid"), lottery.attribute("session")};
    }
    // The login reply's status: "100" logged in, "101" refused.
    std::string login(const std::string& phone, const std::string& password) {
        // The login passes "md5_key" where the join passes "key".
        const auto doc = call("POST", "/appapi/login_server/app_login_server.php?token=(null)",
                              {{"", "md5_key"},
                               {"imei", kDevice},
                               {"mobile", phone},
                               {"pwd", password},
                               {"type", "1"},
                               {"forwhere", "sf"},
                               {"sn", "ios_sn"}});
        return doc.root().child("items").attribute("status");
    }
    // The user centre's profile of the account: its uid, empty when the session is not the account's.
    std::string profileUid(const std::string& userid, const std::string& session) {
        // The token is bound to this time and to the user id: the SHA-1 of the two joined, written
        // as hex, is hashed again with MD5. PostTime must carry the same time, or the token would
        // not fit it.
        const std::string time = "1766016012500";
        const auto doc =
            call("POST", "/reader/bc_reader_bookroom.php?user_id=" + userid + "&session=" + session,
                 {{"PostTime", time}, {"PostToken", codec::md5Hex(codec::sha1Hex(time + userid))}});
        return doc.root().attribute("uid");
    }
};

class StateFileTest : public ::testing::Test {
protected:
    void start() {
        // The old server must be gone before the next one is built on the same file. Without this,
        // make_unique would build the new one while the old still lived, and the new one might
        // read the file too early.
        server.reset();
        sample::ServerOptions options;
        options.stateFile = file.string();
        server = std::make_unique<sample::SampleServer>(sample::SampleOperator{}, std::move(options));
        server->log().setSink([](const std::string&) {});
        client.port = server->start(0);
        // ASSERT leaves this helper but not the test that called it.
        ASSERT_GT(client.port, 0);
        useOperatorPlist(server->op().configPlist(client.port));
    }

    // Starts with "&", so it can follow only a query that already has a field.
    std::string user(const std::string& userid, const std::string& session) {
        return "&user_id=" + userid + "&session=" + session;
    }

    // Members are set up in this order: the environment comes first, then the folder under its
    // home, then the file, which is built from the folder.
    ServiceTestEnv env;
    fs::path folder = fnd::Paths::home() / "server";
    fs::path file = folder / "state.plist";
    std::unique_ptr<sample::SampleServer> server;
    StateClient client;
};

TEST_F(StateFileTest, WhatReadersDidIsFoundAgainByTheNextServerOnTheSameFile) {
    start();
    ASSERT_TRUE(server->stateProblem().empty());
    // Starting writes nothing; the file appears with the first change.
    EXPECT_FALSE(fs::exists(file));
    const auto [guest, session] = client.join(kDevice);
    ASSERT_EQ(guest, "8000101");
    const std::string me = user(guest, session);
    EXPECT_EQ(client.call("GET", "/reader/bc_reader_update_remind.php?act=add&bid=10001" + me)
                  .root()
                  .child("SubscriptionId")
                  .text(),
              "1");
    // Follows and collected books draw their ids from one counter: the follow took 1, this book
    // takes 2 and the next follow takes 3.
    EXPECT_EQ(client.call("GET", "/reader/bc_user_collection.php?action=plus&bookid=10002" + me)
                  .root()
                  .attribute("ColId"),
              "2");
    // A follow given up: its id is not handed out again.
    EXPECT_EQ(client.call("GET", "/reader/bc_reader_update_remind.php?act=add&bid=10003" + me)
                  .root()
                  .child("SubscriptionId")
                  .text(),
              "3");
    EXPECT_EQ(client
                  .call("GET", "/reader/bc_reader_update_remind.php?act=minus&user_id=" + guest +
                                   "&id=3&session=" + session)
                  .root()
                  .child("state")
                  .text(),
              "1");
    // Holds non-ASCII text and the characters <, & and ", which must survive the query string, the
    // property list and the XML reply unchanged.
    const std::string comment = "重来一遍也读 <好书> & \"好\"";
    EXPECT_EQ(client
                  .call("GET", "/reader/bc_bbs.php?bid=10001&bbs=pinglun&content=" +
                                   codec::escapeQueryValue(comment) + "&userid=" + guest)
                  .root()
                  .attribute("code"),
              "1");
    EXPECT_EQ(client
                  .call("GET", "/reader/tag/bc_book_iwatch.php?user_id=" + guest +
                                   "&bid=10001&scores=8&session=" + session)
                  .root()
                  .attribute("code"),
              "1");
    EXPECT_EQ(client
                  .call("POST", "/appapi/qxuser/qxuser_upd_pwd_server.php?",
                        {{"", "key"},
                         {"userid", sample::UserState::kDemoUserid},
                         {"pwd_old", sample::UserState::kDemoPassword},
                         {"pwd_new", "654321"}})
                  .root()
                  .child("item")
                  .attribute("message"),
              "密码修改成功");
    // The new password works before the restart too, so a failure after it points to the file.
    EXPECT_EQ(client.login(sample::UserState::kDemoPhone, "654321"), "100");
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"state.plist"});
    // Only its owner reads it: it holds sessions and keys derived from passwords.
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // It keeps no password itself, only a salted key derived from it.
    const std::string stored = fileText(file);
    EXPECT_EQ(stored.find("<string>654321</string>"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("<key>password</key>"), std::string::npos) << stored;
    // The stored key begins with its scheme and the number 100000, so a change to either in the
    // server must be made here as well.
    EXPECT_NE(stored.find("<string>pbkdf2-sha256$100000$"), std::string::npos) << stored;

    // From here on the replies can rest only on what the file holds, as the server that took the
    // changes is gone.
    start();
    ASSERT_TRUE(server->stateProblem().empty());
    // The device's guest account comes back with its session, which the profile still takes.
    EXPECT_EQ(client.join(kDevice), std::make_pair(guest, session));
    EXPECT_EQ(client.profileUid(guest, session), guest);
    EXPECT_EQ(client.login(sample::UserState::kDemoPhone, "654321"), "100");
    // The old password must fail: the stored change wins over the demo account that a server
    // starts with.
    EXPECT_EQ(client.login(sample::UserState::kDemoPhone, sample::UserState::kDemoPassword), "101");

    const std::string coverQuery =
        "&fr_cover_type=1" + me +
        "&bbs=pinglun&bbs_num=8&bbs_rand_num=1&lastchaps=1&ItemCount=3&keyword=keyword";
    EXPECT_EQ(client.call("GET", "/reader/bc_cover.php?bookId=10001" + coverQuery)
                  .root()
                  .child("SubscriptionId")
                  .text(),
              "1");
    // This "1" says that the book is collected; it is not the id, which is 2.
    EXPECT_EQ(client.call("GET", "/reader/bc_cover.php?bookId=10002" + coverQuery)
                  .root()
                  .child("collection")
                  .text(),
              "1");
    // The follow of this book was given up, so the cover has no such element at all.
    EXPECT_FALSE(
        client.call("GET", "/reader/bc_cover.php?bookId=10003" + coverQuery).root().child("SubscriptionId"));
    const auto follows = client.call("GET", "/reader/bc_reader_update_remind.php?act=list" + me);
    std::vector<std::string> followed;
    for (const auto& item : follows.root().children("Item"))
        followed.push_back(item.attribute("id") + " " + item.attribute("bookid"));
    // The whole list is compared, so the follow with id 3 would show if it had come back.
    EXPECT_EQ(followed, std::vector<std::string>{"1 10001"});
    const auto collected = client.call("GET", "/reader/bc_user_collection.php?action=batch_plus_minus" + me);
    EXPECT_EQ(collected.root().child("ColBook").attribute("ColId"), "2");
    EXPECT_EQ(collected.root().child("ColBook").attribute("bookid"), "10002");
    const auto comments =
        client.call("GET", "/reader/bc_bbs.php?bid=10001&bbs=see&bbs_num=40&bbsid=&bbs_rand_num=1");
    // child gives the first match, so the newest comment must come first in the reply.
    const auto newest = comments.root().child("BbsInfos").child("Bbs");
    EXPECT_EQ(newest.attribute("BbsContent"), comment);
    EXPECT_EQ(newest.attribute("UserName"), "书友" + guest);

    // Ids go on from where the last server left them.
    EXPECT_EQ(client.call("GET", "/reader/bc_reader_update_remind.php?act=add&bid=10004" + me)
                  .root()
                  .child("SubscriptionId")
                  .text(),
              "4");
    // The user id counter is stored as well: the first server gave out 8000101, so another device
    // gets 8000102, just as the next follow above got 4 and not the freed 3.
    EXPECT_EQ(client.join(kOtherDevice).first, "8000102");
}

// Each change replaces the file whole: a new file renamed over the old one in the same folder, so that
// a reader of the old file (or a crash in the middle) never sees half of one, and no temporary file
// stays behind.
// A file of the first version kept each password itself: it is read, its passwords still log in, and the
// next change writes the current version, with keys in their place.
TEST_F(StateFileTest, AFileThatKeptPasswordsThemselvesIsReadAndRewrittenWithKeys) {
    sample::UserRecords known;
    sample::Account reader;
    reader.userid = "8000101";
    reader.session = "0123456789abcdef0123456789abcdef";
    reader.mobile = "13911112222";
    known.accounts[reader.userid] = reader;
    // One past the account's own id, so that a new guest could not be given the same one.
    known.nextUserid = 8000102;
    // The old form is made from the current one: the version goes back to 1, and in each account
    // the key gives way to the password itself. The loop works on references, so it alters this
    // list in place.
    fnd::PlistValue old = known.toPlist();
    old.set("version", 1);
    for (auto& account : *old.find("accounts")->arrayItems()) {
        account.erase("passwordKey");
        account.set("password", "secret");
    }
    fs::create_directories(folder);
    ASSERT_TRUE(fnd::Paths::atomicWrite(file, fnd::Plist::write(old)));

    start();
    ASSERT_TRUE(server->stateProblem().empty()) << server->stateProblem();
    EXPECT_EQ(client.login(reader.mobile, "secret"), "100");
    EXPECT_EQ(client.login(reader.mobile, "secret2"), "101");
    // Two logins are all that was asked of the server so far, so the rewrite needs no change to
    // the shelf.
    const std::string stored = fileText(file);
    EXPECT_EQ(stored.find("<string>secret</string>"), std::string::npos) << stored;
    EXPECT_NE(stored.find("<string>pbkdf2-sha256$"), std::string::npos) << stored;
    const auto plist = fnd::Plist::parse(stored);
    ASSERT_TRUE(plist);
    EXPECT_EQ(*plist->find("version")->integer(), sample::UserState::kStateVersion);

    // This start reads the rewritten file, which shows that the key made from the old password
    // still accepts it.
    start();
    EXPECT_EQ(client.login(reader.mobile, "secret"), "100");
}

TEST_F(StateFileTest, EachChangeReplacesTheFileWholeAndLeavesNothingElse) {
    start();
    const auto [guest, session] = client.join(kDevice);
    const std::string before = fileText(file);
    // The open descriptor keeps the old file alive after its name has passed to the new one. Its
    // inode number cannot be reused meanwhile, so the comparison of the two numbers below is
    // reliable.
    const int old = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(old, 0);
    struct stat oldInfo {};
    ASSERT_EQ(::fstat(old, &oldInfo), 0);

    client.call("GET", "/reader/bc_reader_update_remind.php?act=add&bid=10001" + user(guest, session));
    struct stat newInfo {};
    ASSERT_EQ(::stat(file.c_str(), &newInfo), 0);
    EXPECT_NE(newInfo.st_ino, oldInfo.st_ino);
    // Reads as many bytes as the old file had. Had the server written in place, the descriptor
    // would show the new contents and the inode would be the same.
    std::string oldText(static_cast<size_t>(oldInfo.st_size), '\0');
    EXPECT_EQ(::pread(old, oldText.data(), oldText.size(), 0), static_cast<ssize_t>(oldText.size()));
    ::close(old);
    EXPECT_EQ(oldText, before);
    EXPECT_NE(fileText(file), before);
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"state.plist"});

    // A request that changes nothing writes nothing.
    client.call("GET", "/reader/bc_reader_update_remind.php?act=list" + user(guest, session));
    struct stat sameInfo {};
    ASSERT_EQ(::stat(file.c_str(), &sameInfo), 0);
    // A replacement would have come from a second file existing beside this one, and so with
    // another inode number.
    EXPECT_EQ(sameInfo.st_ino, newInfo.st_ino);
}

TEST_F(StateFileTest, AFileThatIsNotAStateFileIsRefusedAndLeftAsItWasAndTheServerStartsEmpty) {
    // A reader whose account the file would hold.
    sample::UserRecords known;
    sample::Account reader;
    reader.userid = "8000101";
    reader.session = "0123456789abcdef0123456789abcdef";
    reader.nickname = "书友8000101";
    reader.mobile = "13911112222";
    const std::string readerPassword = "secret";
    reader.setPassword(readerPassword);
    known.accounts[reader.userid] = reader;
    known.guestOfDevice[kDevice] = reader.userid;
    known.follows[reader.userid].push_back(sample::Follow{"1", "10001", false});
    // The follow above uses id 1, so the counter stands at 2.
    known.nextId = 2;
    known.nextUserid = 8000102;
    const fnd::PlistValue good = known.toPlist();
    const std::string goodText = fnd::Plist::write(good);
    std::string why;
    // The unaltered records must be accepted, so that each refusal below comes from the one thing
    // its case changes.
    ASSERT_TRUE(sample::UserRecords::fromPlist(good, why)) << why;

    // Works on a copy of the good list each time, so no case carries over into the next.
    const auto changed = [&](const auto& change) {
        fnd::PlistValue plist = good;
        change(plist);
        return fnd::Plist::write(plist);
    };
    // Each case pairs a file's text with the reason that the server must give. The reason names
    // the place in the list, as in accounts[0].passwordKey for the first account. Version 3 is
    // refused, while version 1 is read, as the test of the older file shows.
    const struct {
        const char* name;
        std::string text;
        const char* why;
    } cases[] = {
        {"cut short", goodText.substr(0, goodText.size() / 2), "it is not a property list"},
        {"empty", "", "it is not a property list"},
        {"another format", "{\"version\": 1, \"accounts\": []}\n", "it is not a property list"},
        {"another property list", fnd::Plist::write(fnd::PlistValue::stringArray({"8000101"})),
         "it is not a state file of this server: the file is not a dictionary"},
        {"another version", changed([](fnd::PlistValue& p) { p.set("version", 3); }), "version 3 is not 2"},
        {"no accounts", changed([](fnd::PlistValue& p) { p.erase("accounts"); }), "accounts is missing"},
        {"a counter that is text", changed([](fnd::PlistValue& p) { p.set("nextId", "2"); }),
         "nextId is not an integer"},
        {"a password that is a number",
         changed([](fnd::PlistValue& p) { (*p.find("accounts")->arrayItems())[0].set("passwordKey", 5); }),
         "accounts[0].passwordKey is not a string"},
        {"follows that are not a list",
         changed([](fnd::PlistValue& p) { p.find("follows")->set("8000101", fnd::PlistValue::dict()); }),
         "follows.8000101 is not an array"},
    };
    fs::create_directories(folder);
    // Kept outside the server's folder, so that the folder listing still expects the state file
    // alone.
    const fs::path errors = fnd::Paths::home() / "server.err";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fnd::Paths::atomicWrite(file, c.text));
        {
            // The inner block ends the process: its destructor sends SIGTERM and waits, so both
            // files are final when they are read below.
            ServerProcess process({"--state", file.string()}, errors);
            ASSERT_GT(process.port, 0);
            client.port = process.port;
            // The server is another process, so the plist comes from a default SampleOperator
            // here, given the port that the process reported.
            useOperatorPlist(sample::SampleOperator{}.configPlist(process.port));
            // Empty: the file's reader is unknown and the device gets a new guest; the demo account is
            // there, and what the server learns now (a login, a guest) does not go to the file.
            EXPECT_EQ(client.login(reader.mobile, readerPassword), "101");
            EXPECT_EQ(client.login(sample::UserState::kDemoPhone, sample::UserState::kDemoPassword), "100");
            const auto [guest, session] = client.join(kDevice);
            // The new guest gets the same id as the file's reader, because an empty server counts
            // from 8000101 too. The session is what tells the two apart.
            EXPECT_EQ(guest, "8000101");
            EXPECT_NE(session, reader.session);
            client.call("GET",
                        "/reader/bc_reader_update_remind.php?act=add&bid=10002" + user(guest, session));
        }
        const std::string said = fileText(errors);
        EXPECT_NE(said.find("folia-sample-server: the state file " + file.string() + " is refused: "),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find(c.why), std::string::npos) << said;
        EXPECT_NE(said.find("The server starts empty and leaves the file as it is."), std::string::npos)
            << said;
        // The login, the guest and the follow above were all changes, yet the file must still
        // match to the byte.
        EXPECT_EQ(fileText(file), c.text);
        EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"state.plist"});
    }

    // The same file, whole, is taken.
    ASSERT_TRUE(fnd::Paths::atomicWrite(file, goodText));
    // The error file is emptied when the process starts, so the refusals of the cases above are
    // gone and "refused" could come from this process alone.
    ServerProcess process({"--state", file.string()}, errors);
    client.port = process.port;
    useOperatorPlist(sample::SampleOperator{}.configPlist(process.port));
    // The device is tied to the reader's account in the file, so the join returns that account and
    // its session rather than a new guest.
    EXPECT_EQ(client.join(kDevice), std::make_pair(reader.userid, reader.session));
    EXPECT_EQ(client.login(reader.mobile, readerPassword), "100");
    EXPECT_EQ(fileText(errors).find("refused"), std::string::npos);
}

}  // namespace
}  // namespace folia::test
