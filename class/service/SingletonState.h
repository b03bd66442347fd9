#pragma once
// The one process-wide state: the main screen's tab shell, through which any screen switches tabs,
// badges a tab or hides the tab bar, and the breadcrumb error_class naming where the program is,
// which the crash report sends.
//
// Breadcrumb rules: a screen sets its class name when shown; an operation with a trailing fromFunc
// argument sets "Class_operation" on entry and the fromFunc text on exit; any other operation that marks
// itself puts back on exit what it found on entry.
#include <memory>
#include <string>

class BCTabBarController;

class SingletonState {
public:
    // Made on first use; safe to call first from two threads at once.
    static SingletonState& sharedStateInstance();

    // Empty until the main screen exists; the shell is owned by the application delegate.
    std::shared_ptr<BCTabBarController> rootTabBarController() const { return rootTabBarController_.lock(); }
    void setRootTabBarController(const std::shared_ptr<BCTabBarController>& controller) {
        rootTabBarController_ = controller;
    }

    const std::string& error_class() const { return error_class_; }
    // Also hands the value to the fatal-signal handler, whose record carries it to the next start.
    void setError_class(std::string value);

private:
    SingletonState() = default;

    std::weak_ptr<BCTabBarController> rootTabBarController_;
    std::string error_class_;
};
