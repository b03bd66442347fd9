#include "UserState.h"

namespace sample {

UserState::UserState() {
    Account demo;
    demo.userid = kDemoUserid;
    demo.session = "5d3b1c0e7a9f4268b1d2c3e4f5a69788";
    demo.nickname = "墨叶书友";
    demo.mobile = kDemoPhone;
    demo.password = kDemoPassword;
    demo.gender = "1";
    demo.birthday = "1990-05-01";
    accounts[demo.userid] = demo;
}

const Follow* UserState::followOf(const std::string& userId, const std::string& bookId) {
    for (const auto& follow : follows[userId]) {
        if (follow.bookId == bookId) return &follow;
    }
    return nullptr;
}

const Collected* UserState::collectionOf(const std::string& userId, const std::string& bookId) {
    for (const auto& collected : collections[userId]) {
        if (collected.bookId == bookId) return &collected;
    }
    return nullptr;
}

Account* UserState::accountByLogin(const std::string& login, bool byEmail) {
    if (login.empty()) return nullptr;
    for (auto& [id, account] : accounts) {
        if ((byEmail ? account.email : account.mobile) == login) return &account;
    }
    return nullptr;
}

Account* UserState::account(const std::string& userid) {
    auto it = accounts.find(userid);
    return it == accounts.end() ? nullptr : &it->second;
}

}  // namespace sample
