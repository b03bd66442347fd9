/*
 * Finds the tab root at the bottom of a navigation stack and reads the tab's icon and caption from
 * it.
 */
#include "frame/BCTabRoot.h"

#include "ui/NavigationController.h"

std::shared_ptr<BCTabRoot> tabRootOf(const ui::ViewController& vc) {
    if (auto* nav = dynamic_cast<const ui::NavigationController*>(&vc)) {
        const auto& stack = nav->viewControllers();
        // An empty stack or a root of another type gives null, which both callers turn into an
        // empty string.
        return stack.empty() ? nullptr : std::dynamic_pointer_cast<BCTabRoot>(stack.front());
    }
    return nullptr;
}

std::string iconImageName(const ui::ViewController& vc) {
    auto root = tabRootOf(vc);
    return root ? root->iconImageName() : std::string();
}

std::string labelName(const ui::ViewController& vc) {
    auto root = tabRootOf(vc);
    return root ? root->labelName() : std::string();
}
