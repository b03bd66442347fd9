#pragma once
// What an observer of the notification centre receives.
#include <memory>
#include <string>

#include "foundation/PlistValue.h"

namespace fnd {

struct Notification {
    std::string name;
    // The sender, when the poster gave one.
    std::shared_ptr<const void> object;
    // A dictionary (empty when the poster gave none).
    PlistValue userInfo;

    // The text of a string or number in userInfo; the empty text when absent.
    std::string info(const std::string& key) const;
};

}  // namespace fnd
