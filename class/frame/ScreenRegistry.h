#pragma once
// The one place where a screen asks for another screen. A screen names what the reader chose as a
// request (a struct of the values it passes: the cover page of this book, the comments of that one),
// asks the registry for the screen that answers it and pushes that. Which class answers a request is
// known only to whoever installed the maker: the application delegate at start, a test for itself.
// A request with no maker installed, or a maker that makes nothing, opens nothing.
//
// Every request type that the program's code asks for (through make or push) is noted when the program
// starts, so that requestKinds() can tell, after a launch, which of them would open nothing.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace ui {
class NavigationController;
class ViewController;
}  // namespace ui

class ScreenRegistry {
public:
    template <class Request>
    using Maker = std::function<std::shared_ptr<ui::ViewController>(const Request&)>;

    // Installs (or, with an empty maker, removes) what a request of this type opens.
    template <class Request>
    static void install(Maker<Request> maker) {
        if (!maker) {
            store(typeid(Request), nullptr);
            return;
        }
        store(typeid(Request), std::make_shared<Maker<Request>>(std::move(maker)));
    }

    // The screen that answers the request, or null.
    template <class Request>
    static std::shared_ptr<ui::ViewController> make(const Request& request) {
        (void)Asked<Request>::noted;
        auto found = std::static_pointer_cast<Maker<Request>>(lookup(typeid(Request)));
        return found ? (*found)(request) : nullptr;
    }

    // Makes the screen and pushes it onto the stack; returns what was pushed (null: nothing opened).
    template <class Request>
    static std::shared_ptr<ui::ViewController> push(ui::NavigationController* nav, const Request& request,
                                                    bool animated = true) {
        if (!nav) return nullptr;
        auto page = make(request);
        if (page) pushOnto(*nav, page, animated);
        return page;
    }

    // Whether a request of this type opens anything.
    template <class Request>
    static bool installed() {
        return lookup(typeid(Request)) != nullptr;
    }

    // Forgets every maker (the application's reset between tests). The request types asked for stay.
    static void reset();

    // A request type that code of the program asks for, by its name ("screen::CoverPage"), and whether
    // a maker is installed for it now.
    struct RequestKind {
        std::string name;
        bool installed = false;
    };
    // Every request type asked for anywhere in the program, in order of name.
    static std::vector<RequestKind> requestKinds();

private:
    static void noteAsked(std::type_index type);
    // Instantiated by each request type that make is used with; its initializer runs at start-up.
    template <class Request>
    struct Asked {
        static inline const bool noted = (ScreenRegistry::noteAsked(typeid(Request)), true);
    };
    static void store(std::type_index type, std::shared_ptr<void> maker);
    static std::shared_ptr<void> lookup(std::type_index type);
    static void pushOnto(ui::NavigationController& nav, const std::shared_ptr<ui::ViewController>& page,
                         bool animated);
};
