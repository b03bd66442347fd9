#pragma once
// Replies that spoil a good one in the ways a server, or the way to it, does: a page that is not XML,
// the text cut in the middle, a body shorter than the length it announces, and a document that holds
// nothing, which is a failure where a reply must name something (a catalogue its total, a version check
// its version) and "none" where an empty list is what it says.
#include <string>

#include "tests/support/FixtureServer.h"

namespace folia::test {

enum class Spoil { NotXml, Cut, Short, EmptyRoot };

inline constexpr Spoil kSpoils[] = {Spoil::NotXml, Spoil::Cut, Spoil::Short, Spoil::EmptyRoot};
// The spoils that leave no document at all.
inline constexpr Spoil kBrokenReplies[] = {Spoil::NotXml, Spoil::Cut, Spoil::Short};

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
    }
    return FixtureReply{};
}

}  // namespace folia::test
