/*
 * Reads the operator's settings from a property list, checks them and keeps one shared copy for
 * the process. fromFile reads the text, fromPlistText walks the dict and checks what it found, and
 * use() puts a result in place; current() loads config.plist itself when nothing is there yet. The
 * mutex guards the shared pointer, not the object behind it: a reference from current() ends its
 * life when use() or reset() runs, so callers must not hold one across either.
 */
#include "service/OperatorConfig.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "foundation/Paths.h"
#include "xml/XmlDocument.h"

namespace {

std::mutex gMutex;
// Null means not loaded yet, which makes the next current() read the file.
std::unique_ptr<OperatorConfig> gCurrent;

bool fail(std::string* error, std::string message) {
    // The error pointer may be null when a caller does not want the message.
    if (error) *error = std::move(message);
    return false;
}

std::optional<OperatorConfig> reject(std::string* error, std::string message) {
    fail(error, std::move(message));
    return std::nullopt;
}

bool readInteger(const xml::Element& value, long long& out) {
    if (value.name() != "integer") return false;
    const std::string text = value.text();
    char* end = nullptr;
    out = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be used up: "12a" leaves end at the "a" and fails. Empty text would pass
    // that test, hence its own one. The out value is changed even on failure, so callers use it
    // only after true.
    return !text.empty() && end && *end == '\0';
}

bool isHex32(const std::string& text) {
    if (text.size() != 32) return false;
    for (const char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

}  // namespace

std::optional<OperatorConfig> OperatorConfig::fromPlistText(std::string_view text, std::string* error) {
    const xml::Document doc = xml::Document::parse(text);
    // Any other root gives an empty element, which the next line treats like a missing dict.
    const xml::Element dict = doc.root().name() == "plist" ? doc.root().child("dict") : xml::Element();
    if (!dict) return reject(error, "not a property list holding a dict");

    OperatorConfig config;
    bool haveGroups = false, haveHost = false, haveSecret = false, havePositions = false;
    bool haveMultiplier = false, haveSubstitute = false, havePartner = false;
    std::string name;
    bool expectValue = false;
    for (const xml::Element& value : dict.children()) {
        // Each value is the element right after its key.
        if (value.name() == "key") {
            name = value.text();
            expectValue = true;
            continue;
        }
        // Only the first element after a key counts. Of two keys in a row the second takes the
        // value, and a further element after a value is skipped.
        if (!expectValue) continue;
        expectValue = false;
        long long number = 0;
        // A required entry of the wrong type matches no branch, so its flag stays false and the
        // checks after the loop refuse it. Unknown names are ignored.
        if (name == "hostGroups" && value.name() == "array") {
            for (const xml::Element& s : value.children("string")) config.hostGroups.push_back(s.text());
            haveGroups = !config.hostGroups.empty();
        } else if (name == "platformHost" && value.name() == "string") {
            config.platformHost = value.text();
            haveHost = !config.platformHost.empty();
        } else if (name == "signingSecret" && value.name() == "string") {
            config.signingSecret = value.text();
            haveSecret = true;
        } else if (name == "encPositions" && value.name() == "array") {
            size_t count = 0;
            havePositions = true;
            for (const xml::Element& item : value.children()) {
                // The count is tested first, so a sixth item is refused before it could be written
                // past the five places. Four items pass the loop but fail the count test after it.
                if (count >= 5 || !readInteger(item, number) || number < 0 || number > 12) {
                    havePositions = false;
                    break;
                }
                config.enc.positions[count++] = static_cast<int>(number);
            }
            havePositions = havePositions && count == 5;
        } else if (name == "encMultiplier" && readInteger(value, number)) {
            // The cast may cut a number outside the range, but then the flag is false and the
            // configuration is refused below.
            haveMultiplier = number >= 10000 && number <= 99999;
            config.enc.multiplier = static_cast<int32_t>(number);
        } else if (name == "encSubstitute" && readInteger(value, number)) {
            haveSubstitute = number >= 100000000 && number <= 999999999;
            config.enc.substitute = static_cast<int32_t>(number);
        } else if (name == "partnerHost" && value.name() == "string") {
            config.partnerHost = value.text();
            havePartner = true;
        } else if (name == "packageMaxBytes" || name == "downloadMinBytesPerSecond" ||
                   name == "downloadSlowSeconds" || name == "serviceReplyMaxBytes") {
            // These four may be absent and then keep their initial values, but a present one that
            // is not a positive integer refuses the whole configuration.
            if (!readInteger(value, number) || number <= 0)
                return reject(error, name + " must be a positive integer");
            long long& field = name == "packageMaxBytes"             ? config.packageMaxBytes
                               : name == "downloadMinBytesPerSecond" ? config.downloadMinBytesPerSecond
                               : name == "downloadSlowSeconds"       ? config.downloadSlowSeconds
                                                                     : config.serviceReplyMaxBytes;
            field = number;
        } else if (name == "partnerName" && value.name() == "string") {
            config.partnerName = value.text();
        } else if (name == "siteHost" && value.name() == "string") {
            config.siteHost = value.text();
        } else if (name == "appStoreUrl" && value.name() == "string") {
            config.appStoreUrl = value.text();
        } else if (name == "recoveryNumber" && value.name() == "string") {
            config.recoveryNumber = value.text();
        } else if (name == "roleSchemes" && value.name() == "array") {
            for (const xml::Element& scheme : value.children()) {
                const std::string text = scheme.text();
                // The size is tested before the push, so a fifth scheme is refused.
                if (scheme.name() != "string" || (text != "http" && text != "https") ||
                    config.roleSchemes.size() == 4)
                    return reject(error, "roleSchemes must be up to four of \"http\" and \"https\"");
                config.roleSchemes.push_back(text);
            }
        }
    }

    // Checked after the walk, so the order of entries in the file does not matter; the first
    // failure in this order is the one reported.
    if (!haveGroups) return reject(error, "hostGroups missing or empty");
    if (!haveHost) return reject(error, "platformHost missing or empty");
    if (!haveSecret || !isHex32(config.signingSecret)) {
        // Says what is wrong without showing the value.
        return reject(error, "signingSecret missing or not 32 hexadecimal digits");
    }
    if (!havePositions) return reject(error, "encPositions must be five integers from 0 to 12");
    if (!haveMultiplier) return reject(error, "encMultiplier must be a five-digit integer");
    if (!haveSubstitute) return reject(error, "encSubstitute must be a nine-digit integer");
    // Unlike platformHost, this may be an empty text, as long as the entry is there.
    if (!havePartner) return reject(error, "partnerHost missing");
    // platformHost is known to be filled by now, so siteHost never stays empty.
    if (config.siteHost.empty()) config.siteHost = config.platformHost;
    return config;
}

std::string OperatorConfig::schemeOfRole(int role) const {
    // Roles beyond the list use "http": with just "https" listed, role 0 gives "https" and role 1
    // "http".
    if (role < 0 || static_cast<size_t>(role) >= roleSchemes.size()) return "http";
    return roleSchemes[static_cast<size_t>(role)];
}

std::optional<OperatorConfig> OperatorConfig::fromFile(const std::filesystem::path& file,
                                                       std::string* error) {
    std::string text;
    if (!fnd::Paths::readFile(file, text)) {
        fail(error, "cannot read " + file.string());
        return std::nullopt;
    }
    // Collected separately, so that the file's path can be put before it.
    std::string reason;
    auto config = fromPlistText(text, &reason);
    if (!config) fail(error, file.string() + ": " + reason);
    return config;
}

const OperatorConfig& OperatorConfig::current() {
    // Held during loading too, so that threads calling at the same time load the file once.
    std::lock_guard lock(gMutex);
    if (!gCurrent) {
        std::string error;
        auto loaded = fromFile(fnd::Paths::resources() / "config.plist", &error);
        if (!loaded) std::fprintf(stderr, "operator configuration: %s\n", error.c_str());
        // After a failed load a default configuration is kept, so the file is not tried again
        // until reset().
        gCurrent = std::make_unique<OperatorConfig>(loaded ? std::move(*loaded) : OperatorConfig());
    }
    return *gCurrent;
}

void OperatorConfig::use(OperatorConfig config) {
    std::lock_guard lock(gMutex);
    gCurrent = std::make_unique<OperatorConfig>(std::move(config));
}

bool OperatorConfig::useFile(const std::filesystem::path& file, std::string* error) {
    auto config = fromFile(file, error);
    // On failure the configuration in use stays as it was.
    if (!config) return false;
    // use() takes the lock itself; std::mutex is not recursive, so it must not be held here.
    use(std::move(*config));
    return true;
}

void OperatorConfig::reset() {
    std::lock_guard lock(gMutex);
    gCurrent.reset();
}
