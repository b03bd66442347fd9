// The partner pages' link rules: addresses crossed with navigation kinds, frames and the page the load
// starts from.
#include <gtest/gtest.h>

#include "bookstore/PartnerLinkRules.h"

namespace {

using bookstore::decidePartnerLoad;
using bookstore::PartnerAction;
using bookstore::PartnerLoad;
using bookstore::PartnerNavigation;
using bookstore::PartnerSettings;

// Hands decidePartnerLoad() an address, the kind of navigation, the frame and the starting page,
// and checks the whole decision: action, ids, rewritten address and full screen flag. One table
// covers the single decisions under unchanged settings; the tests after it alter the session or
// the domains, or feed a rewritten address back in. settings() builds a new value on each call, so
// a change made in one test does not reach another. The last test checks the host and query
// helpers the rules are stated in.
const std::string kSuffix = "&soft_id=12&imei=abc";

// last stands for the address rewritten before this load. Two tests pass one; the others start
// with none remembered.
PartnerSettings settings(std::string last = "") {
    PartnerSettings s;
    s.domains = {"partner.example", "books.test"};
    // The port is not needed for a match: the table has a link to site.example without 8080 that
    // still opens the cover page.
    s.ownHost = "site.example:8080";
    s.session = "S1";
    s.suffix = kSuffix;
    s.lastRewritten = std::move(last);
    return s;
}

// The page a load starts from counts as much as its target: the same own book link that opens the
// cover page from here is only rewritten when it starts from a foreign page.
const std::string kPage = "http://m.partner.example/list?x=1";

// One row of the table. The expected fields left out stay empty, so a row for Refuse or Allow also
// checks that no id and no rewritten address come back.
struct Case {
    const char* name;
    std::string url;
    PartnerNavigation kind;
    bool mainFrame;
    std::string page;
    PartnerAction action;
    std::string bookId = {};
    std::string chapterId = {};
    std::string rewritten = {};
    // Set in one row alone, the reading page of a source other than 160.
    bool fullScreen = false;
};

// An own book or chapter opens in the app only for a click in the main frame of a partner or own
// page. A missing or non-digit id is then refused, not rewritten: bid=12%26x%3D1 decodes to
// 12&x=1. Other main frame loads of partner pages get the session, except form posts, back or
// forward, and addresses that already carry imei. Frames are allowed or refused, never rewritten.
TEST(PartnerLinkRulesTest, DecidesEachAddressAndKind) {
    const auto L = PartnerNavigation::LinkClicked;
    // Where the fields go depends on the query. p?a=1 becomes
    // p?a=1&soft_id=12&imei=abc&session=S1&searchver=1.1, while p becomes
    // p?session=S1&searchver=1.1&soft_id=12&imei=abc, because the suffix begins with & and cannot
    // open a query.
    const std::vector<Case> cases = {
        {"own book link", "http://m.partner.example/i.php?ct=def&ac=show&sourceid=160&bid=123", L, true,
         kPage, PartnerAction::OpenCoverPage, "123"},
        {"own book id right after ?", "http://site.example/i.php?bid=77&ct=def&ac=show&sourceid=160", L, true,
         "http://site.example:8080/", PartnerAction::OpenCoverPage, "77"},
        {"own chapter link", "http://books.test/r?sourceid=160&ct=book&ac=in&bid=123&chapterid=456", L, true,
         kPage, PartnerAction::OpenReader, "123", "456"},
        {"own book, the last bid wins", "http://books.test/i?ct=def&ac=show&sourceid=160&bid=1&bid=2", L,
         true, kPage, PartnerAction::OpenCoverPage, "2"},
        {"own book id not digits", "http://books.test/i?ct=def&ac=show&sourceid=160&bid=12%26x%3D1", L, true,
         kPage, PartnerAction::Refuse},
        {"own book without id", "http://books.test/i?ct=def&ac=show&sourceid=160", L, true, kPage,
         PartnerAction::Refuse},
        {"own chapter without chapter id", "http://books.test/r?sourceid=160&ct=book&ac=in&bid=5", L, true,
         kPage, PartnerAction::Refuse},
        {"own book by redirect is only rewritten", "http://books.test/i?ct=def&ac=show&sourceid=160&bid=5",
         PartnerNavigation::Other, true, kPage, PartnerAction::LoadRewritten, "", "",
         "http://books.test/i?ct=def&ac=show&sourceid=160&bid=5" + kSuffix + "&session=S1&searchver=1.1"},
        {"own book link inside a frame", "http://books.test/i?ct=def&ac=show&sourceid=160&bid=5", L, false,
         kPage, PartnerAction::Allow},
        {"own book link from a foreign page", "http://books.test/i?ct=def&ac=show&sourceid=160&bid=5", L,
         true, "http://evil.example/", PartnerAction::LoadRewritten, "", "",
         "http://books.test/i?ct=def&ac=show&sourceid=160&bid=5" + kSuffix + "&session=S1&searchver=1.1"},
        {"marker only as part of a longer value", "http://books.test/i?ct=def&ac=show&xsourceid=1601&bid=5",
         L, true, kPage, PartnerAction::LoadRewritten, "", "",
         "http://books.test/i?ct=def&ac=show&xsourceid=1601&bid=5" + kSuffix + "&session=S1&searchver=1.1"},
        {"partner link with a query", "http://www.partner.example/p?a=1", L, true, kPage,
         PartnerAction::LoadRewritten, "", "",
         "http://www.partner.example/p?a=1" + kSuffix + "&session=S1&searchver=1.1"},
        {"partner link without a query", "https://partner.example/p", L, true, kPage,
         PartnerAction::LoadRewritten, "", "",
         "https://partner.example/p?session=S1&searchver=1.1" + kSuffix},
        {"partner host upper case with port", "http://WWW.Partner.Example:81/p", L, true, kPage,
         PartnerAction::LoadRewritten, "", "",
         "http://WWW.Partner.Example:81/p?session=S1&searchver=1.1" + kSuffix},
        {"already carries the suffix", "http://partner.example/p?imei=x", L, true, kPage,
         PartnerAction::Allow},
        {"partner form submission", "http://partner.example/s?q=1", PartnerNavigation::FormSubmitted, true,
         kPage, PartnerAction::Allow},
        {"partner back or forward", "http://partner.example/s?q=1", PartnerNavigation::BackForward, true,
         kPage, PartnerAction::Allow},
        {"partner reload is rewritten", "http://partner.example/s", PartnerNavigation::Reload, true, kPage,
         PartnerAction::LoadRewritten, "", "", "http://partner.example/s?session=S1&searchver=1.1" + kSuffix},
        {"reading page of another source", "http://partner.example/r?ct=book&ac=in&sourceid=23", L, true,
         kPage, PartnerAction::LoadRewritten, "", "",
         "http://partner.example/r?ct=book&ac=in&sourceid=23" + kSuffix + "&session=S1&searchver=1.1", true},
        {"foreign host carrying a partner domain in its query",
         "http://evil.example/?u=partner.example&x=.books.test", L, true, kPage, PartnerAction::Refuse},
        {"foreign host ending in a partner domain", "http://notpartner.example/p", L, true, kPage,
         PartnerAction::Refuse},
        {"partner domain as user name", "http://partner.example@evil.example/p", L, true, kPage,
         PartnerAction::Refuse},
        {"partner domain as a path", "http://evil.example/partner.example/p", L, true, kPage,
         PartnerAction::Refuse},
        {"foreign form submission", "http://evil.example/f", PartnerNavigation::FormSubmitted, true, kPage,
         PartnerAction::Refuse},
        {"foreign back or forward", "http://evil.example/f", PartnerNavigation::BackForward, true, kPage,
         PartnerAction::Refuse},
        {"foreign address with the suffix", "http://evil.example/f?imei=1", L, true, kPage,
         PartnerAction::Refuse},
        {"other scheme", "javascript:partner.example", L, true, kPage, PartnerAction::Refuse},
        {"ftp to a partner host", "ftp://partner.example/x", L, true, kPage, PartnerAction::Refuse},
        {"foreign frame", "http://ads.example/banner", PartnerNavigation::Other, false, kPage,
         PartnerAction::Refuse},
        {"partner frame is never rewritten", "http://partner.example/frame", PartnerNavigation::Other, false,
         kPage, PartnerAction::Allow},
        {"own host frame", "http://site.example:8080/frame", PartnerNavigation::Other, false, kPage,
         PartnerAction::Allow},
    };
    for (const Case& c : cases) {
        const auto d = decidePartnerLoad(PartnerLoad{c.url, c.kind, c.mainFrame, c.page}, settings());
        // EXPECT, not ASSERT, so one wrong row does not hide the rest; the name tells which row it
        // was.
        EXPECT_EQ(d.action, c.action) << c.name;
        EXPECT_EQ(d.bookId, c.bookId) << c.name;
        EXPECT_EQ(d.chapterId, c.chapterId) << c.name;
        EXPECT_EQ(d.rewritten, c.rewritten) << c.name;
        EXPECT_EQ(d.fullScreen, c.fullScreen) << c.name;
    }
}

TEST(PartnerLinkRulesTest, TheRewrittenAddressPassesOnItsSecondVisit) {
    const std::string url = "http://partner.example/p?a=1";
    const auto first = decidePartnerLoad({url, PartnerNavigation::LinkClicked, true, kPage}, settings());
    ASSERT_EQ(first.action, PartnerAction::LoadRewritten);
    // The rewritten address comes back as a load of kind Other starting from the first page. Were
    // it rewritten once more, each load would cause the next and the page would never show.
    const auto second =
        decidePartnerLoad({first.rewritten, PartnerNavigation::Other, true, url}, settings(first.rewritten));
    EXPECT_EQ(second.action, PartnerAction::Allow);
    EXPECT_FALSE(second.keepLayout);
}

// A session from a reply goes whole as one value: it can neither add a field nor end the address.
TEST(PartnerLinkRulesTest, TheSessionGoesEscapedAsOneValue) {
    PartnerSettings s = settings();
    // Put in raw, the & would start a user_id field and the # would cut off all that follows.
    // Escaped they are %26 and %23, and the = is %3D.
    s.session = "S1&user_id=evil#x";
    // Both forms are tried because the session is joined on differently: after the suffix when
    // there is a query, right after the ? when there is none.
    for (const std::string url : {"http://partner.example/p?a=1", "http://partner.example/p"}) {
        const auto decision = decidePartnerLoad({url, PartnerNavigation::LinkClicked, true, kPage}, s);
        ASSERT_EQ(decision.action, PartnerAction::LoadRewritten) << url;
        // searchver straight after the escaped value shows that the session did not end the query
        // early.
        EXPECT_NE(decision.rewritten.find("session=S1%26user_id%3Devil%23x&searchver=1.1"), std::string::npos)
            << decision.rewritten;
        EXPECT_EQ(decision.rewritten.find("&user_id="), std::string::npos) << decision.rewritten;
    }
}

TEST(PartnerLinkRulesTest, WithoutDomainsNothingLoadsAndNothingGetsTheSession) {
    PartnerSettings none = settings("http://partner.example/old?session=S1");
    // The session, the own host and an earlier rewritten address all stay set; with no domains,
    // partner.example is still just a foreign host.
    none.domains.clear();
    for (auto kind : {PartnerNavigation::LinkClicked, PartnerNavigation::Other, PartnerNavigation::Reload}) {
        const auto d = decidePartnerLoad({"http://partner.example/p", kind, true, kPage}, none);
        EXPECT_EQ(d.action, PartnerAction::Refuse);
        EXPECT_TRUE(d.rewritten.empty());
    }
}

// The HTTP client stops reading an address at a NUL byte: "http://www.evil.\0.partner.example/" would
// go to www.evil, so such an address is nobody's partner page and gets no session.
TEST(PartnerLinkRulesTest, AnAddressWithANulByteGetsNoSession) {
    // The first part is 16 characters long and the NUL is added by itself, since a plain C string
    // would end there. Read whole, the host ends in .partner.example, so a bare comparison of
    // endings would accept it.
    const std::string url = std::string("http://www.evil.", 16) + std::string(1, '\0') + ".partner.example/p";
    for (auto kind : {PartnerNavigation::LinkClicked, PartnerNavigation::Other}) {
        const auto d = decidePartnerLoad({url, kind, true, kPage}, settings());
        EXPECT_EQ(d.action, PartnerAction::Refuse);
        EXPECT_TRUE(d.rewritten.empty());
    }
    // No host is read from such an address at all, so there is nothing to match against the
    // domains.
    EXPECT_FALSE(bookstore::partnerHostOf(url));
}

TEST(PartnerLinkRulesTest, HostsAndQueryValuesAreParsed) {
    // Scheme and host are taken in any case, and user name, password and port are dropped, so
    // domains are compared with a bare lower-case host.
    EXPECT_EQ(bookstore::partnerHostOf("HTTP://User:pw@Host.Example:80/x?y#z"), "host.example");
    // The dot that ends a fully qualified name is dropped too; otherwise it would defeat the
    // comparison with a domain.
    EXPECT_EQ(bookstore::partnerHostOf("https://host.example./"), "host.example");
    EXPECT_FALSE(bookstore::partnerHostOf("file:///etc/passwd"));
    // Without a scheme there is no host, even though the address has the // before a name.
    EXPECT_FALSE(bookstore::partnerHostOf("//host.example/"));
    EXPECT_TRUE(bookstore::hostInDomain("a.b.example", "b.example"));
    // The match must begin at a dot: ab.example ends in the letters of b.example but is another
    // domain.
    EXPECT_FALSE(bookstore::hostInDomain("ab.example", "b.example"));
    // Every host ends in an empty text, so an empty domain has to be ruled out or it would match
    // them all.
    EXPECT_FALSE(bookstore::hostInDomain("b.example", ""));
    // The last of repeated fields wins, as the table shows for bid=1&bid=2, so 1 here proves that
    // the part after # is not read as query.
    EXPECT_EQ(bookstore::queryValue("http://h/p?bid=1&x=2#bid=9", "bid"), "1");
    // The escapes are the three UTF-8 bytes of one character, joined again in the value.
    EXPECT_EQ(bookstore::queryValue("http://h/p?k=%E4%B8%80", "k"), "一");
    EXPECT_FALSE(bookstore::queryValue("http://h/p#bid=1", "bid"));
}

}  // namespace
