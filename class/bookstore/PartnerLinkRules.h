#pragma once
// What a partner-site page does with a load its web view is about to start. The rules are one pure
// function so that every address and navigation kind can be checked on its own:
//
// - A link the reader clicked in the main frame of a page on a partner or own host, whose query
//   names the system's own source ("sourceid" 160), hands off natively: a book page ("ct" def, "ac"
//   show) opens the cover page, a reading page ("ct" book, "ac" in) the reading screen. The ids come
//   from the parsed query (the first item after "?" counts), and must be digits only.
// - An address whose parsed host is a partner domain (equal to it or ending in "." and it, over http
//   or https) gets the session and the device suffix once and is loaded as the rewritten address;
//   the rewritten address, one already carrying the suffix, form submissions and back or forward
//   moves pass unchanged. Nothing else ever gets the session or the suffix.
// - Everything else is refused silently; nothing is reloaded in its place, so no frame, advert or
//   redirect can make the page loop. A frame's load is never rewritten: it passes when its host is a
//   partner or own host, and is refused otherwise.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bookstore {

enum class PartnerNavigation { LinkClicked, FormSubmitted, BackForward, Reload, Other };

struct PartnerLoad {
    std::string url;
    PartnerNavigation kind = PartnerNavigation::Other;
    bool mainFrame = true;
    // The address of the page the load starts from (where a link was clicked); empty for none.
    std::string pageUrl;
};

struct PartnerSettings {
    // "squaredomainsGroup", in list order.
    std::vector<std::string> domains;
    // The partner site's own host (from the configuration), with or without a port.
    std::string ownHost;
    // The stored session, "(null)" when none is stored.
    std::string session;
    // The common device suffix, beginning "&soft_id=".
    std::string suffix;
    // The last address the screen rewrote and loaded itself; empty for none.
    std::string lastRewritten;
};

enum class PartnerAction {
    Allow,          // let the load go on unchanged
    OpenCoverPage,  // refuse it and open the cover page of bookId
    OpenReader,     // refuse it and open the reading screen at bookId, chapterId
    LoadRewritten,  // refuse it and load `rewritten` instead
    Refuse,         // refuse it, nothing else
};

struct PartnerDecision {
    PartnerAction action = PartnerAction::Refuse;
    std::string bookId;
    std::string chapterId;
    std::string rewritten;
    // The load is a reading page of another source: the page takes the whole screen, bars hidden.
    bool fullScreen = false;
    // The page now starting keeps the current layout (the screen's `isshow`).
    bool keepLayout = true;

    friend bool operator==(const PartnerDecision&, const PartnerDecision&) = default;
};

PartnerDecision decidePartnerLoad(const PartnerLoad& load, const PartnerSettings& settings);

// The lower-case host of an http or https address, without user and port; nothing for another scheme
// or an address holding a NUL byte.
std::optional<std::string> partnerHostOf(std::string_view url);
// The host is the domain or lies under it.
bool hostInDomain(std::string_view host, std::string_view domain);
// The value of the last query item named `key` (after "?", before "#"), decoded; nothing when absent.
std::optional<std::string> queryValue(std::string_view url, std::string_view key);

}  // namespace bookstore
