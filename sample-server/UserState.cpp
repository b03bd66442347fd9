/*
 * Turns the reader records into a property list and back, saves them when their text has changed,
 * and derives and checks account passwords. Loading builds a whole new set of records before it
 * replaces the live one, so a refused file leaves memory as it was. Saving compares freshly
 * written text with the text kept from the last save or load, so no code that changes a record has
 * to mark it as changed. useStateFile, saveIfChanged and remember lock the mutex themselves and
 * must not be called with it held; the lookups do not lock, so their callers do.
 */
#include "UserState.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>

#include "codec/Digest.h"
#include "foundation/Paths.h"
#include "foundation/Plist.h"

namespace sample {
namespace {

using fnd::PlistValue;

// Skipping what is empty keeps a reply that only looked (and so made an empty list) from changing
// the file.
template <typename Map, typename Write>
PlistValue dictOf(const Map& map, Write write) {
    PlistValue out = PlistValue::dict();
    for (const auto& [key, value] : map) {
        if (!value.empty()) out.set(key, write(value));
    }
    return out;
}

// Keeps the order of the items. No items still give an empty array, which matters because
// fromPlist refuses a file where the key is missing.
template <typename Items, typename Write>
PlistValue arrayOf(const Items& items, Write write) {
    PlistValue out = PlistValue::array();
    for (const auto& item : items) out.append(write(item));
    return out;
}

// Reads one value of a state file, naming where it is in what it says is wrong.
class Reading {
public:
    // Keeps a reference to the caller's text, which must outlive this object.
    explicit Reading(std::string& why) : why_(why) {}

