#pragma once
// What each user id has followed, collected and looked at, and the accounts, kept in memory while the
// server runs. The shelf's endpoints change the lists; the cover page's reply reads them; the account
// host's endpoints keep the accounts.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sample {

struct Follow {
    std::string id;
    std::string bookId;
    bool seen = false;
};

struct Collected {
    std::string colId;
    std::string bookId;
    long long time = 0;
};

// One account of the account host. A guest has no phone, e-mail or password.
struct Account {
    std::string userid;
    std::string session;
    std::string nickname;
    std::string mobile;
    std::string email;
    std::string password;
    // "1" male, "2" female, "" not chosen; the birthday "yyyy-MM-dd" or "".
    std::string gender;
    std::string birthday;
    // The activation code of the phone binding asked for last, and whether its SMS has arrived.
    std::string actCode;
    bool bindSmsReceived = false;
};

class UserState {
public:
    // A user follows at most this many books; the follow that would pass it is refused.
    static constexpr size_t kFollowLimit = 10;
    // The account the server starts with, named in its --help.
    static constexpr const char* kDemoPhone = "13800138000";
    static constexpr const char* kDemoPassword = "123456";
    static constexpr const char* kDemoUserid = "8000001";

    UserState();

    std::mutex mutex;
    std::map<std::string, std::vector<Follow>> follows;
    std::map<std::string, std::vector<Collected>> collections;
    std::map<std::string, std::vector<std::string>> looks;
    long long nextId = 1;

    // Accounts by user id, and the guest account of each device identifier.
    std::map<std::string, Account> accounts;
    std::map<std::string, std::string> guestOfDevice;
    long long nextUserid = 8000101;
    // The text-message outbox of the app's home, read for the binding and recovery SMS; empty: none.
    std::string outboxFile;
    // The version code the version check answers.
    std::string appVersion = "130313";
    // Feedback texts as received.
    std::vector<std::string> feedback;

    // The user's follow or collection of the book; nothing when there is none. Lock `mutex` first.
    const Follow* followOf(const std::string& userId, const std::string& bookId);
    const Collected* collectionOf(const std::string& userId, const std::string& bookId);
    // The account of that phone number or e-mail address; null when none. Lock `mutex` first.
    Account* accountByLogin(const std::string& login, bool byEmail);
    Account* account(const std::string& userid);
};

}  // namespace sample
