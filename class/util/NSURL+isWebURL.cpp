/*
 * Judges a URL by the text before its first colon alone, so "http:" passes and text without a
 * colon does not.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "util/NSURL+isWebURL.h"

bool isWebURL(std::string_view url) {
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string scheme(url.substr(0, colon));
    // The casts to unsigned char are needed because the cctype functions are undefined for
    // negative values, which bytes above 127 become where char is signed.
    if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return false;
    for (char c : scheme) {
        auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return false;
    }
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::array<const char*, 6> kSchemes = {"http", "https", "ftp", "ftps", "data", "file"};
    return std::any_of(kSchemes.begin(), kSchemes.end(), [&](const char* s) { return scheme == s; });
}
