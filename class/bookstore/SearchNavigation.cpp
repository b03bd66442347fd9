/*
 * Gives a screen its back and home buttons and styles its navigation bar, with the caller's
 * callbacks moved into the buttons' touch handlers, so that whatever they capture is held as long
 * as the buttons are.
 */
#include "bookstore/SearchNavigation.h"

#include "gfx/Image.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "util/Utils.h"

namespace bookstore {

void addSearchBarButtons(ui::NavigationItem& item, std::function<void()> back, std::function<void()> home) {
    auto backButton = Utils::BackBtn();
    backButton->addTarget([back = std::move(back)](ui::Control&) { back(); },
                          ui::ControlEvents::TouchUpInside);
    item.setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(backButton));

    auto homeImage = ui::make<ui::ImageView>(gfx::Rect(0, 0, 29, 25));
    homeImage->setImage(gfx::Image::named("home_2.3.png"));
    homeImage->setBackgroundColor(gfx::Color::clear());
    // The home button is a subview of this image view, and touches reach it only if the image view
    // takes them too.
    homeImage->setUserInteractionEnabled(true);
    auto homeButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    homeButton->setFrame({3, 0, 23.6, 20});
    homeButton->addTarget([home = std::move(home)](ui::Control&) { home(); },
                          ui::ControlEvents::TouchUpInside);
    homeImage->addSubview(homeButton);
    item.setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(homeImage));
}

void showSearchNavigationBar(ui::NavigationController& nav) {
    nav.setNavigationBarHiddenAnimated(false, false);
    // The frame starts at 20, so the 44 high bar ends at 64.
    nav.navigationBar()->setFrame({0, 20, 320, 44});
    nav.navigationBar()->setBackgroundImageForBarMetrics(gfx::Image::named("navaHead_.png"),
                                                         ui::BarMetrics::Default);
}

}  // namespace bookstore
