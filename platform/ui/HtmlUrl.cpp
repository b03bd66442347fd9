/*
 * Splits an address into optional parts by plain text search, puts them back together, and builds
 * the absolute form of a link from them. The resolving and checking functions go through parse,
 * and those that return a changed address finish in toString. A missing part differs from an empty
 * one: "a?" has an empty query and keeps its "?", while "a" has none. Percent escapes are not
 * decoded anywhere, so text inside a part passes through as written.
 */
#include "ui/HtmlUrl.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace ui {

namespace {

// The result is a view into the caller's text, so it must not outlive that text.
std::string_view trimmed(std::string_view s) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Keeps a stack of segments: "." adds nothing and ".." drops the last one, so "/a/b/../c" gives
// "/a/c". The loop runs while pos equals the size too, so that a path ending in '/' yields a last
// empty segment and keeps its slash.
std::string removeDotSegments(std::string_view input) {
    std::vector<std::string> out;
    bool absolute = !input.empty() && input.front() == '/';
    bool trailingSlash = false;
    size_t pos = absolute ? 1 : 0;
    while (pos <= input.size()) {
        size_t end = input.find('/', pos);
        if (end == std::string_view::npos) end = input.size();
        std::string_view seg = input.substr(pos, end - pos);
        bool last = end == input.size();
        if (seg == ".") {
            trailingSlash = last;
        } else if (seg == "..") {
            // A ".." above the root is ignored, so "/../a" becomes "/a".
            if (!out.empty()) out.pop_back();
            trailingSlash = last;
        } else {
            out.emplace_back(seg);
            trailingSlash = false;
        }
        pos = end + 1;
    }
    std::string result = absolute ? "/" : "";
    for (size_t i = 0; i < out.size(); ++i) {
        if (i) result += '/';
        result += out[i];
    }
    // A path ending in "." or ".." names a directory: "a/b/.." becomes "a/", not "a". With nothing
    // left on the stack no slash is added, as "/.." is already "/".
    if (trailingSlash && !out.empty() && !out.back().empty()) result += '/';
    return result;
}

}  // namespace

// The order of the cuts matters. The fragment goes first because it may hold a '?', and the query
// goes before the scheme test because it may hold a ':'. What remains after scheme and authority
// is the path, so no input is rejected.
HtmlUrl HtmlUrl::parse(std::string_view text) {
    HtmlUrl u;
    std::string_view s = text;
    size_t hash = s.find('#');
    if (hash != std::string_view::npos) {
        u.fragment = std::string(s.substr(hash + 1));
        s = s.substr(0, hash);
    }
    size_t q = s.find('?');
    if (q != std::string_view::npos) {
        u.query = std::string(s.substr(q + 1));
        s = s.substr(0, q);
    }
    size_t colon = s.find(':');
    if (colon != std::string_view::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(s[0]))) {
        // A ':' later in a path must not make a scheme: in "a/b:c" the '/' before the colon fails
        // this test and the whole text stays a path.
        bool valid = std::all_of(s.begin(), s.begin() + colon, [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        });
        if (valid) {
            std::string scheme(s.substr(0, colon));
            std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            u.scheme = scheme;
            s = s.substr(colon + 1);
        }
    }
    if (s.substr(0, 2) == "//") {
        s.remove_prefix(2);
        size_t slash = s.find('/');
        if (slash == std::string_view::npos) slash = s.size();
        u.authority = std::string(s.substr(0, slash));
        s = s.substr(slash);
    }
    u.path = std::string(s);
    return u;
}

std::string HtmlUrl::toString() const {
    std::string r;
    if (scheme) r += *scheme + ":";
    if (authority) r += "//" + *authority;
    r += path;
    if (query) r += "?" + *query;
    if (fragment) r += "#" + *fragment;
    return r;
}

std::string HtmlUrl::resolve(std::string_view base, std::string_view reference) {
    HtmlUrl b = parse(trimmed(base));
    HtmlUrl r = parse(trimmed(reference));
    HtmlUrl t;
    if (r.scheme) {
        t = r;
        t.path = removeDotSegments(r.path);
    } else {
        if (r.authority) {
            t.authority = r.authority;
            t.path = removeDotSegments(r.path);
            t.query = r.query;
        } else {
            if (r.path.empty()) {
                t.path = b.path;
                // A reference such as "#top" stays on the same page, so the base's query is kept
                // unless the reference brings its own.
                t.query = r.query ? r.query : b.query;
            } else {
                if (r.path.front() == '/') {
                    t.path = removeDotSegments(r.path);
                } else {
                    std::string merged;
                    if (b.authority && b.path.empty()) {
                        merged = "/" + r.path;
                    } else {
                        size_t slash = b.path.rfind('/');
                        merged = (slash == std::string::npos ? std::string() : b.path.substr(0, slash + 1)) +
                                 r.path;
                    }
                    t.path = removeDotSegments(merged);
                }
                t.query = r.query;
            }
            t.authority = b.authority;
        }
        t.scheme = b.scheme;
    }
    t.fragment = r.fragment;
    if (t.authority && t.path.empty() && (t.scheme == "http" || t.scheme == "https")) t.path = "/";
    return t.toString();
}

std::string HtmlUrl::withoutUserInfo(std::string_view url) {
    HtmlUrl u = parse(url);
    if (!u.authority) return std::string(url);
    // The last '@' ends the user information, so a password that itself holds an '@' is removed
    // whole.
    const size_t at = u.authority->rfind('@');
    if (at == std::string::npos) return std::string(url);
    u.authority = u.authority->substr(at + 1);
    return u.toString();
}

std::string HtmlUrl::withoutFragment(std::string_view url) {
    size_t hash = url.find('#');
    // With no '#', hash is npos and substr takes the whole text.
    return std::string(url.substr(0, hash));
}

bool HtmlUrl::isHttp(std::string_view url) {
    HtmlUrl u = parse(trimmed(url));
    return (u.scheme == "http" || u.scheme == "https") && u.authority && !u.authority->empty();
}

}  // namespace ui
