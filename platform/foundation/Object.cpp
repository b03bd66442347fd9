/*
 * Derives short class names from run-time type information, and holds a mutex-guarded table of
 * owning pointers for objects that must live on without another owner.
 */
#include "foundation/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <typeinfo>
#include <unordered_map>

namespace fnd {

std::string demangledClassName(const std::type_info& type) {
    int status = 0;
    char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && raw) ? raw : type.name();
    // __cxa_demangle returns memory from malloc, or null on failure, which free accepts.
    std::free(raw);
    // Template arguments are cut first, since they may hold "::" themselves: "fnd::Box<fnd::Item>"
    // becomes "fnd::Box", then "Box".
    if (auto lt = name.find('<'); lt != std::string::npos) name.erase(lt);
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

std::string Object::className() const {
    return demangledClassName(typeid(*this));
}

namespace {
std::mutex& keptMutex() {
    static std::mutex m;
    return m;
}
std::unordered_map<const void*, std::shared_ptr<void>>& kept() {
    static auto* map = new std::unordered_map<const void*, std::shared_ptr<void>>();
    return *map;
}
}  // namespace

void keepAlive(std::shared_ptr<void> object) {
    if (!object) return;
    std::lock_guard lock(keptMutex());
    // Keyed by address and not counted: after two calls for one object, a single releaseKept lets
    // it go.
    kept()[object.get()] = std::move(object);
}

void releaseKept(const void* object) {
    std::shared_ptr<void> released;  // destroyed outside the lock
    {
        std::lock_guard lock(keptMutex());
        auto it = kept().find(object);
        if (it == kept().end()) return;
        released = std::move(it->second);
        kept().erase(it);
    }
}

bool isKeptAlive(const void* object) {
    std::lock_guard lock(keptMutex());
    return kept().count(object) != 0;
}

}  // namespace fnd
