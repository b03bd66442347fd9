#pragma once
// The account values the shelf's server calls carry, read from the settings at each request.
#include <string>

class ShelfRequestParams {
public:
    ShelfRequestParams() = delete;

    // The stored "userid"; the guest id "8000000" when none is stored or it is empty.
    static std::string userId();
    // The stored "session" unchanged and unescaped; "(null)" when none is stored.
    static std::string session();
    // A comma-separated list of ids taken from replies, each escaped as a query value, the commas kept.
    static std::string escapedIdList(const std::string& ids);
};
