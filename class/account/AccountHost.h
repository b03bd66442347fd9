#pragma once
// The start of an account call's address: the scheme the operator configured for the host role (plain
// "http" unless told otherwise) and the role's host from the host list.
#include <string>

#include "service/OperatorConfig.h"
#include "util/Utils.h"

namespace account {

inline std::string hostOfRole(int role) {
    return OperatorConfig::current().schemeOfRole(role) + "://" + Utils::getDefaultPathOfIndex(role);
}

}  // namespace account
