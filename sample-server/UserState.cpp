#include "UserState.h"

namespace sample {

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

}  // namespace sample
