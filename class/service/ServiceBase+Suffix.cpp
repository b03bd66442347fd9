/*
 * Computes the device fields that end every server address, among them a check value derived from
 * the current time. aboutTheDivce gathers them through QueryParams and overwrites ThePostFix_,
 * which the URL builders then append. The clock and device are read anew on each call, so a suffix
 * belongs to the moment it was built.
 */
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "codec/Digest.h"
#include "device/Device.h"
#include "foundation/Clock.h"
#include "service/OperatorConfig.h"
#include "service/ServiceBase.h"

namespace {

// The underscore passes the later escaping unchanged, where a blank would become a percent code.
std::string blanksToUnderscores(std::string text) {
    for (char& c : text) {
        if (c == ' ') c = '_';
    }
    return text;
}

// Milliseconds since 1970 as "%f" prints them, without the fraction.
std::string millisecondsText() {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", fnd::Clock::current().wallNow() * 1000.0);
    std::string text = buffer;
    return text.substr(0, text.find('.'));
}

// "AA:BB:CC:DD:EE:FF" from six hex bytes in either case; nothing when the text is not such an address.
std::optional<std::string> normalisedHardwareAddress(const std::string& address) {
    unsigned bytes[6];
    // Filled only when something follows the sixth byte; sscanf then returns 7 and the text is
    // refused, as it is with fewer than six bytes. Single digits are accepted: "0:1b:2c:3d:4e:5f"
    // becomes "00:1B:2C:3D:4E:5F".
    char tail = 0;
    if (std::sscanf(address.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &bytes[0], &bytes[1], &bytes[2], &bytes[3],
                    &bytes[4], &bytes[5], &tail) != 6) {
        return std::nullopt;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02X:%02X:%02X:%02X:%02X:%02X", bytes[0], bytes[1], bytes[2],
                  bytes[3], bytes[4], bytes[5]);
    return std::string(buffer);
}

}  // namespace

// The match is exact; for a machine not listed, "mod" goes out with an empty value.
std::string ServiceBase::modelNameOfMachine(const std::string& machine) {
    static const std::pair<const char*, const char*> kModels[] = {
        {"iPhone1,1", "iPhone_1G"},      {"iPhone1,2", "iPhone_3G"},       {"iPhone2,1", "iPhone_3GS"},
        {"iPhone3,1", "iPhone_4G_AT&T"}, {"iPhone3,2", "iPhone_4G_Other"}, {"iPhone3,3", "iPhone_4G_Verizon"},
        {"iPhone4,1", "iPhone_4S_GSM"},  {"iPhone4,2", "iPhone_4S_CDMA"},  {"iPhone4,3", "iPhone_4S_Other"},
        {"iPhone5,1", "iPhone_5G_GSM"},  {"iPhone5,2", "iPhone_5G_CDMA"},  {"iPhone5,3", "iPhone_5G_Other"},
        {"iPod1,1", "iPod_touch_1G"},    {"iPod2,1", "iPod_touch_2G"},     {"iPod2,2", "iPod_touch_Other"},
        {"iPod3,1", "iPod_touch_3G"},    {"iPod4,1", "iPod_touch_4G"},     {"iPod5,1", "iPod_touch_5G"},
        {"iPad1,1", "iPad_1G"},          {"iPad2,1", "iPad_2G_WiFi"},      {"iPad2,3", "iPad_2G_GSM"},
        {"iPad3,1", "iPad_3G_WiFi"},     {"iPad3,2", "iPad_3G_GSM"},       {"iPad3,3", "iPad_3G_CDMA"},
        {"iPad3,4", "iPad_4G_WiFi"},     {"iPad4,2", "iPad_4G_GSM"},       {"iPad4,3", "iPad_4G_CDMA"},
        {"iPad5,1", "iPad_5G_WiFi"},     {"iPad5,2", "iPad_5G_GSM"},       {"iPad5,3", "iPad_5G_CDMA"},
        {"x86_64", "iPhone_Simulator"},  {"i386", "iPhone_Simulator"},
    };
    for (const auto& [id, name] : kModels) {
        if (machine == id) return name;
    }
    return {};
}

std::string ServiceBase::deviceIdentifier() {
    const std::string address = dev::Device::current().wifiAddress();
    // Normalising first gives one address the same digest however its letters are cased. A text
    // that is no such address is hashed as it stands.
    return codec::md5Hex(normalisedHardwareAddress(address).value_or(address));
}

std::string ServiceBase::aboutTheENC() const {
    std::string timestamp = millisecondsText();
    // Exactly 13 digits are needed because the configured positions run from 0 to 12. A shorter
    // time is filled with "1" in front, a longer one loses its last digits.
    if (timestamp.size() < 13) timestamp.insert(0, 13 - timestamp.size(), '1');
    if (timestamp.size() > 13) timestamp.resize(13);

    const EncConstants& enc = OperatorConfig::current().enc;
    std::string digits;
    for (const int position : enc.positions) digits.push_back(timestamp[static_cast<size_t>(position)]);
    // Leading zeros vanish here: digits "00042" give 42.
    const long number = std::strtol(digits.c_str(), nullptr, 10);
    // Stands in when the picked digits are all zero, since the product would then be 0 whatever
    // the multiplier.
    int32_t product = enc.substitute;
    if (number != 0) {
        // Unsigned arithmetic wraps at 32 bits, where signed overflow would be undefined. For
        // example 54321 times 98765 is 5365013565, which wraps to 1070046269.
        product = static_cast<int32_t>(static_cast<uint32_t>(number) * static_cast<uint32_t>(enc.multiplier));
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(product));
    const std::string text = buffer;
    // The last five characters go before the time, 1070046269 giving "46269". A shorter product is
    // not padded, and the whole timestamp follows so that the value carries the time it was made
    // from.
    return (text.size() > 5 ? text.substr(text.size() - 5) : text) + timestamp;
}

void ServiceBase::aboutTheDivce() {
    const dev::Device& device = dev::Device::current();
    QueryParams suffix;
    suffix.add("soft_id", "12")
        .add("ver", "130312")
        .add("platform", "ios")
        .add("placeid", "111111")
        .add("sysname", blanksToUnderscores(device.systemName()))
        .add("sysvers", blanksToUnderscores(device.systemVersion()))
        .add("mod", modelNameOfMachine(device.machine()))
        .add("imei", blanksToUnderscores(deviceIdentifier()))
        .add("enc", aboutTheENC());
    // The leading "&" lets the suffix follow a query directly, so the address before it must
    // already contain its "?".
    ThePostFix_ = "&" + suffix.text();
}
