#pragma once
// The system clipboard for text. Headless it lives in the process; the window host puts the desktop's
// clipboard behind it, so copying in the app and pasting in another program (and back) works.
#include <functional>
#include <string>

namespace ui {

class Pasteboard {
public:
    struct Backend {
        std::function<std::string()> get;
        std::function<void(const std::string&)> set;
    };

    static Pasteboard& general();

    std::string string() const;
    void setString(const std::string& utf8);

    // Where the text is kept; an empty backend goes back to the in-process store.
    void setBackend(Backend backend);

private:
    Backend backend_;
    std::string local_;
};

}  // namespace ui
