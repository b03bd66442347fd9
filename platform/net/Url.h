#pragma once
// An absolute http or https URL taken apart for a request: scheme, host, port and the request target
// (path and query; the fragment never leaves the client). The URL is used as given: it must be made of
// URL characters only and name a host; user information ("user:pass@") is refused rather than sent.
#include <optional>
#include <string>
#include <string_view>

namespace net {

struct Url {
    std::string scheme;  // "http" or "https"
    std::string host;    // a name in lower case, an IPv4 address, or an IPv6 address without brackets
    int port = 0;        // explicit, or the scheme's own
    std::string target;  // "/" when the URL has no path
    bool ipv6 = false;

    static std::optional<Url> parse(std::string_view text);
    // Where a redirect's Location leads from `base`: an absolute URL, "//host/...", "/path", "?query" or a
    // relative path. nullopt when the result is not an http or https URL this client takes.
    static std::optional<Url> resolve(const Url& base, std::string_view location);

    bool secure() const { return scheme == "https"; }
    // "host" or "host:port" (brackets around an IPv6 address), as the Host header carries it.
    std::string authority() const;
    // Connections to the same origin may be shared.
    std::string origin() const;
};

}  // namespace net
