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

}  // namespace bookstore
