#pragma once
// What a screen needs of the running application: the window, the running package downloads, the tab
// shell and which shelf list the shelf tab opens next. The application delegate implements it, so that
// screens stand below the delegate and never include it.
#include <memory>
#include <string>
#include <vector>

#include "foundation/Object.h"

namespace ui {
class Window;
}
class BCTabBarController;

class AppServices {
public:
    virtual ~AppServices() = default;

    // The running application's services; null before the delegate is installed.
    static std::shared_ptr<AppServices> current();

    virtual const std::shared_ptr<ui::Window>& window() const = 0;
    // The running package downloads; each entry is kept alive here until it ends.
    virtual std::vector<std::shared_ptr<fnd::Object>>& queue() = 0;
    virtual const std::shared_ptr<BCTabBarController>& tabbarController() const = 0;
    // Which shelf list the shelf tab opens next.
    virtual long long chose() const = 0;
    virtual void setChose(long long c) = 0;
    // Queues the download of a book's package, unless one of that book and package is queued already.
    virtual void queuePackageDownload(const std::string& bookId, const std::string& bagId) = 0;
    // The polls that wait for the answer to the phone-binding and password-recovery SMS, each started
    // unless one of its kind is under way.
    virtual void startReceiveBind() = 0;
    virtual void startReceivePwd() = 0;
};
