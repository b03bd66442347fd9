#pragma once
// What the load-more footer asks of the list screen that owns it. Each query answers nothing when the
// screen does not implement it.
#include <optional>

class EGORefreshTableHeaderView;

class EGORefreshTableHeaderDelegate {
public:
    virtual ~EGORefreshTableHeaderDelegate() = default;
    // Load the next page now.
    virtual void egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView&) {}
    // Whether a page is being loaded.
    virtual std::optional<bool> egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView&) {
        return std::nullopt;
    }
    // The time of the last load, in seconds since 1970; the footer does not show it.
    virtual std::optional<double> egoRefreshTableHeaderDataSourceLastUpdated(EGORefreshTableHeaderView&) {
        return std::nullopt;
    }
};
