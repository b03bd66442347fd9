/*
 * Derives the check value's prefix from a timestamp and writes the app's configuration from the
 * same constants, so both sides compute the same value.
 */
#include "SampleOperator.h"

#include <cstdlib>

#include "foundation/Plist.h"
#include "foundation/PlistValue.h"

namespace sample {

// Picks five digits, multiplies the number they form and keeps the last five characters of the
// product. For 1300000012345 the positions 11, 8, 12, 9, 10 give 41523; times 47353 that is
// 1966238619, so the prefix is "38619". A timestamp of another length gives an empty prefix.
std::string SampleOperator::encPrefix(const std::string& timestamp13) const {
    if (timestamp13.size() != 13) return {};
    std::string digits;
    for (const int pos : encPositions) digits.push_back(timestamp13[static_cast<size_t>(pos)]);
    const long number = std::strtol(digits.c_str(), nullptr, 10);
    // Five zeros would make the product 0, a single character, so the substitute stands in and
    // gives "73645".
    int32_t product = encSubstitute;
    if (number != 0) {
        // The product can exceed 32 bits. Multiplying unsigned makes it wrap in a defined way, and
        // the result may be negative: 50000 gives -1927317296, hence "17296".
        product = static_cast<int32_t>(static_cast<uint32_t>(number) * static_cast<uint32_t>(encMultiplier));
    }
    const std::string text = std::to_string(product);
    return text.size() > 5 ? text.substr(text.size() - 5) : text;
}

std::string SampleOperator::configPlist(int port) const {
    const std::string host = "127.0.0.1:" + std::to_string(port);
    const std::string named = "localhost:" + std::to_string(port);
    const std::string byName = named + "_" + named + "_" + named + "_" + named;
    const std::string byNumber = host + "_" + host + "_" + host + "_" + host;
    const std::string mixed = host + "_" + named + "_" + host + "_" + named;
    // The first alternative is the one the app uses; numeric, so that no name lookup is needed.
    const std::string group = byNumber + "!" + byName + "!" + mixed;

    fnd::PlistValue groups = fnd::PlistValue::array();
    // All three groups are the same string: alternatives separated by "!", each of four hosts
    // joined by "_".
    for (int i = 0; i < 3; ++i) groups.append(group);
    fnd::PlistValue positions = fnd::PlistValue::array();
    for (const int pos : encPositions) positions.append(pos);
    fnd::PlistValue config = fnd::PlistValue::dict();
    config.set("hostGroups", std::move(groups));
    config.set("platformHost", host);
    config.set("signingSecret", signingSecret);
    config.set("encPositions", std::move(positions));
    config.set("encMultiplier", static_cast<long long>(encMultiplier));
    config.set("encSubstitute", static_cast<long long>(encSubstitute));
    config.set("partnerHost", host);
    config.set("partnerName", partnerName);
    config.set("siteHost", host);
    config.set("appStoreUrl", "http://" + host + "/app/rate");
    config.set("recoveryNumber", "10690000");
    return fnd::Plist::write(config);
}

}  // namespace sample
