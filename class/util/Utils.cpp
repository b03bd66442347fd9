#include "util/Utils.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdio>

#include "codec/Digest.h"
#include "device/Device.h"
#include "foundation/Clock.h"
#include "foundation/Defaults.h"
#include "service/HostList.h"
#include "service/ServiceBase.h"

namespace {

bool nonEmptySetting(const char* key) {
    const auto value = fnd::Defaults::standard().stringForKey(key);
    return value && !value->empty();
}

// A whole-text match in the ICU dialect.
bool matchesWhole(const char* pattern, const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    const bool matched = icu::RegexPattern::matches(icu::UnicodeString::fromUTF8(pattern),
                                                    icu::UnicodeString::fromUTF8(text), parseError, status);
    return U_SUCCESS(status) && matched;
}

}  // namespace

bool Utils::isBlank(const std::string& text) {
    const icu::UnicodeString units = icu::UnicodeString::fromUTF8(text);
    for (int32_t i = 0; i < units.length(); i = units.moveIndex32(i, 1))
        if (!u_isUWhiteSpace(units.char32At(i))) return false;
    return true;
}

std::string Utils::getDefaultPathOfIndex(int role) {
    return HostList::hostOfRole(role);
}

bool Utils::isMember() {
    return nonEmptySetting("mobile") || nonEmptySetting("email");
}

bool Utils::isIPhone() {
    return dev::Device::current().machine().find("iPhone") != std::string::npos;
}

bool Utils::matchPhone(const std::optional<std::string>& text) {
    if (!text || text->empty()) return true;
    return matchesWhole("^[0-9]*$", *text);
}

bool Utils::matchEmail(const std::optional<std::string>& text) {
    if (!text || text->empty()) return true;
    return matchesWhole(
        "^[a-zA-Z0-9][\\w\\.-]*[a-zA-Z0-9]@[a-zA-Z0-9][\\w\\.-]*[a-zA-Z0-9]\\.[a-zA-Z][a-zA-Z\\.]*[a-zA-Z]$",
        *text);
}

void Utils::addParamForServiceKeyNameTimeNameAndKey(ServiceBase& service, const std::string& keyName,
                                                    const std::string& timeName, const std::string& key) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", fnd::Clock::current().wallNow() * 1000.0);
    std::string timestamp = buffer;
    timestamp = timestamp.substr(0, timestamp.find('.'));
    service.addParamWithValue(keyName, codec::md5Hex(key + timestamp));
    service.addParamWithValue(timeName, timestamp);
}
