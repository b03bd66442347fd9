#pragma once
// Web addresses as the web view needs them: split into their parts and resolved against the page's
// address the way browsers resolve a link's href (reference resolution with dot segments removed).
#include <optional>
#include <string>
#include <string_view>

namespace ui {

class HtmlUrl {
public:
    std::optional<std::string> scheme;     // without ':', lower-cased
    std::optional<std::string> authority;  // without "//"
    std::string path;
    std::optional<std::string> query;     // without '?'
    std::optional<std::string> fragment;  // without '#'

    static HtmlUrl parse(std::string_view text);
    std::string toString() const;

    // The absolute address of `reference` seen from the page at `base`. Surrounding white space of the
    // reference is ignored, as browsers do for href and src values.
    static std::string resolve(std::string_view base, std::string_view reference);
    // The address without a user name and password in its authority ("http://u:p@host/" gives
    // "http://host/"); other addresses unchanged.
    static std::string withoutUserInfo(std::string_view url);
    // The address without its fragment.
    static std::string withoutFragment(std::string_view url);
    // True for http and https addresses, the only ones the web view fetches.
    static bool isHttp(std::string_view url);
};

}  // namespace ui
