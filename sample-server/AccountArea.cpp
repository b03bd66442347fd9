/*
 * Answers account calls from one shared UserState, taking its lock before an account is read or
 * changed. Signed calls go through addSigned, which does the checks and the locking, so their
 * actions hold only account logic; the other handlers do both for themselves. Phone binding spans
 * several calls: a code is issued, its SMS shows up in the outbox or is marked received, and the
 * next poll confirms it and uses the code up. Handlers keep a reference to the context, which must
 * outlive the router.
 */
#include "AccountArea.h"

#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>

#include "AreaSupport.h"
#include "RequestChecks.h"
#include "codec/Digest.h"
#include "codec/Escape.h"

namespace sample {
namespace {

// Draws one number from 0 to 15 for each digit. The generator is shared between calls and changes
// with each draw, hence the mutex. Callers here already hold the users lock, so this function must
// not take that one too.
std::string randomHex(size_t digits) {
    static std::mutex mutex;
    static std::mt19937 random{std::random_device{}()};
    static constexpr char kHex[] = "0123456789abcdef";
    std::lock_guard lock(mutex);
    std::uniform_int_distribution<int> digit(0, 15);
    std::string out;
    for (size_t i = 0; i < digits; ++i) out.push_back(kHex[digit(random)]);
    return out;
}

std::string form(const SampleRequest& request, const char* name) {
    return request.formValue(name).value_or("");
}

// The attributes are pasted straight after the element name, so they must bring their own leading
// space and escaping, as attribute() gives them. An empty string gives an element without
// attributes.
SampleReply child(const char* element, const std::string& attributes) {
    return xmlReply(std::string("<root><") + element + attributes + "/></root>");
}

SampleReply refused() {
    return xmlReply("<root><error/></root>");
}

// A login refused (an unknown account or a wrong password), answered as the operator answers it: every
// attribute of a login reply is there, so that the app shows the message; the account attributes hold
// no account's values, only placeholders and the login as it was typed.
SampleReply loginRefused(const std::string& login, bool byEmail) {
    return child("items", attribute("status", "101") + attribute("message", "用户名或密码错误") +
                              attribute("userid", "0") + attribute("session", "0") +
                              attribute("mobile", byEmail ? "" : login) +
                              attribute("email", byEmail ? login : ""));
}

// The feedback text, sent as GB18030 bytes, in UTF-8; as received when it does not convert.
std::string fromGb18030(const std::string& bytes) {
    return codec::convertEncoding(bytes, "UTF-8", "GB18030").value_or(bytes);
}

// Whether the outbox holds a message whose body is exactly that text.
bool outboxHolds(const std::string& file, const std::string& body) {
    // An empty name means there is no outbox to search. A file that cannot be opened also gives
    // false, since the first getline fails.
    if (file.empty()) return false;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // The whole line must match, with or without a space after the colon, so code 3535 is not
        // found in a line ending in 35351. Each call reads the file afresh, so a later poll sees
        // messages added meanwhile.
        if (line == "Body:" + body || line == "Body: " + body) return true;
    }
    return false;
}

// A made-up number for a guest whose phone binding arrives: the sender's number is not in the outbox.
std::string numberFor(const std::string& userid) {
    // The last four characters of the userid, padded on the left with zeros, complete an
    // eleven-digit number: 12 gives 13900000012 and 10023 gives 13900000023.
    std::string digits = userid.size() >= 4 ? userid.substr(userid.size() - 4) : userid;
    while (digits.size() < 4) digits.insert(digits.begin(), '0');
    return "1390000" + digits;
}

// The birthday the edit sends as eight digits, written "yyyy-MM-dd"; nothing when it is not one.
std::optional<std::string> birthdayText(const std::string& digits) {
    if (digits.size() != 8 || !allDigits(digits)) return std::nullopt;
    return digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" + digits.substr(6, 2);
}

using Action = std::function<SampleReply(const SampleRequest&, UserState&, std::vector<std::string>&)>;

// A signed account call: the suffix, the signature and the form fields are checked before the action
// runs under the state's lock.
void addSigned(Router& router, SampleContext& context, const std::string& path,
               const std::string& signatureField, std::vector<std::string> fields, Action action) {
    // The handler owns its copies of the field list and the action, because it runs long after
    // addSigned has returned.
    router.add("POST", path,
               [&context, signatureField, fields = std::move(fields), action = std::move(action)](
                   const SampleRequest& request, std::vector<std::string>& problems) {
                   appendProblems(problems, RequestChecks::suffix(request, context.op));
                   appendProblems(problems, RequestChecks::signature(request, context.op, signatureField));
                   appendProblems(problems, RequestChecks::formFields(request, fields));
                   if (!problems.empty()) return refused();
                   // Held until the action returns, so actions work on the state directly and take
                   // no lock on it themselves.
                   std::lock_guard lock(context.users.mutex);
                   return action(request, context.users, problems);
               });
}

// One poll of the phone binding, called with the state locked. It answers send_action 20 for an
// unknown account, 30 while the SMS is awaited and 10 once it has arrived.
SampleReply bindState(UserState& users, const std::string& userid, std::vector<std::string>& problems) {
    Account* account = users.account(userid);
    if (!account) {
        problems.push_back("phone binding: unknown userid");
        return child("Item", attribute("send_action", "20") + attribute("send_content", "帐号不存在"));
    }
    // The outbox is searched only when a code is waiting and no mark is set yet; a mark makes the
    // search needless.
    if (!account->bindSmsReceived && !account->actCode.empty()) {
        // For userid 10023 and code 3535 the tail is 10023.3535, which ties a message to one
        // account and one code. Either prefix will do.
        const std::string tail = account->userid + "." + account->actCode;
        account->bindSmsReceived = outboxHolds(users.outboxFile, "MYKHDZC" + tail) ||
                                   outboxHolds(users.outboxFile, "MYKHDBD" + tail);
    }
    if (!account->bindSmsReceived)
        return child("Item", attribute("send_action", "30") + attribute("send_content", "正在等待短信"));
    if (account->mobile.empty()) account->mobile = numberFor(account->userid);
    // Clearing both ends this binding. The SMS line stays in the outbox, but with no code left to
    // match, later polls answer 30 until a new code's SMS arrives or the mark is set again.
    account->actCode.clear();
    account->bindSmsReceived = false;
    return child("Item", attribute("send_action", "10") + attribute("send_content", "手机绑定成功") +
                             attribute("mobile", account->mobile));
}

}  // namespace

