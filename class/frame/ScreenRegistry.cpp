/*
 * Holds two tables keyed by request type: the installed makers, which the header's templates reach
 * through store and lookup, and the types the program asks for. requestKinds joins them to report
 * which requests have a maker.
 */
#include "frame/ScreenRegistry.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <unordered_map>

#include "ui/NavigationController.h"

namespace {

// Makers are installed and asked for on the main loop only.
std::unordered_map<std::type_index, std::shared_ptr<void>>& makers() {
    // The makers' types are erased; the key guarantees that make casts back to the type install
    // stored.
    static std::unordered_map<std::type_index, std::shared_ptr<void>> table;
    return table;
}

// The request types asked for, noted during start-up (before main) and read afterwards.
std::set<std::type_index>& asked() {
    // Local to the function so that it is built on first use: noteAsked runs from static
    // initializers, whose order across source files is not fixed.
    static std::set<std::type_index> types;
    return types;
}

std::string readableName(const std::type_index& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string readable = status == 0 && name ? name : type.name();
    // __cxa_demangle allocates with malloc, so the caller frees; on failure the pointer is null
    // and the raw name is used.
    std::free(name);
    return readable;
}

}  // namespace

void ScreenRegistry::noteAsked(std::type_index type) {
    asked().insert(type);
}

std::vector<ScreenRegistry::RequestKind> ScreenRegistry::requestKinds() {
    std::vector<RequestKind> kinds;
    for (const auto& type : asked()) kinds.push_back({readableName(type), lookup(type) != nullptr});
    // The set's order follows type_index, which varies by platform, so names are sorted here.
    std::sort(kinds.begin(), kinds.end(),
              [](const RequestKind& a, const RequestKind& b) { return a.name < b.name; });
    return kinds;
}

// A null maker erases the entry.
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
    // asked() is kept because its notes are made only once, at start-up.
    makers().clear();
}
