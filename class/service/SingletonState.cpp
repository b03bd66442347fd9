/*
 * Keeps one lazily built state and mirrors its breadcrumb into the crash handler.
 */
#include "service/SingletonState.h"

#include "device/Crash.h"

SingletonState& SingletonState::sharedStateInstance() {
    static SingletonState instance;
    return instance;
}

void SingletonState::setError_class(std::string value) {
    error_class_ = std::move(value);
    // The member is passed because value has already been moved from.
    dev::Crash::setSignalBreadcrumb(error_class_);
}
