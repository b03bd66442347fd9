/*
 * Finds the services by casting the application's delegate, giving null when that fails.
 */
#include "frame/AppServices.h"

#include "ui/Application.h"

std::shared_ptr<AppServices> AppServices::current() {
    return std::dynamic_pointer_cast<AppServices>(ui::Application::shared().delegate());
}
