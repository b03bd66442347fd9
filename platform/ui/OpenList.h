#pragma once
// The open panels of one kind (alerts, action sheets): oldest first, the newest on top. The list keeps
// each open panel alive until it closes, so a caller may show a panel and drop its own reference.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace ui {

template <class Panel>
class OpenList {
public:
    static void open(std::shared_ptr<Panel> panel) { items().push_back(std::move(panel)); }
    static void close(const Panel* panel) {
        auto& list = items();
        list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == panel; }),
                   list.end());
    }
    // A copy: callers may open or close panels while they walk it.
    static std::vector<std::shared_ptr<Panel>> all() { return items(); }
    // Empties the list and hands back what was open, oldest first (a reset that tells no delegate).
    static std::vector<std::shared_ptr<Panel>> takeAll() { return std::exchange(items(), {}); }
    // Closes every panel open now, newest first, as a dismissal with its first button and no animation
    // (the delegates hear of it). Between tests, so none leaks into the next.
    static void dismissAll() {
        auto open = items();
        for (auto it = open.rbegin(); it != open.rend(); ++it)
            (*it)->dismissWithClickedButtonIndexAnimated(0, false);
    }

private:
    static std::vector<std::shared_ptr<Panel>>& items() {
        static auto* list = new std::vector<std::shared_ptr<Panel>>();
        return *list;
    }
};

}  // namespace ui
