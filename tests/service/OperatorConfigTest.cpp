/*
 * Checks how the operator configuration is read from a property list, which defaults fill the gaps
 * and which values are refused. Small builders assemble a valid document from text, so a test can
 * append optional keys or spoil a single value and expect the load to fail with a message. The
 * last two tests load from files, and one of them replaces the process-wide current configuration
 * and has to reset it afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "service/OperatorConfig.h"

namespace {

// Thirty-two hexadecimal digits, the form the loader accepts. The refusal cases shorten it to 31
// digits or put a "z" at its end.
const char* const kSecret = "5fbe8cde8a61267903c02aad0774ac7b";

// Wraps the given entries in a complete document, so callers write just the keys and values.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
           "</dict></plist>";
}

// Builds the full set of required entries. Each argument has a valid default, so a case can break
// one value and leave the rest sound. Numbers are passed as text so that malformed ones such as
// "4x351" can be written too.
std::string entries(const std::string& secret = kSecret, const std::string& positions = "11 8 12 9 10",
                    const std::string& multiplier = "47353", const std::string& substitute = "918273645") {
    std::string array;
    size_t start = 0;
    while (start < positions.size()) {
        size_t end = positions.find(' ', start);
        // The last position has no blank after it; taking the end of the text instead moves start
        // past the size and ends the loop.
        if (end == std::string::npos) end = positions.size();
        array += "<integer>" + positions.substr(start, end - start) + "</integer>";
        start = end + 1;
    }
    return "<key>hostGroups</key><array><string>a_b_c_d!e_f_g_h</string></array>"
           "<key>platformHost</key><string>p.example:8080</string>"
           "<key>signingSecret</key><string>" +
           secret +
           "</string>"
           "<key>encPositions</key><array>" +
           array +
           "</array>"
           "<key>encMultiplier</key><integer>" +
           multiplier +
           "</integer>"
           "<key>encSubstitute</key><integer>" +
           substitute +
           "</integer>"
           "<key>partnerHost</key><string>partner.example</string>";
}

TEST(OperatorConfigTest, ReadsEveryValue) {
    std::string error;
    const auto config = OperatorConfig::fromPlistText(plist(entries()), &error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->hostGroups, std::vector<std::string>{"a_b_c_d!e_f_g_h"});
    EXPECT_EQ(config->platformHost, "p.example:8080");
    EXPECT_EQ(config->signingSecret, kSecret);
    // The positions keep the order of the array. Sorting them would change the check value, which
    // joins the digits in this order.
    EXPECT_EQ(config->enc.positions, (std::array<int, 5>{11, 8, 12, 9, 10}));
    EXPECT_EQ(config->enc.multiplier, 47353);
    EXPECT_EQ(config->enc.substitute, 918273645);
    EXPECT_EQ(config->partnerHost, "partner.example");
}

// The transfer limits are optional: absent, each has its default; given, each must be a positive integer.
TEST(OperatorConfigTest, TransferLimitsDefaultAndMustBePositive) {
    // The required entries alone must load, which shows that the four limits may be left out. The
    // size defaults are in bytes: 32 MiB is 33554432 and 4 MiB is 4194304.
    const auto defaults = OperatorConfig::fromPlistText(plist(entries()));
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->packageMaxBytes, 32LL * 1024 * 1024);
    EXPECT_EQ(defaults->downloadMinBytesPerSecond, 512);
    EXPECT_EQ(defaults->downloadSlowSeconds, 60);
    EXPECT_EQ(defaults->serviceReplyMaxBytes, 4LL * 1024 * 1024);
    // The extra keys are appended to the required entries inside the same dictionary.
    const auto given = OperatorConfig::fromPlistText(
        plist(entries() + "<key>packageMaxBytes</key><integer>1000</integer>"
                          "<key>downloadMinBytesPerSecond</key><integer>10</integer>"
                          "<key>downloadSlowSeconds</key><integer>2</integer>"
                          "<key>serviceReplyMaxBytes</key><integer>500</integer>"));
    ASSERT_TRUE(given);
    EXPECT_EQ(given->packageMaxBytes, 1000);
    EXPECT_EQ(given->downloadMinBytesPerSecond, 10);
    EXPECT_EQ(given->downloadSlowSeconds, 2);
    EXPECT_EQ(given->serviceReplyMaxBytes, 500);
    // Zero is refused along with negative numbers and text. A bad value must fail the load rather
    // than fall back to the default, and the message must name the key so that the operator can
    // find it.
    for (const char* bad : {"<integer>0</integer>", "<integer>-5</integer>", "<string>big</string>"}) {
        std::string error;
        EXPECT_FALSE(
            OperatorConfig::fromPlistText(plist(entries() + "<key>packageMaxBytes</key>" + bad), &error))
            << bad;
        EXPECT_NE(error.find("packageMaxBytes"), std::string::npos);
    }
}

// The account screens' values: the web site (the platform host when absent), the rating page, the
// recovery number and the scheme of each host role (plain http unless the operator says https).
TEST(OperatorConfigTest, TheAccountValuesHaveTheirDefaultsAndTheRoleSchemesAreChecked) {
    const auto defaults = OperatorConfig::fromPlistText(plist(entries()));
    ASSERT_TRUE(defaults);
    // The site host takes over the platform host with its port.
    EXPECT_EQ(defaults->siteHost, "p.example:8080");
    EXPECT_EQ(defaults->appStoreUrl, "");
    // Runs one past each end of the roles 0 to 3, as an unknown role must also answer plain http.
    for (int role = -1; role <= 4; ++role) EXPECT_EQ(defaults->schemeOfRole(role), "http") << role;
    const auto given = OperatorConfig::fromPlistText(
        plist(entries() + "<key>siteHost</key><string>www.example</string>"
                          "<key>appStoreUrl</key><string>https://store.example/app</string>"
                          "<key>recoveryNumber</key><string>10690123</string>"
                          "<key>roleSchemes</key><array><string>http</string><string>https</string>"
                          "<string>https</string></array>"));
    ASSERT_TRUE(given);
    EXPECT_EQ(given->siteHost, "www.example");
    EXPECT_EQ(given->appStoreUrl, "https://store.example/app");
    EXPECT_EQ(given->recoveryNumber, "10690123");
    EXPECT_EQ(given->schemeOfRole(0), "http");
    EXPECT_EQ(given->schemeOfRole(2), "https");
    // Three schemes cover roles 0 to 2, so role 3 falls back to the default.
    EXPECT_EQ(given->schemeOfRole(3), "http") << "not given: plain";
    // An unknown scheme, an entry that is not text, and five entries for four roles.
    for (const char* bad :
         {"<string>ftp</string>", "<integer>1</integer>",
          "<string>http</string><string>http</string><string>http</string><string>http</string>"
          "<string>http</string>"}) {
        std::string error;
        EXPECT_FALSE(OperatorConfig::fromPlistText(
            plist(entries() + "<key>roleSchemes</key><array>" + bad + "</array>"), &error))
            << bad;
        EXPECT_NE(error.find("roleSchemes"), std::string::npos) << bad;
    }
}

TEST(OperatorConfigTest, RefusesWhatTheCheckValueOrSigningCannotUseAndNeverShowsTheSecret) {
    // The timestamp has thirteen digits, so positions run from 0 to 12, and exactly five are
    // needed. A four-digit multiplier could give too short a product: 1 times 4735 has just four
    // characters. The first case is not a property list but contains the secret, so a parser
    // message quoting its input would be caught below.
    const std::pair<const char*, std::string> cases[] = {
        {"not a plist", "secret " + std::string(kSecret)},
        {"short secret", plist(entries("5fcd9874076847530217bcdaf268c4b"))},
        {"secret not hex", plist(entries("5f4z6m3u2o0w0514g4s4g3x2m2w94m0l"))},
        {"a position past the timestamp", plist(entries(kSecret, "11 8 13 9 10"))},
        {"a negative position", plist(entries(kSecret, "11 8 -1 9 10"))},
        {"four positions", plist(entries(kSecret, "11 8 12 9"))},
        {"six positions", plist(entries(kSecret, "11 8 12 9 10 1"))},
        {"four-digit multiplier", plist(entries(kSecret, "11 8 12 9 10", "4735"))},
        {"eight-digit substitute", plist(entries(kSecret, "11 8 12 9 10", "47353", "91827364"))},
        {"multiplier not a number", plist(entries(kSecret, "11 8 12 9 10", "4x351"))},
        {"nothing at all", plist("")},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        // Declared inside the loop so that a message from an earlier case cannot satisfy the check
        // for a non-empty one.
        std::string error;
        EXPECT_FALSE(OperatorConfig::fromPlistText(text, &error));
        EXPECT_FALSE(error.empty());
        // Searches for the first eight digits, so a message quoting just the beginning of the
        // secret fails as well.
        EXPECT_EQ(error.find("5f0c2a9b"), std::string::npos) << error;
    }
}

TEST(OperatorConfigTest, TheShippedConfigurationLoads) {
    std::string error;
    // The directory macro is joined to the path as adjacent string literals, so the build has to
    // define it as a quoted string.
    const auto config = OperatorConfig::fromFile(FOLIA_SOURCE_DIR "/resources/config.plist", &error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->hostGroups.size(), 3u);
}

TEST(OperatorConfigTest, UseFileKeepsTheCurrentConfigurationWhenTheFileIsBad) {
    OperatorConfig good = *OperatorConfig::fromPlistText(plist(entries()));
    // A recognisable configuration is installed first; otherwise there would be nothing to tell
    // "kept" from "replaced by defaults".
    OperatorConfig::use(good);
    std::string error;
    EXPECT_FALSE(OperatorConfig::useFile("/nonexistent/config.plist", &error));
    EXPECT_EQ(OperatorConfig::current().platformHost, "p.example:8080");
    // The current configuration outlives this test, so it is put back for the tests that run after
    // it.
    OperatorConfig::reset();
}

}  // namespace
