#pragma once
// What each user id has followed, collected and looked at, kept in memory while the server runs. The
// shelf's endpoints change it; the cover page's reply reads it.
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

class UserState {
public:
    // A user follows at most this many books; the follow that would pass it is refused.
    static constexpr size_t kFollowLimit = 10;

    std::mutex mutex;
    std::map<std::string, std::vector<Follow>> follows;
    std::map<std::string, std::vector<Collected>> collections;
    std::map<std::string, std::vector<std::string>> looks;
    long long nextId = 1;

    // The user's follow or collection of the book; nothing when there is none. Lock `mutex` first.
    const Follow* followOf(const std::string& userId, const std::string& bookId);
    const Collected* collectionOf(const std::string& userId, const std::string& bookId);
};

}  // namespace sample
