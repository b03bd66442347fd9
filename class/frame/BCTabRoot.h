#pragma once
// What a tab root tells the tab shell: its tab's icon and caption, and the refresh a re-tap of its tab
// asks for. A navigation stack answers for its root; any other screen has no icon and no caption.
#include <memory>
#include <string>

namespace ui {
class ViewController;
}

class BCTabRoot {
public:
    virtual ~BCTabRoot() = default;
    virtual std::string iconImageName() const { return {}; }
    virtual std::string labelName() const { return {}; }
    virtual void reflash_View() {}
};

// The looks of a screen's tab: the root's answers for a navigation stack, none for a plain screen.
std::string iconImageName(const ui::ViewController& vc);
std::string labelName(const ui::ViewController& vc);
// The tab root behind a screen (the root of a navigation stack), or nullptr.
std::shared_ptr<BCTabRoot> tabRootOf(const ui::ViewController& vc);
