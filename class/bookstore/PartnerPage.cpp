/*
 * Joins the pure link rules to the running app. A screen turns the web view's navigation type into
 * the rules' kind, gathers the settings, asks decidePartnerLoad and passes the answer to
 * carryOutPartnerDecision. That function acts on the web view, the bars and the navigation stack,
 * and its result tells the web view whether to go on. The caller owns the last rewritten address,
 * which links one load to the next.
 */
#include "bookstore/PartnerPage.h"

#include "foundation/Defaults.h"
#include "frame/BaseViewControllerViewController.h"
#include "frame/ScreenRegistry.h"
#include "frame/ScreenRequests.h"
#include "reader/TurnPageViewController.h"
#include "service/OperatorConfig.h"
#include "service/PVService.h"
#include "service/ServiceBase.h"
#include "ui/NavigationController.h"

namespace bookstore {

PartnerNavigation partnerNavigation(ui::WebViewNavigationType type) {
    switch (type) {
        case ui::WebViewNavigationType::LinkClicked:
            return PartnerNavigation::LinkClicked;
        case ui::WebViewNavigationType::FormSubmitted:
        case ui::WebViewNavigationType::FormResubmitted:
            return PartnerNavigation::FormSubmitted;
        case ui::WebViewNavigationType::BackForward:
            return PartnerNavigation::BackForward;
        case ui::WebViewNavigationType::Reload:
            return PartnerNavigation::Reload;
        case ui::WebViewNavigationType::Other:
            break;
    }
    // Reached by Other and by a value outside the enumeration, so an unknown type is treated as a
    // plain load.
    return PartnerNavigation::Other;
}

// Built anew for each call, so a changed session or domain list applies from the next load on.
// With no stored domains the list is empty and no address gets rewritten.
PartnerSettings currentPartnerSettings(const std::string& lastRewritten) {
    auto& defaults = fnd::Defaults::standard();
    PartnerSettings settings;
    settings.domains = defaults.arrayForKey("squaredomainsGroup").value_or(std::vector<std::string>{});
    settings.ownHost = OperatorConfig::current().partnerHost;
    settings.session = defaults.stringForKey("session").value_or("(null)");
    ServiceBase suffix;
    settings.suffix = suffix.getSnc();
    settings.lastRewritten = lastRewritten;
    return settings;
}

std::string partnerSiteAddress() {
    return "http://" + OperatorConfig::current().partnerHost;
}

void openOwnBook(ui::NavigationController& nav, const PartnerDecision& decision) {
    if (decision.action == PartnerAction::OpenCoverPage) {
        ScreenRegistry::push(&nav, screen::CoverPage{.bookId = decision.bookId, .fromeWhere = "5"});
        PVService::sharedPVService()->setPV("param_tch2");
    } else if (decision.action == PartnerAction::OpenReader) {
        auto reader = ui::make<TurnPageViewController>();
        reader->setBookId(decision.bookId);
        reader->setChapterId(decision.chapterId);
        nav.pushViewControllerAnimated(reader, true);
        PVService::sharedPVService()->setPV("param_tch1");
    }
}

bool carryOutPartnerDecision(const PartnerDecision& decision, ui::WebView& webView,
                             ui::NavigationController* nav, std::string& lastRewritten) {
    switch (decision.action) {
        case PartnerAction::OpenCoverPage:
        case PartnerAction::OpenReader:
            webView.stopLoading();
            // Without a navigation controller nothing opens, yet the load is still stopped.
            if (nav) openOwnBook(*nav, decision);
            return false;
        // Returns before the full-screen step: a reading page on a host outside the domains has
        // fullScreen set but is refused, and must not hide the bars.
        case PartnerAction::Refuse:
            return false;
        case PartnerAction::Allow:
        case PartnerAction::LoadRewritten:
            break;
    }
    if (decision.fullScreen) {
        BaseViewControllerViewController::setTabBarHiddenAnimated(true, true);
        webView.setFrame({0, 0, 320, BaseViewControllerViewController::tall() ? 548.0 : 460.0});
        if (nav) nav->setNavigationBarHiddenAnimated(true, true);
    }
    if (decision.action == PartnerAction::Allow) return true;
    // Stored before the request, because the new load is checked against this value. Were it set
    // afterwards, the check could meet the old address and rewrite again.
    lastRewritten = decision.rewritten;
    webView.stopLoading();
    webView.loadRequest(lastRewritten);
    return false;
}

}  // namespace bookstore
