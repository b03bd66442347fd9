/*
 * Checks the account, text, signing, device and host helpers with tables of cases and a fixed
 * clock. The text checks depend on their argument alone. Membership, signing, device and host
 * lookups read process-wide settings, so those tests create a ServiceTestEnv first, which resets
 * the defaults and sets the clock and device facts. The signing test reads the fields back from
 * the request and sends nothing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "codec/Digest.h"
#include "foundation/Defaults.h"
#include "net/HttpRequest.h"
#include "tests/service/ServiceProbe.h"
#include "tests/service/ServiceTestEnv.h"
#include "util/Utils.h"

namespace folia::test {
namespace {

// An empty string counts as not bound, just like an absent key; one non-empty value of the two is
// enough.
TEST(UtilsTest, IsMemberWhenAPhoneOrAnEmailIsBound) {
    struct Case {
        std::optional<std::string> mobile, email;
        bool member;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, false}, {"", "", false},           {"", "a@b.cn", true},
        {"13800000000", std::nullopt, true}, {std::nullopt, "", false}, {"13800000000", "a@b.cn", true},
    };
    ServiceTestEnv env;
    for (const auto& c : cases) {
        fnd::Defaults& d = fnd::Defaults::standard();
        // The defaults outlive a case, so both keys go first. Otherwise the phone stored by the
        // fourth case would still be there in the fifth, which expects no member.
        d.removeObjectForKey("mobile");
        d.removeObjectForKey("email");
        if (c.mobile) d.setString("mobile", *c.mobile);
        if (c.email) d.setString("email", *c.email);
        EXPECT_EQ(Utils::isMember(), c.member) << c.mobile.value_or("-") << " " << c.email.value_or("-");
    }
}

// Absent and empty text pass, so a caller that needs a number must check for emptiness itself.
// Only ASCII digits count: the full-width １３８ fails.
TEST(UtilsTest, MatchPhoneAcceptsDigitsOnlyAndEmpty) {
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {std::nullopt, true}, {"", true},      {"13800000000", true}, {"0", true},
        {"138a", false},      {" 138", false}, {"+86138", false},     {"１３８", false},
    };
    for (const auto& [text, ok] : cases) EXPECT_EQ(Utils::matchPhone(text), ok) << text.value_or("(absent)");
}

TEST(UtilsTest, MatchEmailFollowsTheAccountServersPattern) {
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {std::nullopt, true},
        {"", true},
        {"reader01@mail.example.com", true},
        {"ab@cd.com", true},
        {"a.b-c_d@x-y.cn", true},
        {"a@cd.com", false},  // a name of one character
        {"ab@cd.c", false},   // a one-letter top-level domain
        {"ab@c.com", false},  // a domain label of one character before the dot
        {"ab.@cd.com", false},
        {"ab@cd", false},
        {"ab cd@ef.com", false},
        {"ab@cd.com.", false},
        {"a书b@cd.com", true},  // \w takes Unicode letters, as the original dialect does
        {"a\u00e9b@c\u4e66d.com", true},
        {"ab@cd@ef.com", false},
        {"ab@cd.ef.gh", true},  // the last dot that leaves letters and dots after it need not be the one
        {"a.b@cd.x..y", true},
        {"ab@c-d.co.uk", true},
        {"ab@cd..com", false},
        {"ab@cd.com1", false},
        {"a_b@c_d.com", true},
        {"_a@cd.com", false},
        {"ab@cd.\u4e2d\u56fd", false},
        {"a\xff"
         "b@cd.com",
         false},  // broken UTF-8 is no letter
    };
    // As with the phone check, absent and empty text match; the pattern decides only about text
    // that is there.
    for (const auto& [text, ok] : cases) EXPECT_EQ(Utils::matchEmail(text), ok) << text.value_or("(absent)");
}

// The third case strings together white space from beyond ASCII, so one character not recognised
// makes the whole case fail.
TEST(UtilsTest, IsBlankTakesWhiteSpaceOfAnyScript) {
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {" \t\r\n\v\f", true},
        {"\u3000\u00a0\u2028\u2029\u2003\u202f\u205f\u1680\u0085", true},
        {" a ", false},
        {"\u200b", false},  // a zero-width space is not white space
        {" \xff", false},   // nor is broken UTF-8
    };
    for (const auto& [text, blank] : cases) EXPECT_EQ(Utils::isBlank(text), blank) << text;
}

// Trimming takes off at either end what isBlank calls white space, and nothing inside or else.
TEST(UtilsTest, TrimmedTakesWhiteSpaceOfAnyScriptOffBothEnds) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"\u3000\u00a0 \t\u2003", ""},
        {"\u3000山海\u3000", "山海"},
        {" \u2028a b\u3000c\u0085", "a b\u3000c"},
        {"\u200b书\u200b", "\u200b书\u200b"},
        {" \xff ", "\xff"},
        {"\u3000\xe5\xb1", "\xe5\xb1"},  // a character cut short is kept as it came
    };
    for (const auto& [text, trimmed] : cases) EXPECT_EQ(Utils::trimmed(text), trimmed) << text;
}

// The wall clock starts at 1766016012.5 s, so the time field must read 1766016012500. The digest
// is taken over the secret followed directly by those digits, and the server can only repeat it if
// the time sent is the very text that was digested.
TEST(UtilsTest, TheSignatureIsTheDigestOfSecretAndTheMillisecondsItSends) {
    ServiceTestEnv env;
    auto service = std::make_shared<ServiceProbe>();
    service->InitOptionURL("http://h/p.php?");
    Utils::addParamForServiceKeyNameTimeNameAndKey(*service, "md5_key", "timestamp", "secret");
    const auto& fields = service->request()->postFields();
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].first, "md5_key");
    EXPECT_EQ(fields[1], (std::pair<std::string, std::string>{"timestamp", "1766016012500"}));
    EXPECT_EQ(fields[0].second, codec::md5Hex("secret1766016012500"));

    // The digest field has another name here, which must not change the digest.
    auto again = std::make_shared<ServiceProbe>();
    again->InitOptionURL("http://h/p.php?");
    Utils::addParamForServiceKeyNameTimeNameAndKey(*again, "key", "timestamp", "secret");
    EXPECT_EQ(again->request()->postFields()[0].second, fields[0].second);  // the same millisecond

    // One millisecond on, both fields must change. The expected digest is built from the text
    // actually sent, as 1766016012.501 has no exact binary form.
    env.clock().advance(0.001);
    auto later = std::make_shared<ServiceProbe>();
    later->InitOptionURL("http://h/p.php?");
    Utils::addParamForServiceKeyNameTimeNameAndKey(*later, "key", "timestamp", "secret");
    const auto& laterFields = later->request()->postFields();
    EXPECT_NE(laterFields[1].second, "1766016012500");
    EXPECT_NE(laterFields[0].second, fields[0].second);
    EXPECT_EQ(laterFields[0].second, codec::md5Hex("secret" + laterFields[1].second));
}

// The machine name decides: "iPhone5,2" is a phone and "x86_64" is not. A host group is split at
// its underscores and indexed from zero, so index 3 gives the fourth host.
TEST(UtilsTest, IsIPhoneAndHostOfRole) {
    ServiceTestEnv env;
    EXPECT_TRUE(Utils::isIPhone());
    auto facts = sampleDeviceFacts();
    facts["machine"] = "x86_64";
    dev::Device::current().configure(facts);
    EXPECT_FALSE(Utils::isIPhone());
    HostList::writeGroups({"r0_r1_r2_r3"});
    EXPECT_EQ(Utils::getDefaultPathOfIndex(3), "r3");
}

}  // namespace
}  // namespace folia::test
