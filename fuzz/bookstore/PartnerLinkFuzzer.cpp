// The partner page's link rules and the address handling under them, on arbitrary addresses:
// - decidePartnerLoad never hands the session to a host outside the partner domains, as the HTTP
//   client reads the host of the address it would load, and opens own screens only with digit ids;
// - a query or form body read by codec::parseForm reads the same after being written again;
// - HtmlUrl::resolve gives an absolute address from an absolute page address, and a normal address
//   resolves to itself.
// The input is lines: the address, the page it starts from, the last rewritten address, a reference;
// the first byte picks the navigation kind and the frame.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bookstore/PartnerLinkRules.h"
#include "codec/Escape.h"
#include "net/Url.h"
#include "ui/HtmlUrl.h"

namespace {

std::vector<std::string> lines(std::string_view text, size_t count) {
    std::vector<std::string> out;
    while (out.size() + 1 < count) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) break;
        out.emplace_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    out.emplace_back(text);
    out.resize(count);
    return out;
}

// The host the HTTP client would connect to, without a trailing dot.
std::optional<std::string> clientHost(const std::string& url) {
    const auto parsed = net::Url::parse(url);
    if (!parsed) return std::nullopt;
    std::string host = parsed->host;
    if (!host.empty() && host.back() == '.') host.pop_back();
    return host;
}

bool digitsOnly(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const unsigned pick = data[0];
    const auto parts = lines(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), 4);

    bookstore::PartnerSettings settings;
    settings.domains = {"sou.example", ".partner.example"};
    settings.ownHost = "127.0.0.1:8080";
    settings.session = "S3SS10N";
    settings.suffix = "&soft_id=12&imei=1";
    settings.lastRewritten = parts[2];
    bookstore::PartnerLoad load;
    load.url = parts[0];
    load.pageUrl = parts[1];
    load.kind = static_cast<bookstore::PartnerNavigation>(pick % 5);
    load.mainFrame = (pick & 0x80) == 0;
    const auto decision = bookstore::decidePartnerLoad(load, settings);
    switch (decision.action) {
        case bookstore::PartnerAction::LoadRewritten: {
            const auto host = clientHost(decision.rewritten);
            if (host) {
                const bool partner =
                    std::any_of(settings.domains.begin(), settings.domains.end(),
                                [&](const std::string& d) { return bookstore::hostInDomain(*host, d); });
                if (!partner) std::abort();
            }
            if (decision.rewritten.find(settings.session) == std::string::npos) std::abort();
            break;
        }
        case bookstore::PartnerAction::OpenCoverPage:
            if (!digitsOnly(decision.bookId)) std::abort();
            break;
        case bookstore::PartnerAction::OpenReader:
            if (!digitsOnly(decision.bookId) || !digitsOnly(decision.chapterId)) std::abort();
            break;
        default:
            if (!decision.rewritten.empty()) std::abort();
            break;
    }
    (void)bookstore::partnerHostOf(parts[0]);
    (void)bookstore::queryValue(parts[0], "bid");

    const auto fields = codec::parseForm(parts[3]);
    if (codec::parseForm(codec::formBody(fields)) != fields) std::abort();
    (void)codec::unescape(parts[3]);

    const std::string base = ui::HtmlUrl::isHttp(parts[1]) ? parts[1] : "http://partner.example/a/b.html?x=1";
    const std::string resolved = ui::HtmlUrl::resolve(base, parts[3]);
    const ui::HtmlUrl parsed = ui::HtmlUrl::parse(resolved);
    if (!parsed.scheme) std::abort();
    // An address resolved once is normal; resolving it again changes nothing. (The first resolution
    // of an empty reference keeps the page address as written, dot segments and all, as RFC 3986 does.)
    const std::string normal = ui::HtmlUrl::resolve(base, resolved);
    if (ui::HtmlUrl::resolve(base, normal) != normal) std::abort();
    (void)ui::HtmlUrl::withoutUserInfo(resolved);
    (void)ui::HtmlUrl::withoutFragment(resolved);
    return 0;
}
