#pragma once
// An absolute http or https URL taken apart: scheme, host, port and the request target (path and
// query; the fragment never leaves the client). Every request's URL passes here before it is sent, and
// is sent as given only when it does: it must be made of URL characters only and name a host; user
// information ("user:pass@") is refused rather than sent.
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

    bool secure() const { return scheme == "https"; }
    // "host" or "host:port" (brackets around an IPv6 address), as the Host header carries it.
    std::string authority() const;
    // Scheme, host and port: what connections are shared by.
    std::string origin() const;
};

}  // namespace net
