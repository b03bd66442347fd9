#pragma once
// What every area of the sample server shares: the operator's values, the address it serves on, the
// sample library and what each user did with it.
#include <atomic>
#include <memory>
#include <string>

#include "Library.h"
#include "SampleOperator.h"
#include "UserState.h"

namespace sample {

struct SampleContext {
    SampleOperator op;
    std::atomic<int> port{0};
    std::unique_ptr<Library> library;
    UserState users;

    // "127.0.0.1:PORT", the host every role points at.
    std::string host() const { return "127.0.0.1:" + std::to_string(port.load()); }
    // The address of a book's cover picture.
    std::string coverUrl(const Book& book) const {
        return "http://" + host() + "/covers/" + book.id + ".png";
    }
};

}  // namespace sample
