#include "frame/ScreenRegistry.h"

#include <unordered_map>

#include "ui/NavigationController.h"

namespace {

// Makers are installed and asked for on the main loop only.
std::unordered_map<std::type_index, std::shared_ptr<void>>& makers() {
    static std::unordered_map<std::type_index, std::shared_ptr<void>> table;
    return table;
}

}  // namespace

void ScreenRegistry::store(std::type_index type, std::shared_ptr<void> maker) {
    if (maker)
        makers()[type] = std::move(maker);
    else
        makers().erase(type);
}

std::shared_ptr<void> ScreenRegistry::lookup(std::type_index type) {
    auto it = makers().find(type);
    return it == makers().end() ? nullptr : it->second;
}

void ScreenRegistry::pushOnto(ui::NavigationController& nav, const std::shared_ptr<ui::ViewController>& page,
                              bool animated) {
    nav.pushViewControllerAnimated(page, animated);
}

void ScreenRegistry::reset() {
    makers().clear();
}
