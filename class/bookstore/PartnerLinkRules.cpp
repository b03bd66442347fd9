/*
 * Decides, without side effects, what becomes of a load that a partner page is about to start.
 * decidePartnerLoad tests the cases in a fixed order: native hand-off first, then frames, then
 * main-frame addresses, which pass, are rewritten or keep the default refusal. Host tests compare
 * the lower-case result of partnerHostOf through hostInDomain, and query tests read decoded items
 * through queryValue.
 */
#include "bookstore/PartnerLinkRules.h"

#include <algorithm>
#include <cctype>

#include "codec/Escape.h"

namespace bookstore {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool digitsOnly(const std::optional<std::string>& text) {
    // all_of holds for an empty range, so without the empty test a blank id would count as a
    // number.
    return text && !text->empty() &&
           std::all_of(text->begin(), text->end(), [](unsigned char c) { return std::isdigit(c); });
}

bool hasQueryValue(std::string_view url, std::string_view key, std::string_view value) {
    auto found = queryValue(url, key);
    return found && *found == value;
}

// Strips a port from a configured host ("127.0.0.1:8080" or "site.example").
std::string bareHost(std::string_view host) {
    // partnerHostOf needs a scheme, so one is put in front; a host it cannot parse is only
    // lower-cased.
    auto parsed = partnerHostOf("http://" + std::string(host));
    return parsed ? *parsed : lower(host);
}

}  // namespace

std::optional<std::string> partnerHostOf(std::string_view url) {
    // No address with a NUL byte is one the HTTP client takes; past one, the host seen here would not
    // be the one a request went to.
    if (url.find('\0') != std::string_view::npos) return std::nullopt;
    auto colon = url.find("://");
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string scheme = lower(url.substr(0, colon));
    if (scheme != "http" && scheme != "https") return std::nullopt;
    std::string_view rest = url.substr(colon + 3);
    // The path is cut off before the user part is sought, or an "@" in the path would move the
    // host: "a.example/@b.example" must give a.example. A backslash ends the host too, as browsers
    // treat it like a slash.
    rest = rest.substr(0, rest.find_first_of("/?#\\"));
    if (auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    // A bracketed IPv6 host has colons of its own, so it ends at the bracket and not at the first
    // colon.
    if (!rest.empty() && rest.front() == '[') {
        auto close = rest.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        rest = rest.substr(0, close + 1);
    } else if (auto port = rest.find(':'); port != std::string_view::npos) {
        rest = rest.substr(0, port);
    }
    if (rest.empty()) return std::nullopt;
    std::string host = lower(rest);
    if (host.back() == '.') host.pop_back();
    return host;
}

// Only the domain is lower-cased here; the host must already be, as partnerHostOf returns it.
bool hostInDomain(std::string_view host, std::string_view domain) {
    std::string d = lower(domain);
    while (!d.empty() && d.front() == '.') d.erase(d.begin());
    if (d.empty() || host.empty()) return false;
    if (host == d) return true;
    // The dot test keeps lookalikes out: with the domain "site.example" (12 characters),
    // "m.site.example" has a dot at index 14 - 12 - 1 = 1 and matches, while "mysite.example" has
    // "y" there and does not.
    return host.size() > d.size() + 1 && host.substr(host.size() - d.size()) == d &&
           host[host.size() - d.size() - 1] == '.';
}

std::optional<std::string> queryValue(std::string_view url, std::string_view key) {
    auto question = url.find('?');
    if (question == std::string_view::npos) return std::nullopt;
    std::string_view query = url.substr(question + 1);
    query = query.substr(0, query.find('#'));
    std::optional<std::string> value;
    for (const auto& [name, v] : codec::parseForm(query))
        if (name == key) value = v;
    return value;
}

PartnerDecision decidePartnerLoad(const PartnerLoad& load, const PartnerSettings& settings) {
    PartnerDecision decision;
    const std::string& url = load.url;
    const auto host = partnerHostOf(url);

    auto partnerDomain = [&](const std::optional<std::string>& h) -> const std::string* {
        if (!h) return nullptr;
        for (const auto& domain : settings.domains)
            if (hostInDomain(*h, domain)) return &domain;
        return nullptr;
    };
    auto partnerOrOwn = [&](const std::optional<std::string>& h) {
        return h && (partnerDomain(h) || (!settings.ownHost.empty() && *h == bareHost(settings.ownHost)));
    };

    const bool ownSource = hasQueryValue(url, "sourceid", "160");
    const bool bookPage = hasQueryValue(url, "ct", "def") && hasQueryValue(url, "ac", "show");
    const bool readingPage = hasQueryValue(url, "ct", "book") && hasQueryValue(url, "ac", "in");

    // The host that counts is that of the page holding the link, not the link's own. An empty page
    // address has no host, which rules the hand-off out.
    if (ownSource && (bookPage || readingPage) && load.kind == PartnerNavigation::LinkClicked &&
        load.mainFrame && partnerOrOwn(partnerHostOf(load.pageUrl))) {
        auto bid = queryValue(url, "bid");
        if (bookPage && digitsOnly(bid)) {
            decision.action = PartnerAction::OpenCoverPage;
            decision.bookId = *bid;
            return decision;
        }
        auto chapter = queryValue(url, "chapterid");
        if (!bookPage && digitsOnly(bid) && digitsOnly(chapter)) {
            decision.action = PartnerAction::OpenReader;
            decision.bookId = *bid;
            decision.chapterId = *chapter;
            return decision;
        }
        // A hand-off link whose ids are missing or not numeric ends here with the default refusal;
        // it never goes on to be loaded as a web page.
        return decision;
    }

    if (!load.mainFrame) {
        decision.action = partnerOrOwn(host) ? PartnerAction::Allow : PartnerAction::Refuse;
        return decision;
    }

    // With fullScreen, keepLayout keeps its default of true; otherwise the start of that same page
    // would bring the bars back.
    if (!ownSource && readingPage)
        decision.fullScreen = true;
    else
        decision.keepLayout = false;

    const std::string* domain = partnerDomain(host);
    if (!domain) return decision;

    // A rewritten address comes through here again when it is loaded, and these tests stop a
    // second rewrite. Forms pass because a rewritten load carries only an address and would drop
    // the submitted body.
    if ((!settings.lastRewritten.empty() && url == settings.lastRewritten) || queryValue(url, "imei") ||
        load.kind == PartnerNavigation::FormSubmitted || load.kind == PartnerNavigation::BackForward) {
        decision.action = PartnerAction::Allow;
        return decision;
    }
    decision.action = PartnerAction::LoadRewritten;
    // The suffix begins with "&", so it cannot directly follow a new "?". With session s1 and
    // suffix "&soft_id=3", "/a?b=2" becomes "/a?b=2&soft_id=3&session=s1&searchver=1.1", and "/a"
    // becomes "/a?session=s1&searchver=1.1&soft_id=3".
    if (url.find('?') != std::string::npos)
        decision.rewritten = url + settings.suffix + "&session=" + codec::escapeQueryValue(settings.session) +
                             "&searchver=1.1";
    else
        decision.rewritten = url + "?session=" + codec::escapeQueryValue(settings.session) +
                             "&searchver=1.1" + settings.suffix;
    return decision;
}

}  // namespace bookstore
