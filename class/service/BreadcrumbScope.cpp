/*
 * Sets one shared text on construction and another on destruction, so nested scopes unwind in
 * reverse order.
 */
#include "service/BreadcrumbScope.h"

#include "service/SingletonState.h"

BreadcrumbScope::BreadcrumbScope(std::string own, std::string callerOnExit)
    : onExit_(std::move(callerOnExit)) {
    SingletonState::sharedStateInstance().setError_class(std::move(own));
}

BreadcrumbScope::BreadcrumbScope(std::string own)
    : onExit_(SingletonState::sharedStateInstance().error_class()) {
    SingletonState::sharedStateInstance().setError_class(std::move(own));
}

BreadcrumbScope::~BreadcrumbScope() {
    SingletonState::sharedStateInstance().setError_class(std::move(onExit_));
}
