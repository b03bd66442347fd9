#pragma once
// Replies that spoil a good one in the ways a server, or the way to it, does: a page that is not XML,
// the text cut in the middle, a body shorter than the length it announces, a document that holds
// nothing, which is a failure where a reply must name something (a catalogue its total, a version check
// its version) and "none" where an empty list is what it says, a proxy's error page sent with status 200
// (well-formed, so that only its root tells it from a reply), and a document of another root that carries
// the attributes the replies name.
#include <string>

#include "tests/support/FixtureServer.h"

namespace folia::test {

enum class Spoil { NotXml, Cut, Short, EmptyRoot, ProxyPage, OtherRoot };

inline constexpr Spoil kSpoils[] = {Spoil::NotXml,    Spoil::Cut,       Spoil::Short,
                                    Spoil::EmptyRoot, Spoil::ProxyPage, Spoil::OtherRoot};
// The spoils that are no reply of the call at all, whatever the reply must hold.
inline constexpr Spoil kBrokenReplies[] = {Spoil::NotXml, Spoil::Cut, Spoil::Short, Spoil::ProxyPage,
                                           Spoil::OtherRoot};

// The page a proxy answers with, status 200, when it cannot reach the server.
inline constexpr const char* kProxyErrorPage =
    "<html><head><title>502 代理错误</title></head><body><h1>502 代理错误</h1>"
    "<p>代理服务器无法连接到上游服务器。</p></body></html>";
// A document of a root no call's reply has, with the attributes that replies carry.
inline constexpr const char* kOtherRoot = R"(<result code="1" TotalCount="1" totalCount="1" hastag="0"/>)";

inline const char* nameOf(Spoil spoil) {
    switch (spoil) {
        case Spoil::NotXml:
            return "not XML";
        case Spoil::Cut:
            return "cut in the middle";
        case Spoil::Short:
            return "shorter than its length";
        case Spoil::EmptyRoot:
            return "<root/>";
        case Spoil::ProxyPage:
            return "a proxy's error page";
        case Spoil::OtherRoot:
            return "another root";
    }
    return "";
}

// Seconds of the test clock a short body waits before its connection drops: a test moves its clock past
// them for the reply to end.
inline constexpr double kShortBodyStall = 0.5;

// The good reply's text spoilt so.
inline FixtureReply spoilt(const std::string& good, Spoil spoil) {
    switch (spoil) {
        case Spoil::NotXml:
            return FixtureReply{200, "Service Temporarily Unavailable"};
        case Spoil::Cut:
            return FixtureReply{200, good.substr(0, good.size() / 2)};
        case Spoil::Short: {
            // The length announced is one byte more than the half that is sent.
            FixtureReply reply;
            reply.chunks = {good.substr(0, good.size() / 2)};
            reply.stallAfterChunks = kShortBodyStall;
            return reply;
        }
        case Spoil::EmptyRoot:
            return FixtureReply{200, "<root/>"};
        case Spoil::ProxyPage:
            return FixtureReply{200, kProxyErrorPage, "text/html; charset=utf-8"};
        case Spoil::OtherRoot:
            return FixtureReply{200, kOtherRoot};
    }
    return FixtureReply{};
}

}  // namespace folia::test