void AccountArea::install(Router& router, SampleContext& context) {
    // Guest join: an imei leads to one account, made on the first call and given back with the
    // same userid on later ones. It is registered without addSigned because it also requires a
    // token in the query.
    router.add("POST", "/appapi/login_server/app_member_login_server.php",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   appendProblems(problems, RequestChecks::suffix(request, context.op));
                   appendProblems(problems, RequestChecks::queryFields(request, {"token"}));
                   appendProblems(problems, RequestChecks::signature(request, context.op, "key"));
                   appendProblems(problems, RequestChecks::formFields(request, {"imei"}));
                   if (!problems.empty()) return refused();
                   UserState& users = context.users;
                   std::lock_guard lock(users.mutex);
                   const std::string imei = form(request, "imei");
                   // Indexing adds an empty entry for a device not seen before, and the empty
                   // userid marks it as new. Being a reference, it lets the entry be filled in
                   // place below.
                   std::string& userid = users.guestOfDevice[imei];
                   if (userid.empty()) {
                       Account guest;
                       guest.userid = std::to_string(users.nextUserid++);
                       guest.session = randomHex(32);
                       guest.nickname = "书友" + guest.userid;
                       users.accounts[guest.userid] = guest;
                       userid = guest.userid;
                   }
                   const Account& account = users.accounts[userid];
                   return child("Lottery", attribute("userid", account.userid) +
                                               attribute("session", account.session) +
                                               attribute("nickname", account.nickname));
               });

    addSigned(router, context, "/appapi/login_server/app_login_server.php", "md5_key",
              {"imei", "mobile", "pwd", "type", "forwhere", "sn"},
              [](const SampleRequest& request, UserState& users, std::vector<std::string>& problems) {
                  const std::string type = form(request, "type");
                  if (type != "1" && type != "2") problems.push_back("login: type is not 1 or 2");
                  const std::string login = form(request, "mobile");
                  Account* account = users.accountByLogin(login, type == "2");
                  if (!account || !account->passwordIs(form(request, "pwd")))
                      return loginRefused(login, type == "2");
                  // Each login replaces the session, so the profile call then refuses the earlier
                  // one. This comes after the password test, so a failed login leaves the current
                  // session working.
                  account->session = randomHex(32);
                  return child("items", attribute("status", "100") + attribute("message", "登录成功") +
                                            attribute("userid", account->userid) +
                                            attribute("session", account->session) +
                                            attribute("mobile", account->mobile) +
                                            attribute("email", account->email));
              });

    router.add("POST", "/reader/bc_reader_bookroom.php",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   appendProblems(problems, RequestChecks::suffix(request, context.op));
                   appendProblems(problems, RequestChecks::formFields(request, {"PostTime", "PostToken"}));
                   const std::string userid = field(request, "user_id");
                   if (!problems.empty()) return refused();
                   // The expected token is the MD5 hex of the SHA-1 hex text, not of its raw
                   // bytes. PostTime comes from the form and user_id from the query, joined with
                   // nothing between: 1700 and 12 are hashed as 170012.
                   if (form(request, "PostToken") !=
                       codec::md5Hex(codec::sha1Hex(form(request, "PostTime") + userid))) {
                       problems.push_back("profile: PostToken does not match PostTime and user_id");
                       return xmlReply("<root/>");
                   }
                   UserState& users = context.users;
                   std::lock_guard lock(users.mutex);
                   const Account* account = users.account(userid);
                   if (!account || account->session != field(request, "session")) {
                       problems.push_back("profile: unknown user_id or wrong session");
                       return xmlReply("<root/>");
                   }
                   return xmlReply("<root" + attribute("account", account->mobile) +
                                   attribute("email", account->email) + attribute("uid", account->userid) +
                                   attribute("nickname", account->nickname) +
                                   attribute("gender", account->gender) +
                                   attribute("birthday", account->birthday) + "/>");
               });

    addSigned(router, context, "/appapi/qxuser/qxuser_edit_info_server.php", "key", {"userid"},
              [](const SampleRequest& request, UserState& users, std::vector<std::string>& problems) {
                  Account* account = users.account(form(request, "userid"));
                  if (!account) return child("item", attribute("message", "帐号不存在"));
                  // Only fields that were sent are changed. formValue tells a missing nickname,
                  // which keeps the old one, from an empty one, which replaces it; form() would
                  // make them look alike.
                  if (auto nick = request.formValue("nickname")) account->nickname = *nick;
                  if (auto gender = request.formValue("gender")) {
                      if (*gender != "1" && *gender != "2") problems.push_back("edit: gender is not 1 or 2");
                      account->gender = *gender;
                  }
                  if (auto birthday = request.formValue("birthday")) {
                      auto text = birthdayText(*birthday);
                      if (!text) {
                          problems.push_back("edit: birthday is not eight digits");
                          return child("item", attribute("message", "生日格式错误"));
                      }
                      account->birthday = *text;
                  }
                  return child("item", attribute("message", "修改成功"));
              });

    addSigned(router, context, "/appapi/qxuser/qxuser_upd_pwd_server.php", "key",
              {"userid", "pwd_old", "pwd_new"},
              [](const SampleRequest& request, UserState& users, std::vector<std::string>&) {
                  Account* account = users.account(form(request, "userid"));
                  if (!account || !account->passwordIs(form(request, "pwd_old")))
                      return child("item", attribute("message", "原密码错误"));
                  account->setPassword(form(request, "pwd_new"));
                  return child("item", attribute("message", "密码修改成功"));
              });

    addSigned(router, context, "/appapi/qxuser/qxuser_user_actcode_server.php", "key", {"userid"},
              [](const SampleRequest& request, UserState& users, std::vector<std::string>& problems) {
                  Account* account = users.account(form(request, "userid"));
                  if (!account) {
                      problems.push_back("activation code: unknown userid");
                      return child("Lottery", "");
                  }
                  // Four hex digits give 0 to 65535; the remainder by 9000 plus 1000 lies between
                  // 1000 and 9999, so the code has four digits without padding. For ffff, 65535
                  // leaves 2535 and the code is 3535.
                  account->actCode = std::to_string(1000 + std::stoi(randomHex(4), nullptr, 16) % 9000);
                  // A mark left from before would otherwise confirm the new code without its SMS.
                  account->bindSmsReceived = false;
                  return child("Lottery",
                               attribute("act_code", account->actCode) + attribute("mobile", "10690001"));
              });

    // Both paths poll the same binding, so whichever is asked first after the SMS arrives confirms
    // it and uses up the code.
    for (const char* path :
         {"/appapi/qxuser/qxuser_mobile_bd_server.php", "/appapi/qxuser/qxuser_app_new_send.php"}) {
        addSigned(router, context, path, "key", {"userid"},
                  [](const SampleRequest& request, UserState& users, std::vector<std::string>& problems) {
                      return bindState(users, form(request, "userid"), problems);
                  });
    }

    // Marks the binding SMS of an account received, for runs without an outbox.
    router.add("GET", "/sample/sms_received",
               [&context](const SampleRequest& request, std::vector<std::string>&) {
                   std::lock_guard lock(context.users.mutex);
                   // The mark alone lets the next poll confirm, without a search of the outbox. It
                   // has to be set after the code is asked for, because issuing a code clears it.
                   Account* account = context.users.account(field(request, "userid"));
                   if (account) account->bindSmsReceived = true;
                   return xmlReply("<root" + attribute("marked", account ? "1" : "0") + "/>");
               });

    addSigned(router, context, "/appapi/qxuser/qxuser_app_send.php", "key", {"mobile", "type"},
              [](const SampleRequest& request, UserState& users, std::vector<std::string>&) {
                  if (!outboxHolds(users.outboxFile, "MYM" + form(request, "mobile")))
                      return child(
                          "Item", attribute("send_action", "30") + attribute("send_content", "正在等待短信"));
                  return child("Item", attribute("send_action", "10") +
                                           attribute("send_content", "您的密码已通过短信发送到绑定手机"));
              });

    for (const char* path :
         {"/appapi/qxuser/qxuser_user_email_server.php", "/appapi/qxuser/qxuser_email_bd_server.php"}) {
        const bool withPassword = std::string(path) == "/appapi/qxuser/qxuser_user_email_server.php";
        addSigned(router, context, path, "key", {"email", "userid"},
                  [withPassword](const SampleRequest& request, UserState& users,
                                 std::vector<std::string>& problems) {
                      // addSigned gets one field list for both paths, so the field that only this
                      // path needs is checked here.
                      if (withPassword && !request.formValue("pwd"))
                          problems.push_back("missing form field pwd");
                      if (withPassword && !request.form.empty() && request.form.front().first != "pwd")
                          problems.push_back("e-mail binding: pwd is not the first field");
                      Account* account = users.account(form(request, "userid"));
                      const std::string email = form(request, "email");
                      if (!account)
                          return child("Item", attribute("code", "101") + attribute("message", "帐号不存在"));
                      // Looked up before the address is stored: login finds accounts by e-mail, so
                      // two with one address could not be told apart. Binding an account's own
                      // address again is allowed and answers 100.
                      Account* owner = users.accountByLogin(email, true);
                      if (owner && owner != account)
                          return child("Item",
                                       attribute("code", "102") + attribute("message", "该邮箱已被绑定"));
                      account->email = email;
                      if (withPassword) account->setPassword(form(request, "pwd"));
                      return child("Item", attribute("code", "100") + attribute("message", "邮箱绑定成功") +
                                               attribute("email", email));
                  });
    }

    addSigned(router, context, "/appapi/qxuser/qxuser_email_upd_pwd_server.php", "key", {"email"},
              [](const SampleRequest& request, UserState& users, std::vector<std::string>&) {
                  if (!users.accountByLogin(form(request, "email"), true))
                      return child("Item", attribute("message", "该邮箱未绑定帐号"));
                  return child("Item", attribute("message", "新密码已发送到您的邮箱"));
              });

    router.add("GET", "/reader/bc_bbs_fankui_interface.php",
               [&context](const SampleRequest& request, std::vector<std::string>& problems) {
                   appendProblems(problems, RequestChecks::suffix(request, context.op));
                   appendProblems(problems, RequestChecks::queryFields(request, {"bbs", "content", "contact",
                                                                                 "user_id", "session"}));
                   if (field(request, "bbs") != "fankui") problems.push_back("feedback: bbs is not fankui");
                   // This endpoint answers in plain text, not XML: 0 when a check failed, 1 once
                   // the feedback is stored.
                   if (!problems.empty()) return SampleReply{200, "0", "text/plain; charset=utf-8"};
                   std::lock_guard lock(context.users.mutex);
                   context.users.feedback.push_back(fromGb18030(field(request, "content")));
                   return SampleReply{200, "1", "text/plain; charset=utf-8"};
               });
}

}  // namespace sample
