/*
 * Splits a URL into its parts, giving nothing as soon as one rule is broken. parse() checks the
 * characters of the whole text first, then cuts off scheme, authority and tail in that order. Only
 * the path is rewritten, by removeDotSegments(); a query is kept as given. authority() and
 * origin() build text back from the parts and differ in whether a default port is written.
 */
#include "net/Url.h"

#include <arpa/inet.h>

#include <charconv>

#include "foundation/CharacterClass.h"

namespace net {

namespace {

// Takes an unsigned char, so bytes above 127 match no range and raw UTF-8 is refused, as are
// spaces and control characters.
bool isUrlChar(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    static constexpr std::string_view extra = "-._~:/?#[]@!$&'()*+,;=%";
    return extra.find(static_cast<char>(c)) != std::string_view::npos;
}

bool isHostNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

// Removes "." and ".." segments, as a browser does before sending a path.
std::string removeDotSegments(std::string_view path) {
    // Segments move from the front of in to the end of out, and ".." takes the last one back. For
    // "/a/b/../c", out grows to "/a/b", falls back to "/a" and ends as "/a/c".
    std::string in(path), out;
    auto dropLastSegment = [&] {
        // With no slash left, out becomes empty, so ".." cannot climb above the root: "/../x"
        // gives "/x".
        const size_t slash = out.rfind('/');
        out.erase(slash == std::string::npos ? 0 : slash);
    };
    while (!in.empty()) {
        if (in.starts_with("../")) {
            in.erase(0, 3);
        } else if (in.starts_with("./")) {
            in.erase(0, 2);
        } else if (in.starts_with("/./")) {
            // Two characters go and the second slash stays, since it begins the next segment.
            in.erase(0, 2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.starts_with("/../")) {
            in.erase(0, 3);
            dropLastSegment();
        } else if (in == "/..") {
            in = "/";
            dropLastSegment();
        } else if (in == "." || in == "..") {
            in.clear();
        } else {
            // The search skips a leading slash, so a segment moves together with the slash before
            // it and the loop always makes progress.
            const size_t next = in.find('/', in[0] == '/' ? 1 : 0);
            out += in.substr(0, next);
            in.erase(0, next);
        }
    }
    return out;
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (unsigned char c : text)
        if (!isUrlChar(c)) return std::nullopt;
    const size_t sep = text.find("://");
    if (sep == std::string_view::npos) return std::nullopt;
    Url url;
    url.scheme = fnd::chars::asciiLowercase(text.substr(0, sep));
    if (url.scheme != "http" && url.scheme != "https") return std::nullopt;
    std::string_view rest = text.substr(sep + 3);
    const size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view tail =
        authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
    if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;

    std::string_view host = authority;
    std::string_view port;
    if (authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(1, close - 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return std::nullopt;
            port = after.substr(1);
        }
        // inet_pton() needs a terminated string, which a view into the text is not.
        std::string h(host);
        in6_addr address{};
        if (inet_pton(AF_INET6, h.c_str(), &address) != 1) return std::nullopt;
        url.ipv6 = true;
    } else {
        // The first colon splits host from port, so an IPv6 address without brackets fails:
        // "fe80::1" leaves ":1" as its port, which is no number.
        const size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
        if (host.empty()) return std::nullopt;
        for (char c : fnd::chars::asciiLowercase(host))
            if (!isHostNameChar(c)) return std::nullopt;
    }
    url.host = fnd::chars::asciiLowercase(host);
    if (url.host.empty()) return std::nullopt;

    url.port = url.secure() ? 443 : 80;
    if (!port.empty()) {
        int value = 0;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        // The end must be reached, so "80a" is refused; a number too large for an int shows up in
        // ec.
        if (ec != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535)
            return std::nullopt;
        url.port = value;
    }

    const size_t fragment = tail.find('#');
    if (fragment != std::string_view::npos) tail = tail.substr(0, fragment);
    if (tail.empty() || tail[0] == '?') {
        url.target = "/" + std::string(tail);
    } else {
        const size_t query = tail.find('?');
        // Dots in the query are left alone: "/a/../b?p=../c" becomes "/b?p=../c".
        std::string path = removeDotSegments(tail.substr(0, query));
        if (path.empty()) path = "/";
        url.target =
            path + (query == std::string_view::npos ? std::string() : std::string(tail.substr(query)));
    }
    return url;
}

std::string Url::authority() const {
    std::string text = ipv6 ? "[" + host + "]" : host;
    if (port != (secure() ? 443 : 80)) text += ":" + std::to_string(port);
    return text;
}

std::string Url::origin() const {
    return scheme + "://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace net
