/*
 * Reads and writes go to the backend's functions where set, otherwise to local_; get and set are
 * checked separately, and backend writes leave local_ untouched.
 */
#include "ui/Pasteboard.h"

namespace ui {

Pasteboard& Pasteboard::general() {
    static auto* board = new Pasteboard();
    return *board;
}

std::string Pasteboard::string() const {
    if (backend_.get) return backend_.get();
    return local_;
}

void Pasteboard::setString(const std::string& utf8) {
    if (backend_.set) {
        backend_.set(utf8);
        return;
    }
    local_ = utf8;
}

void Pasteboard::setBackend(Backend backend) {
    backend_ = std::move(backend);
}

}  // namespace ui
