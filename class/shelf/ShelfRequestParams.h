#pragma once
// The account values the shelf's server calls carry, read from the settings at each request.
#include <string>

class ShelfRequestParams {
public:
    ShelfRequestParams() = delete;

    // The stored "userid"; the guest id "8000000" when none is stored or it is empty.
    static std::string userId();
    // The stored "session" unchanged; "(null)" when none is stored. A request escapes it as it escapes
    // every value.
    static std::string session();
};