    // Finds the key and checks its type, noting the fault and returning null if either fails. At
    // the top level `where` is empty and the place is just "nextId"; inside an item, "accounts[2]"
    // and "email" give "accounts[2].email".
    const PlistValue* member(const PlistValue& dict, const std::string& where, const char* key,
                             PlistValue::Type type, const char* typeName) {
        const PlistValue* value = dict.find(key);
        const std::string place = where.empty() ? std::string(key) : where + "." + key;
        if (!value) return fail(place + " is missing");
        if (value->type() != type) return fail(place + " is not " + typeName);
        return value;
    }
    bool text(const PlistValue& dict, const std::string& where, const char* key, std::string& out) {
        const PlistValue* value = member(dict, where, key, PlistValue::Type::String, "a string");
        // The type has been checked by now, so the string is there to dereference. On a fault
        // `out` keeps its old value; number and flag work the same way.
        if (value) out = *value->string();
        return value;
    }
    bool number(const PlistValue& dict, const std::string& where, const char* key, long long& out) {
        const PlistValue* value = member(dict, where, key, PlistValue::Type::Integer, "an integer");
        if (value) out = *value->integer();
        return value;
    }
    bool flag(const PlistValue& dict, const std::string& where, const char* key, bool& out) {
        const PlistValue* value = member(dict, where, key, PlistValue::Type::Boolean, "a boolean");
        if (value) out = *value->boolean();
        return value;
    }
    const PlistValue::Array* array(const PlistValue& dict, const std::string& where, const char* key) {
        const PlistValue* value = member(dict, where, key, PlistValue::Type::Array, "an array");
        return value ? value->arrayItems() : nullptr;
    }
    const PlistValue::Dict* dict(const PlistValue& dict, const std::string& where, const char* key) {
        const PlistValue* value = member(dict, where, key, PlistValue::Type::Dict, "a dictionary");
        return value ? value->dictEntries() : nullptr;
    }
    // For a fault the caller found itself: it notes the message and gives false, so that the
    // caller can return the result directly.
    bool wrong(const std::string& what) {
        fail(what);
        return false;
    }
    // The item itself, which must be of that type.
    bool is(const PlistValue& value, const std::string& where, PlistValue::Type type, const char* typeName) {
        if (value.type() == type) return true;
        fail(where + " is not " + typeName);
        return false;
    }

private:
    // Only the first fault is kept, so later ones cannot hide where reading went wrong. The
    // nullptr_t result lets member return it as its own pointer type.
    std::nullptr_t fail(const std::string& what) {
        if (why_.empty()) why_ = what;
        return nullptr;
    }
    std::string& why_;
};

constexpr std::string_view kPasswordScheme = "pbkdf2-sha256";
// The key length is not part of the stored text, so changing it would stop every key already
// stored from matching.
constexpr size_t kPasswordKeyBytes = 32;

// Makes 32 hex digits, each from the low four bits of one random draw, 128 bits in all. Hex digits
// never contain "$", which separates the parts of a stored key.
std::string randomSalt() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string salt;
    for (int i = 0; i < 32; ++i) salt.push_back(kHex[random() & 0x0F]);
    return salt;
}

// Compares in a time that does not depend on where the texts first differ.
bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char differ = 0;
    // Differences are gathered over the full length instead of stopping at the first, so a single
    // unequal byte anywhere leaves `differ` non-zero.
    for (size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

// Names an item by its place in a list: "accounts" and 2 give "accounts[2]".
std::string at(const std::string& where, size_t index) {
    return where + "[" + std::to_string(index) + "]";
}

}  // namespace

void Account::setPassword(std::string_view password) {
    // An empty password is none: no login matches it.
    if (password.empty()) {
        passwordKey.clear();
        return;
    }
    const std::string salt = randomSalt();
    // The iteration count and salt are stored beside the key, so passwordIs can repeat the same
    // derivation even after kPasswordIterations has changed. As the salt is new each time, setting
    // the same password twice gives two different texts.
    passwordKey = std::string(kPasswordScheme) + "$" + std::to_string(kPasswordIterations) + "$" + salt +
                  "$" + codec::pbkdf2Sha256Hex(password, salt, kPasswordIterations, kPasswordKeyBytes);
}

// Derives a key from the offered password with the stored salt and iteration count, then compares
// it with the stored key. An account without a password has an empty text, which already fails at
// the first missing "$".
bool Account::passwordIs(std::string_view password) const {
    // scheme$iterations$salt$key
    std::string_view rest = passwordKey;
    std::string_view parts[4];
    for (int i = 0; i < 4; ++i) {
        // The first three parts end at a "$" and the fourth takes whatever is left. A text with
        // fewer than three separators is refused.
        const size_t end = i < 3 ? rest.find('$') : rest.size();
        if (end == std::string_view::npos) return false;
        parts[i] = rest.substr(0, end);
        // After the last part, end + 1 is one past what remains, and remove_prefix must not be
        // given more than the view holds.
        rest.remove_prefix(std::min(rest.size(), end + 1));
    }
    // Seven digits at most keep the count at 9,999,999 or below, so stoul cannot throw and the
    // cast loses nothing. The limit also bounds the work one login check can cause.
    if (parts[0] != kPasswordScheme || parts[1].empty() || parts[1].size() > 7 ||
        parts[1].find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const unsigned iterations = static_cast<unsigned>(std::stoul(std::string(parts[1])));
    // A count such as "000" passes the digit check above but is no valid number of rounds.
    if (iterations == 0) return false;
    return sameText(codec::pbkdf2Sha256Hex(password, parts[2], iterations, kPasswordKeyBytes), parts[3]);
}

// Sets every top-level key even when there is nothing under it, since fromPlist treats a missing
// one as a fault. The maps are walked in key order, so equal records are added in the same order
// each time; saveIfChanged relies on comparing the resulting text. A field added here must be read
// in fromPlist as well.
PlistValue UserRecords::toPlist() const {
    PlistValue out = PlistValue::dict();
    out.set("version", UserState::kStateVersion);
    out.set("nextId", nextId);
    out.set("nextUserid", nextUserid);
    PlistValue accountList = PlistValue::array();
    for (const auto& [id, a] : accounts) {
        PlistValue item = PlistValue::dict();
        item.set("userid", a.userid);
        item.set("session", a.session);
        item.set("nickname", a.nickname);
        item.set("mobile", a.mobile);
        item.set("email", a.email);
        item.set("passwordKey", a.passwordKey);
        item.set("gender", a.gender);
        item.set("birthday", a.birthday);
        item.set("actCode", a.actCode);
        item.set("bindSmsReceived", a.bindSmsReceived);
        accountList.append(std::move(item));
    }
    out.set("accounts", std::move(accountList));
    PlistValue guests = PlistValue::dict();
    for (const auto& [device, userid] : guestOfDevice) guests.set(device, userid);
    out.set("guests", std::move(guests));
    out.set("follows", dictOf(follows, [](const std::vector<Follow>& list) {
                return arrayOf(list, [](const Follow& f) {
                    PlistValue item = PlistValue::dict();
                    item.set("id", f.id);
                    item.set("bookId", f.bookId);
                    item.set("seen", f.seen);
                    return item;
                });
            }));
    out.set("collections", dictOf(collections, [](const std::vector<Collected>& list) {
                return arrayOf(list, [](const Collected& c) {
                    PlistValue item = PlistValue::dict();
                    // The colId field is stored under the plain key "id", as a follow's is.
                    item.set("id", c.colId);
                    item.set("bookId", c.bookId);
                    item.set("time", c.time);
                    return item;
                });
            }));
    out.set("looks", dictOf(looks, [](const std::vector<std::string>& list) {
                return PlistValue::stringArray(list);
            }));
    // Tags and scores are keyed by book first and then by user, the other way round from the lists
    // above, whose keys are users.
    out.set("tags", dictOf(tags, [](const std::map<std::string, std::string>& byUser) {
                PlistValue item = PlistValue::dict();
                for (const auto& [user, text] : byUser) item.set(user, text);
                return item;
            }));
    out.set("scores", dictOf(scores, [](const std::map<std::string, int>& byUser) {
                PlistValue item = PlistValue::dict();
                for (const auto& [user, score] : byUser) item.set(user, score);
                return item;
            }));
    // The member `posted` goes under the key "comments", and its order in the file is the order of
    // posting.
    out.set("comments", arrayOf(posted, [](const Comment& c) {
                PlistValue item = PlistValue::dict();
                item.set("id", c.id);
                item.set("bookId", c.bookId);
                item.set("userId", c.userId);
                item.set("userName", c.userName);
                item.set("content", c.content);
                item.set("time", c.time);
                return item;
            }));
    out.set("feedback", PlistValue::stringArray(feedback));
    return out;
}

// Fills a local set of records and returns nothing at the first fault, so half-read records never
// reach the caller. Keys it does not know are ignored.
std::optional<UserRecords> UserRecords::fromPlist(const PlistValue& plist, std::string& why) {
    using Type = PlistValue::Type;
    // Reading keeps a message only while the text is empty, so one left from an earlier call would
    // hide the new fault.
    why.clear();
    Reading read(why);
    UserRecords out;
    long long version = 0;
    if (!read.is(plist, "the file", Type::Dict, "a dictionary") ||
        !read.number(plist, "", "version", version))
        return std::nullopt;
    const bool clearPasswords = version == 1;
    // The version is settled before any record is read, because it decides which keys the accounts
    // must have. A file of version 3 is refused with "version 3 is not 2".
    if (version != UserState::kStateVersion && !clearPasswords) {
        why = "version " + std::to_string(version) + " is not " + std::to_string(UserState::kStateVersion);
        return std::nullopt;
    }
    if (!read.number(plist, "", "nextId", out.nextId) ||
        !read.number(plist, "", "nextUserid", out.nextUserid))
        return std::nullopt;

    const auto* accounts = read.array(plist, "", "accounts");
    if (!accounts) return std::nullopt;
    for (size_t i = 0; i < accounts->size(); ++i) {
        const PlistValue& item = (*accounts)[i];
        const std::string where = at("accounts", i);
        Account a;
        // The chain stops at the first field that is missing or of the wrong type, and `why` then
        // names that field.
        if (!read.is(item, where, Type::Dict, "a dictionary") ||
            !read.text(item, where, "userid", a.userid) || !read.text(item, where, "session", a.session) ||
            !read.text(item, where, "nickname", a.nickname) || !read.text(item, where, "mobile", a.mobile) ||
            !read.text(item, where, "email", a.email) ||
            !read.text(item, where, clearPasswords ? "password" : "passwordKey", a.passwordKey) ||
            !read.text(item, where, "gender", a.gender) || !read.text(item, where, "birthday", a.birthday) ||
            !read.text(item, where, "actCode", a.actCode) ||
            !read.flag(item, where, "bindSmsReceived", a.bindSmsReceived))
            return std::nullopt;
        // In a version 1 file, passwordKey holds the password itself up to this point, and is
        // replaced before the account is stored. The copy keeps the argument apart from the field
        // that setPassword overwrites. An empty password stays empty, meaning none.
        if (clearPasswords && !a.passwordKey.empty()) a.setPassword(std::string(a.passwordKey));
        // The map key comes from the account's own userid, so the two always agree; if a file
        // lists an id twice, the later entry wins.
        out.accounts[a.userid] = a;
    }
    const auto* guests = read.dict(plist, "", "guests");
    if (!guests) return std::nullopt;
    for (const auto& [device, userid] : *guests) {
        if (!read.is(userid, "guests." + device, Type::String, "a string")) return std::nullopt;
        out.guestOfDevice[device] = *userid.string();
    }

    // A dictionary of user (or book) to an array (or dictionary) of items, each read by `item`.
    const auto perKey = [&](const char* key, Type type, const char* typeName, const auto& item) {
        const auto* entries = read.dict(plist, "", key);
        if (!entries) return false;
        for (const auto& [name, value] : *entries) {
            // The place grows from here: "follows.8000001" becomes "follows.8000001[0].bookId" for
            // a fault in that user's first follow.
            const std::string where = std::string(key) + "." + name;
            if (!read.is(value, where, type, typeName) || !item(name, value, where)) return false;
        }
        return true;
    };
    // The kinds are read in this order, and the first that fails keeps the rest from being read.
    const bool listsRead =
        perKey("follows", Type::Array, "an array",
               [&](const std::string& user, const PlistValue& list, const std::string& where) {
                   const auto& items = *list.arrayItems();
                   for (size_t i = 0; i < items.size(); ++i) {
                       Follow f;
                       if (!read.is(items[i], at(where, i), Type::Dict, "a dictionary") ||
                           !read.text(items[i], at(where, i), "id", f.id) ||
                           !read.text(items[i], at(where, i), "bookId", f.bookId) ||
                           !read.flag(items[i], at(where, i), "seen", f.seen))
                           return false;
                       // The user's list is made by its first item, so an empty array in the file
                       // leaves no entry in the map.
                       out.follows[user].push_back(f);
                   }
                   return true;
               }) &&
        perKey("collections", Type::Array, "an array",
               [&](const std::string& user, const PlistValue& list, const std::string& where) {
                   const auto& items = *list.arrayItems();
                   for (size_t i = 0; i < items.size(); ++i) {
                       Collected c;
                       if (!read.is(items[i], at(where, i), Type::Dict, "a dictionary") ||
                           !read.text(items[i], at(where, i), "id", c.colId) ||
                           !read.text(items[i], at(where, i), "bookId", c.bookId) ||
                           !read.number(items[i], at(where, i), "time", c.time))
                           return false;
                       out.collections[user].push_back(c);
                   }
                   return true;
               }) &&
        perKey("looks", Type::Array, "an array",
               [&](const std::string& user, const PlistValue& list, const std::string& where) {
                   // The list is converted in one step, so a fault names the whole list and not
                   // the item that caused it.
                   const auto ids = list.strings();
                   if (!ids) return read.wrong(where + " is not an array of strings");
                   out.looks[user] = *ids;
                   return true;
               }) &&
        perKey("tags", Type::Dict, "a dictionary",
               [&](const std::string& book, const PlistValue& byUser, const std::string& where) {
                   for (const auto& [user, text] : *byUser.dictEntries()) {
                       // The user is added to the place, which then has the form "tags.book.user".
                       if (!read.is(text, where + "." + user, Type::String, "a string")) return false;
                       out.tags[book][user] = *text.string();
                   }
                   return true;
               }) &&
        perKey("scores", Type::Dict, "a dictionary",
               [&](const std::string& book, const PlistValue& byUser, const std::string& where) {
                   for (const auto& [user, score] : *byUser.dictEntries()) {
                       if (!read.is(score, where + "." + user, Type::Integer, "an integer")) return false;
                       out.scores[book][user] = static_cast<int>(*score.integer());
                   }
                   return true;
               });
    // `why` was already filled by the reader that failed.
    if (!listsRead) return std::nullopt;

    const auto* comments = read.array(plist, "", "comments");
    if (!comments) return std::nullopt;
    for (size_t i = 0; i < comments->size(); ++i) {
        const PlistValue& item = (*comments)[i];
        const std::string where = at("comments", i);
        Comment c;
        if (!read.is(item, where, Type::Dict, "a dictionary") || !read.text(item, where, "id", c.id) ||
            !read.text(item, where, "bookId", c.bookId) || !read.text(item, where, "userId", c.userId) ||
            !read.text(item, where, "userName", c.userName) ||
            !read.text(item, where, "content", c.content) || !read.number(item, where, "time", c.time))
            return std::nullopt;
        out.posted.push_back(c);
    }
    const auto* feedback = read.array(plist, "", "feedback");
    if (!feedback) return std::nullopt;
    for (size_t i = 0; i < feedback->size(); ++i) {
        // Items are checked singly here, so the message can name one, such as "feedback[3]".
        if (!read.is((*feedback)[i], at("feedback", i), Type::String, "a string")) return std::nullopt;
        out.feedback.push_back(*(*feedback)[i].string());
    }
    return out;
}

// Starts the records with one account that has a phone number and password but no e-mail. Loading
// a state file replaces all records, this account included, so afterwards it exists only if the
// file holds it.
UserState::UserState() {
    Account demo;
    demo.userid = kDemoUserid;
    demo.session = "5d3b1c0e7a9f4268b1d2c3e4f5a69788";
    demo.nickname = "墨叶书友";
    demo.mobile = kDemoPhone;
    demo.setPassword(kDemoPassword);
    demo.gender = "1";
    demo.birthday = "1990-05-01";
    accounts[demo.userid] = demo;
}

// Indexing the map makes an empty list for a user it has not seen, which is why the method is not
// const; dictOf leaves such lists out of the file. The pointer goes into the user's vector, so
// adding or removing a follow can invalidate it.
const Follow* UserState::followOf(const std::string& userId, const std::string& bookId) {
    for (const auto& follow : follows[userId]) {
        if (follow.bookId == bookId) return &follow;
    }
    return nullptr;
}

// Adds an empty list for an unknown user, as followOf does, and its pointer likewise lasts only
// until that user's collections change.
const Collected* UserState::collectionOf(const std::string& userId, const std::string& bookId) {
    for (const auto& collected : collections[userId]) {
        if (collected.bookId == bookId) return &collected;
    }
    return nullptr;
}

Account* UserState::accountByLogin(const std::string& login, bool byEmail) {
    // Guests have neither phone nor e-mail, so an empty login would otherwise match the first
    // account that lacks one.
    if (login.empty()) return nullptr;
    // Accounts are tried in the order of their ids, and the first match is returned. The pointer
    // stays valid while other accounts are added, since map elements do not move.
    for (auto& [id, account] : accounts) {
        if ((byEmail ? account.email : account.mobile) == login) return &account;
    }
    return nullptr;
}

// Returns nothing on success and the reason on refusal. The file's name is stored only on the two
// successful paths, so a refused file never becomes the one saveIfChanged writes.
std::optional<std::string> UserState::useStateFile(const std::string& file) {
    std::lock_guard lock(mutex);
    std::error_code error;
    // Only a clear answer that the file does not exist starts a new one. If the check itself
    // fails, control goes on to the read, so an existing file that cannot be examined is not taken
    // for a missing one.
    if (!std::filesystem::exists(file, error) && !error) {
        stateFile_ = file;
        // No written list is empty text, so the next saveIfChanged creates the file even if no
        // record has changed.
        savedText_.clear();
        return std::nullopt;
    }
    std::string text;
    if (!fnd::Paths::readFile(file, text)) return "it cannot be read";
    const auto plist = fnd::Plist::parse(text);
    if (!plist) return "it is not a property list (cut short or of another format)";
    std::string why;
    auto records = UserRecords::fromPlist(*plist, why);
    if (!records) return "it is not a state file of this server: " + why;
    // Assigns only the records part of this object; the mutex held here, the outbox name and the
    // app version are not touched.
    static_cast<UserRecords&>(*this) = std::move(*records);
    stateFile_ = file;
    // Keeps the text as this server would write it, not as it was read, so a difference in layout
    // alone does not count as a change.
    savedText_ = fnd::Plist::write(toPlist());
    return std::nullopt;
}

void UserState::saveIfChanged() {
    std::lock_guard lock(mutex);
    if (stateFile_.empty()) return;
    // Writes out all the records on each call, with the lock held, so that no change can fall
    // between the comparison and the save.
    std::string text = fnd::Plist::write(toPlist());
    if (text == savedText_) return;
    // The file holds sessions and the keys derived from passwords: only its owner reads it.
    if (!fnd::Paths::atomicWrite(stateFile_, text, 0600)) {
        // Reports only the first of a run of failures. The saved text is left alone, so the next
        // call tries again; a write that succeeds clears the flag, and a later failure is reported
        // anew.
        if (!writeFailed_)
            std::fprintf(stderr, "folia-sample-server: cannot write the state file %s\n", stateFile_.c_str());
        writeFailed_ = true;
        return;
    }
    writeFailed_ = false;
    // Updated only after the write has succeeded, so it always matches what the file was last
    // given.
    savedText_ = std::move(text);
}

// Adds at the end, which keeps the oldest comment first.
void UserState::remember(const Comment& comment) {
    std::lock_guard lock(mutex);
    posted.push_back(comment);
}

// Uses find rather than indexing, so asking for an unknown id does not create an account.
Account* UserState::account(const std::string& userid) {
    auto it = accounts.find(userid);
    return it == accounts.end() ? nullptr : &it->second;
}

}  // namespace sample
