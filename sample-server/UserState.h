#pragma once
// What each user id has followed, collected and looked at, the accounts, and what readers gave the
// books, kept in memory while the server runs and, given a state file, kept there across runs. The
// shelf's endpoints change the lists; the cover page's reply reads them; the account host's endpoints
// keep the accounts.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Library.h"
#include "foundation/PlistValue.h"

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
    // The password as a salted key derived from it, never the password itself:
    // "pbkdf2-sha256$<iterations>$<salt>$<key in hex>"; empty when the account has none.
    std::string passwordKey;
    // "1" male, "2" female, "" not chosen; the birthday "yyyy-MM-dd" or "".
    std::string gender;
    std::string birthday;
    // The activation code of the phone binding asked for last, and whether its SMS has arrived.
    std::string actCode;
    bool bindSmsReceived = false;

    static constexpr unsigned kPasswordIterations = 100000;
    // Keeps a new password as a key derived from it with a fresh salt.
    void setPassword(std::string_view password);
    // Whether the account has a password and it is this one.
    bool passwordIs(std::string_view password) const;
};

// Everything the server learns from its readers: what a state file keeps.
struct UserRecords {
    std::map<std::string, std::vector<Follow>> follows;
    std::map<std::string, std::vector<Collected>> collections;
    std::map<std::string, std::vector<std::string>> looks;
    // The next follow or collection id: ids keep counting, so that one given up is never handed out again.
    long long nextId = 1;

    // Accounts by user id, and the guest account of each device identifier.
    std::map<std::string, Account> accounts;
    std::map<std::string, std::string> guestOfDevice;
    long long nextUserid = 8000101;

    std::map<std::string, std::map<std::string, std::string>> tags;  // book, user: tags
    std::map<std::string, std::map<std::string, int>> scores;        // book, user: score
    // The comments readers posted, oldest first; the library's own are made from its seed.
    std::vector<Comment> posted;
    // Feedback texts as received.
    std::vector<std::string> feedback;

    // The records as a property list: a dictionary with the format's "version" and one key per kind.
    fnd::PlistValue toPlist() const;
    // The records a property list holds; nothing, and in `why` the first thing wrong, when it is not
    // the format toPlist writes.
    static std::optional<UserRecords> fromPlist(const fnd::PlistValue& plist, std::string& why);
};

class UserState : public UserRecords {
public:
    // A user follows at most this many books; the follow that would pass it is refused.
    static constexpr size_t kFollowLimit = 10;
    // The account the server starts with, named in its --help.
    static constexpr const char* kDemoPhone = "13800138000";
    static constexpr const char* kDemoPassword = "123456";
    static constexpr const char* kDemoUserid = "8000001";
    // The version of the state file's format. Version 1 kept each password itself; a file of that
    // version is still read, its passwords turned into keys, and written as the current version.
    static constexpr long long kStateVersion = 2;

    UserState();

    std::mutex mutex;
    // The text-message outbox of the app's home, read for the binding and recovery SMS; empty: none.
    std::string outboxFile;
    // The version code the version check answers.
    std::string appVersion = "130313";

    // Keeps the records in that file from now on: what it holds is taken when it is a state file, and
    // a missing file is made at the first change. A file that cannot be read or is not a state file is
    // refused: the records stay as they are, the file is never written, and the answer says why.
    // Call before the server starts.
    std::optional<std::string> useStateFile(const std::string& file);
    // Writes the records to the state file, atomically, when they changed since it was last written.
    void saveIfChanged();
    // A comment a reader posted, kept for the state file.
    void remember(const Comment& comment);

    // The user's follow or collection of the book; nothing when there is none. Lock `mutex` first.
    const Follow* followOf(const std::string& userId, const std::string& bookId);
    const Collected* collectionOf(const std::string& userId, const std::string& bookId);
    // The account of that phone number or e-mail address; null when none. Lock `mutex` first.
    Account* accountByLogin(const std::string& login, bool byEmail);
    Account* account(const std::string& userid);

private:
    std::string stateFile_;
    // The text last written to the state file, or read from it.
    std::string savedText_;
    bool writeFailed_ = false;
};

}  // namespace sample
