/*
 * Checks the query suffix that describes the device and the check value at its end. The fixture
 * installs a sample configuration, sample device facts and a controllable clock; tests change one
 * of these and ask the same service object again, which works because the suffix is built anew
 * from the current facts. Expected check values come from a separate calculation here, backed by a
 * few results written out by hand. That calculation takes five digits of the timestamp, multiplies
 * them, wraps the product to 32 bits and puts its last five characters before the timestamp.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "codec/Digest.h"
#include "codec/Escape.h"
#include "tests/service/ServiceProbe.h"
#include "tests/service/ServiceTestEnv.h"

namespace folia::test {
namespace {

// Looks the field up after form decoding, so callers compare unescaped values. The marker for a
// missing field keeps it apart from a field that is present but empty.
std::string field(const std::string& suffix, const std::string& name) {
    for (const auto& [key, value] : codec::parseForm(suffix)) {
        if (key == name) return value;
    }
    return "<absent>";
}

// The check value computed independently: 64-bit product reduced to its signed low 32 bits.
std::string expectedEnc(const std::string& ts, const EncConstants& enc) {
    // The digits are taken in the order the positions are listed, not in timestamp order, and
    // leading zeros vanish in the conversion: "01025" becomes 1025.
    std::string digits;
    for (const int p : enc.positions) digits.push_back(ts[static_cast<size_t>(p)]);
    const long long n = std::stoll(digits);
    long long product = enc.substitute;
    // A zero would make the product zero whatever the multiplier, leaving a single character, so
    // the substitute takes its place.
    if (n != 0) {
        // Masking keeps the low 32 bits, and values from 2^31 up have 2^32 subtracted to give the
        // signed reading. For example, 7660023399 leaves 3365056103, which becomes -929911193.
        const unsigned long long low = static_cast<unsigned long long>(n * enc.multiplier) & 0xFFFFFFFFull;
        product =
            low >= 0x80000000ull ? static_cast<long long>(low) - 0x100000000ll : static_cast<long long>(low);
    }
    const std::string text = std::to_string(product);
    // A text of five characters or fewer is used whole. In a longer one the front is dropped,
    // together with a minus sign if there is one.
    return text.substr(text.size() > 5 ? text.size() - 5 : 0) + ts;
}

class DeviceSuffixTest : public ::testing::Test {
protected:
    std::string suffix() { return service->getSnc(); }

    ServiceTestEnv env;
    std::shared_ptr<ServiceProbe> service = std::make_shared<ServiceProbe>();
};

TEST_F(DeviceSuffixTest, CarriesTheFixedIdentifiersAndTheDeviceInOrder) {
    const std::string s = suffix();
    const std::string imei = codec::md5Hex("0A:1B:2C:3D:4E:5F");
    // The check value is computed a second time for this comparison, so the match depends on the
    // test clock standing still between the two calls.
    EXPECT_EQ(s,
              "&soft_id=12&ver=130312&platform=ios&placeid=111111&sysname=iPhone_OS&sysvers=6.1"
              "&mod=iPhone_5G_CDMA&imei=" +
                  imei + "&enc=" + service->aboutTheENC());
    EXPECT_EQ(ServiceBase::deviceIdentifier(), imei);
}

TEST_F(DeviceSuffixTest, ModelNamesByMachine) {
    // The lookup is exact and case-sensitive: "iphone3,1" finds nothing. An unknown machine still
    // yields the mod field, with an empty value.
    const std::pair<const char*, const char*> cases[] = {
        {"iPhone3,1", "iPhone_4G_AT&T"},
        {"iPod5,1", "iPod_touch_5G"},
        {"x86_64", "iPhone_Simulator"},
        {"iPhone6,1", ""},
        {"", ""},
        {"iphone3,1", ""},
    };
    for (const auto& [machine, model] : cases) {
        SCOPED_TRACE(machine);
        auto facts = sampleDeviceFacts();
        facts["machine"] = machine;
        dev::Device::current().configure(facts);
        const std::string s = suffix();
        // The model goes in escaped, so that its "&" stays in its field.
        EXPECT_NE(s.find("&mod=" + codec::escapeQueryValue(model) + "&imei="), std::string::npos) << s;
        // The search above checks the escaped form in the raw text; this one checks that decoding
        // gives the model back with its "&" intact.
        EXPECT_EQ(field(s, "mod"), model) << s;
    }
}

TEST_F(DeviceSuffixTest, BlanksInSystemNameAndVersionBecomeUnderscores) {
    auto facts = sampleDeviceFacts();
    facts["systemName"] = "iPhone OS";
    facts["systemVersion"] = "6.1 beta 2";
    dev::Device::current().configure(facts);
    const std::string s = suffix();
    EXPECT_EQ(field(s, "sysname"), "iPhone_OS");
    // Both blanks of "6.1 beta 2" are replaced, not just the first.
    EXPECT_EQ(field(s, "sysvers"), "6.1_beta_2");
}

TEST_F(DeviceSuffixTest, EncIsFiveCheckDigitsAndTheMillisecondTimestamp) {
    const std::string enc = service->aboutTheENC();
    // Five check characters and thirteen timestamp digits make eighteen.
    ASSERT_EQ(enc.size(), 18u);
    EXPECT_EQ(enc.substr(5), "1766016012500");
    EXPECT_EQ(enc, expectedEnc("1766016012500", OperatorConfig::current().enc));
    EXPECT_EQ(enc.substr(0, 5), "36825");  // 01025 * 47353 = 48536825

    // One second adds 1000 to the millisecond timestamp, so the whole value differs even if the
    // check digits should happen to agree.
    env.clock().advance(1.0);
    const std::string later = service->aboutTheENC();
    EXPECT_EQ(later.substr(5), "1766016013500");
    EXPECT_NE(later, enc);
}

TEST_F(DeviceSuffixTest, EncWrapsIn32BitsAndUsesTheSubstituteForZero) {
    OperatorConfig config = sampleOperatorConfig();
    config.enc.positions = {1, 2, 3, 4, 5};  // "76601"
    config.enc.multiplier = 99999;
    OperatorConfig::use(config);
    // 76601 * 99999 = 7660023399, whose low 32 bits read signed are -929911193.
    EXPECT_EQ(service->aboutTheENC(),
              "11193"
              "1766016012500");

    config.enc.positions = {4, 7, 11, 12, 4};  // "00000"
    OperatorConfig::use(config);
    EXPECT_EQ(service->aboutTheENC(),
              "73645"
              "1766016012500");  // the substitute 918273645
}

TEST_F(DeviceSuffixTest, TheTimestampIsMadeThirteenDigitsLong) {
    struct Case {
        double wall;
        const char* timestamp;
    };
    // The service needs exactly thirteen digits because the check digits are picked by position.
    // 1.5 seconds is 1500 ms, so nine "1"s are put in front; a fourteen-digit value loses its last
    // digit.
    const Case cases[] = {
        {1.5, "1111111111500"},            // "1500" gets "1"s in front
        {10000000000.5, "1000000000050"},  // "10000000000500" is cut to 13
        {1766016012.5, "1766016012500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timestamp);
        // The time already elapsed on the clock is subtracted, so that start plus elapsed time
        // comes to the wanted wall time.
        env.clock().clock().setWallStart(c.wall - env.clock().clock().now());
        const std::string enc = service->aboutTheENC();
        ASSERT_EQ(enc.size(), 18u);
        EXPECT_EQ(enc, expectedEnc(c.timestamp, OperatorConfig::current().enc));
    }
}

TEST(DeviceSuffixEncConstantsTest, TheSampleOperatorsConstantsAlwaysGiveFiveCheckCharacters) {
    // Tries the whole range five digits can express. Wrapping to 32 bits can turn a large product
    // into a small number, so the length has to be tested value by value; a minus sign counts as
    // one of the characters.
    const EncConstants enc = sampleOperatorConfig().enc;
    for (long long n = 0; n <= 99999; ++n) {
        long long product = enc.substitute;
        if (n != 0) {
            const unsigned long long low =
                static_cast<unsigned long long>(n * enc.multiplier) & 0xFFFFFFFFull;
            product = low >= 0x80000000ull ? static_cast<long long>(low) - 0x100000000ll
                                           : static_cast<long long>(low);
        }
        ASSERT_GE(std::to_string(product).size(), 5u) << n;
    }
}

TEST_F(DeviceSuffixTest, TheDeviceIdentifierIsTheDigestOfTheUpperCaseAddress) {
    // An address is put in upper case and its one-digit parts get a leading zero before hashing,
    // so different spellings of one address share an identifier. Text that is not an address is
    // hashed unchanged, lower case included.
    const std::pair<const char*, const char*> cases[] = {
        {"0a:1b:2c:3d:4e:5f", "0A:1B:2C:3D:4E:5F"},
        {"A:B:C:D:E:F", "0A:0B:0C:0D:0E:0F"},
        {"not an address", "not an address"},
    };
    for (const auto& [address, digested] : cases) {
        auto facts = sampleDeviceFacts();
        facts["wifiAddress"] = address;
        dev::Device::current().configure(facts);
        EXPECT_EQ(ServiceBase::deviceIdentifier(), codec::md5Hex(digested)) << address;
    }
}

}  // namespace
}  // namespace folia::test
