#pragma once
// Marks an operation in the breadcrumb (SingletonState's error_class) for as long as it runs, so a crash
// report during it names the operation.
#include <string>

class BreadcrumbScope {
public:
    // An operation with a trailing fromFunc argument: its own name now, the caller's name on the way out.
    BreadcrumbScope(std::string own, std::string callerOnExit);
    // Any other operation that marks itself: its own name now, what was there before on the way out.
    explicit BreadcrumbScope(std::string own);
    ~BreadcrumbScope();
    BreadcrumbScope(const BreadcrumbScope&) = delete;
    BreadcrumbScope& operator=(const BreadcrumbScope&) = delete;

private:
    std::string onExit_;
};
