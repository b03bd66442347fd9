#pragma once
// What the partner-site screens share: the settings the link rules read, the platform's navigation kind
// in the rules' terms, and the native hand-offs (cover page, reading screen) with their usage counters.
#include <string>

#include "bookstore/PartnerLinkRules.h"
#include "ui/WebView.h"

namespace ui {
class NavigationController;
}

namespace bookstore {

PartnerNavigation partnerNavigation(ui::WebViewNavigationType type);
// The stored domains and session, the configured host and a fresh device suffix.
PartnerSettings currentPartnerSettings(const std::string& lastRewritten);
// The partner site's base address, "http://<host>".
std::string partnerSiteAddress();
// Opens the cover page (entry code "5") or the reading screen the decision names, raising its counter.
void openOwnBook(ui::NavigationController& nav, const PartnerDecision& decision);
// Carries out a decision for a load of the partner page in `webView`: an own book or chapter opens
// natively, a refused load stops, a page that asks for it takes the whole screen, and a rewritten address
// (kept in `lastRewritten`) is loaded in place of the one asked for. True when the asked load goes on.
bool carryOutPartnerDecision(const PartnerDecision& decision, ui::WebView& webView,
                             ui::NavigationController* nav, std::string& lastRewritten);

}  // namespace bookstore
