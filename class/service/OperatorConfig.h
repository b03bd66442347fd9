#pragma once
// The operator's configuration: the built-in host list, the fixed platform host, the account-signing
// secret, the constants of the check value and the partner site's host. It comes from
// resources/config.plist, or from the file given with `folia-reader --config FILE`; an operator replaces
// the file. The secret is never logged.
//
// The file is a property-list dict: "hostGroups" (array of strings, each a group's alternatives joined
// by "!", each alternative four hosts joined by "_"), "platformHost", "signingSecret" (32 hex digits),
// "encPositions" (five integers 0-12), "encMultiplier" (five digits), "encSubstitute" (nine digits),
// "partnerHost", and optionally "partnerName" (the partner site's name as the book-page notice shows
// it), "siteHost" (the product's web site; the platform host when absent), "appStoreUrl" (the rating
// page the user centre opens; none when absent) and "recoveryNumber" (where the password-recovery SMS
// goes), "roleSchemes" (up to four texts, "http" or "https", the scheme of host roles 0 to 3; "http"
// where none is given, the operator's plain protocol). Optional limits, each a positive integer with the
// default below when absent: "packageMaxBytes" (the largest package file a download accepts),
// "downloadMinBytesPerSecond" and "downloadSlowSeconds" (a package transfer slower than that rate for that
// long fails like an idle one), "serviceReplyMaxBytes" (the largest reply of a server call).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/EncConstants.h"

class OperatorConfig {
public:
    std::vector<std::string> hostGroups;
    std::string platformHost;
    std::string signingSecret;
    EncConstants enc;
    std::string partnerHost;
    long long packageMaxBytes = 32LL * 1024 * 1024;
    long long downloadMinBytesPerSecond = 512;
    long long downloadSlowSeconds = 60;
    long long serviceReplyMaxBytes = 4LL * 1024 * 1024;
    // The name used when the file gives none.
    std::string partnerName = "QX书城";
    std::string siteHost;
    std::string appStoreUrl;
    std::string recoveryNumber = "10690000";
    std::vector<std::string> roleSchemes;

    // "http" or "https" for a host role.
    std::string schemeOfRole(int role) const;

    // Nothing, with the reason in `error`, when the text is not such a dict or a value is missing or
    // out of range.
    static std::optional<OperatorConfig> fromPlistText(std::string_view text, std::string* error = nullptr);
    static std::optional<OperatorConfig> fromFile(const std::filesystem::path& file,
                                                  std::string* error = nullptr);

    // The configuration in force: the one given to use(), else resources/config.plist loaded on first
    // use (an empty configuration when that cannot be read, which is reported once on stderr).
    static const OperatorConfig& current();
    static void use(OperatorConfig config);
    // Loads the file and puts it in force; false, leaving the current one, when it cannot be used.
    static bool useFile(const std::filesystem::path& file, std::string* error = nullptr);
    // Forgets the configuration in force, so that the next current() loads the resource again.
    static void reset();
};
