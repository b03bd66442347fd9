#pragma once
// The object model shared by views, screens, services and downloads: objects live in shared_ptr,
// delegates are held weakly, and every object can name its class (the app's breadcrumb uses it).
#include <memory>
#include <string>

namespace fnd {

class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;

    // The class name without namespace, e.g. "HomeViewController".
    virtual std::string className() const;

    // A weak reference to this object seen through one of its interfaces; empty when the object is not
    // owned by a shared_ptr yet or does not implement the interface.
    template <class T>
    std::weak_ptr<T> weakAs() {
        return sharedAs<T>();
    }
    template <class T>
    std::shared_ptr<T> sharedAs() {
        auto self = weak_from_this().lock();
        return std::dynamic_pointer_cast<T>(self);
    }
    template <class T>
    bool isKindOf() const {
        return dynamic_cast<const T*>(this) != nullptr;
    }
};

// The demangled class name of a type, without namespaces or template arguments.
std::string demangledClassName(const std::type_info& type);

// Keeps a fire-and-forget object alive until releaseKept is called with the same pointer.
void keepAlive(std::shared_ptr<void> object);
void releaseKept(const void* object);
bool isKeptAlive(const void* object);

}  // namespace fnd
