/*
 * Shows the "更多" menu as a grouped table of eight prebuilt cells and opens the chosen screen, the
 * store page or the cache clearing. One flat index from 0 to 7 ties captions, cells and actions
 * together, and section offsets translate table positions into it. The cache size is measured on a
 * background thread at each appearance and delivered on the main loop. A generation number, raised
 * by each clearing, discards measurements that began before it.
 */
#include "account/UserCenterViewController.h"

#include <cstdio>
#include <filesystem>
#include <thread>

#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "frame/AccountScreenRequests.h"
#include "frame/ScreenRegistry.h"
#include "gfx/Image.h"
#include "service/OperatorConfig.h"
#include "service/PVService.h"
#include "service/ServiceBase.h"
#include "service/SingletonState.h"
#include "ui/Application.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "util/UICustomAlert.h"

namespace {

// The order is the flat index used by creatCells and by the switch in didSelectRowAtIndexPath, so
// moving a caption means moving its case as well.
const char* const kCaptions[] = {"我的帐号", "我的收藏", "我的书单", "为我打分",
                                 "意见反馈", "清空缓存", "关于",     "登录其它帐号"};

std::filesystem::path imageCacheFolder() {
    return std::filesystem::path(UserCenterViewController::getDocumentPath()) / "Caches" / "ImageCache";
}

std::filesystem::path responseCacheFolder() {
    return std::filesystem::path(UserCenterViewController::getDocumentPath()) / "Caches" / "ResponseCache";
}

std::shared_ptr<ui::Label> captionLabel(const gfx::Rect& frame, const std::string& text, gfx::Color color,
                                        gfx::TextAlignment alignment) {
    auto label = ui::make<ui::Label>(frame);
    label->setBackgroundColor(gfx::Color::clear());
    label->setFont(gfx::Font::systemFont(16));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    label->setText(text);
    return label;
}

}  // namespace

UserCenterViewController::UserCenterViewController() = default;

// Takes the parent of the caches path; the two folder helpers append "Caches" and their own folder
// name to it.
std::string UserCenterViewController::getDocumentPath() {
    return fnd::Paths::caches().parent_path().string();
}

// Static, so the measuring thread can call it without a controller.
double UserCenterViewController::getDirectorySizeForPath(const std::string& path) {
    return fnd::Paths::enumeratedSize(path);
}

// Uses decimal megabytes of 1,000,000 bytes. 99,999 bytes fall below the 0.1 limit and show as "0
// M", 250,000 show as "0.25 M" and 12,345,678 as "12.35 M".
std::string UserCenterViewController::sizeText(double bytes) {
    const double megabytes = bytes / 1000000.0;
    if (megabytes < 0.1) return "缓存 : 0 M";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "缓存 : %0.2f M", megabytes);
    return buffer;
}

void UserCenterViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    setTitle("更多");
    view()->setBackgroundColor(gfx::Color::white(244 / 255.0));

    mainTable_ =
        ui::make<ui::TableView>(gfx::Rect(0, 0, 320, tall() ? 505 : 417), ui::TableViewStyle::Grouped);
    mainTable_->setDataSource(weakAs<ui::TableViewDataSource>());
    mainTable_->setDelegate(weakAs<ui::TableViewDelegate>());
    mainTable_->setBackgroundView(nullptr);
    mainTable_->setBackgroundColor(gfx::Color::clear());
    mainTable_->setShowsVerticalScrollIndicator(false);
    mainTable_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // On the short screen an empty 50-point footer lengthens the content, so the last row can be
    // scrolled further up.
    if (!tall()) {
        auto footer = ui::make<ui::View>(gfx::Rect(0, 0, 320, 50));
        footer->setBackgroundColor(gfx::Color::clear());
        mainTable_->setTableFooterView(footer);
    }
    view()->addSubview(mainTable_);
    _data = 0;
    // The cells must exist before the reload, because cellForRowAtIndexPath just hands out entries
    // of cells_.
    creatCells();
    mainTable_->reloadData();
}

// Builds each cell once and keeps it instead of recycling cells, so datatitle_ stays tied to the
// one row that shows the size. Clearing first lets a repeated call rebuild the set without
// duplicates.
void UserCenterViewController::creatCells() {
    cells_.clear();
    for (int i = 0; i < 8; ++i) {
        auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell1");
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
        // The last row is drawn as a button, so it gets no left caption or arrow; its backgrounds
        // carry the text.
        if (i < 7) {
            cell->contentView()->addSubview(captionLabel({20, 8, 100, 30}, kCaptions[i],
                                                         gfx::Color::blackColor(), gfx::TextAlignment::Left));
            auto arrow = ui::make<ui::ImageView>(gfx::Rect(295, 15, 8, 15));
            arrow->setImage(gfx::Image::named("arrow_.png"));
            cell->contentView()->addSubview(arrow);
        }
        if (i == 5) {
            // Kept as a member because showMeasured and cancle rewrite it later. It reads "计算中"
            // until the first measurement arrives.
            datatitle_ = ui::make<ui::Label>(gfx::Rect(160, 9, 120, 30));
            datatitle_->setBackgroundColor(gfx::Color::clear());
            datatitle_->setFont(gfx::Font::systemFont(14));
            datatitle_->setTextColor(gfx::Color::grayColor());
            datatitle_->setTextAlignment(gfx::TextAlignment::Right);
            datatitle_->setText("计算中");
            cell->contentView()->addSubview(datatitle_);
        }
        // The normal and selected backgrounds each carry their own label, so the caption turns
        // from white to black together with the image when the row is pressed.
        if (i == 7) {
            auto normal = ui::make<ui::ImageView>(gfx::Rect(10, 0, 300, 45));
            normal->setImage(gfx::Image::named("more_button.png"));
            normal->addSubview(captionLabel({0, 8, 300, 30}, kCaptions[i], gfx::Color::whiteColor(),
                                            gfx::TextAlignment::Center));
            cell->setBackgroundView(normal);
            auto selected = ui::make<ui::ImageView>(gfx::Rect(10, 0, 300, 45));
            selected->setImage(gfx::Image::named("more_button01.png"));
            selected->addSubview(captionLabel({0, 8, 300, 30}, kCaptions[i], gfx::Color::blackColor(),
                                              gfx::TextAlignment::Center));
            cell->setSelectedBackgroundView(selected);
        }
        cells_.push_back(cell);
    }
}

// The rows add up to 3 + 4 + 1 = 8, the number of cells built. A change here also needs new
// section offsets in the two methods below.
int UserCenterViewController::numberOfRowsInSection(ui::TableView&, int section) {
    return section == 0 ? 3 : section == 1 ? 4 : 1;
}

std::shared_ptr<ui::TableViewCell> UserCenterViewController::cellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& path) {
    // The offset is the number of rows in the sections before. Section 1, row 2 gives 3 + 2 = 5,
    // the cache row. An index beyond the built cells yields null instead of reading past the
    // vector.
    const int offset = path.section == 0 ? 0 : path.section == 1 ? 3 : 7;
    const size_t index = static_cast<size_t>(offset + path.row);
    return index < cells_.size() ? cells_[index] : nullptr;
}

void UserCenterViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    auto nav = navigationController();
    // The same mapping as in cellForRowAtIndexPath; if the two differed, a tap would trigger
    // another row's action.
    const int index = (path.section == 0 ? 0 : path.section == 1 ? 3 : 7) + path.row;
    switch (index) {
        case 0:
            pushZone();
            break;
        case 1:
            ScreenRegistry::push(nav.get(), screen::Collections{});
            break;
        case 2:
            ScreenRegistry::push(nav.get(), screen::MyBookList{});
            break;
        case 3:
            ui::Application::shared().openURL(OperatorConfig::current().appStoreUrl);
            break;
        case 4:
            ScreenRegistry::push(nav.get(), screen::Feedback{});
            break;
        // Unlike its neighbours, this row opens nothing and works in place.
        case 5:
            cancle();
            break;
        case 6:
            ScreenRegistry::push(nav.get(), screen::About{});
            break;
        case 7:
            ScreenRegistry::push(nav.get(), screen::Login{});
            break;
        default:
            break;
    }
    // Runs after whichever case was taken, so the row is not still highlighted when the user comes
    // back.
    table.deselectRowAtIndexPathAnimated(path, false);
}

void UserCenterViewController::pushZone() {
    ScreenRegistry::push(navigationController().get(), screen::Profile{});
}

void UserCenterViewController::viewWillAppear(bool animated) {
    BaseViewControllerViewController::viewWillAppear(animated);
    PVService::sharedPVService()->setPV("param_tch_ios1_03");
    if (auto nav = navigationController())
        nav->navigationBar()->setBackgroundImageForBarMetrics(gfx::Image::named("navaHead_.png"),
                                                              ui::BarMetrics::Default);
}

void UserCenterViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    SingletonState::sharedStateInstance().setError_class("UserCenterViewController");
    ++number_;
    // At a count of 1 the tab bar is left as it is. Later appearances bring it back, since a
    // pushed screen such as the feedback form hides it.
    if (number_ != 1) setTabBarHiddenAnimated(false, false);
    ui::Application::shared().setStatusBarHidden(false);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHiddenAnimated(false, false);
        // Puts the bar at y 20, right below the status bar made visible above.
        nav->navigationBar()->setFrame({0, 20, 320, 44});
    }
    // Measured again at each appearance, because the caches may have grown while another screen
    // was open.
    updateData();
}

// Walking the folders can take long, so it runs off the main thread. The paths and the generation
// are copied beforehand, so the worker reads no members of the controller.
void UserCenterViewController::updateData() {
    std::weak_ptr<UserCenterViewController> weak = sharedAs<UserCenterViewController>();
    const unsigned long long generation = generation_;
    const std::string images = imageCacheFolder().string();
    const std::string replies = responseCacheFolder().string();
    std::thread([weak, generation, images, replies] {
        const double total = getDirectorySizeForPath(images) + getDirectorySizeForPath(replies);
        // The label may be touched only on the main loop, so the total is posted there. The weak
        // pointer is locked there too, so the worker never owns the controller, and a result for a
        // controller that is gone is dropped.
        fnd::RunLoop::main().post([weak, generation, total] {
            if (auto self = weak.lock()) self->showMeasured(total, generation);
        });
    }).detach();
}

void UserCenterViewController::showMeasured(double total, unsigned long long generation) {
    // If measuring starts at generation 4 and the user clears the cache, generation_ becomes 5 and
    // the late result is ignored. Without this test the old size would replace "0 M".
    if (generation != generation_ || !datatitle_) return;
    _data = total;
    datatitle_->setText(sizeText(total));
}

void UserCenterViewController::cancle() {
    // Raised first, so measurements already under way no longer match when they report back.
    ++generation_;
    const std::filesystem::path images = imageCacheFolder();
    const std::filesystem::path replies = responseCacheFolder();
    // The thread captures copies of the paths and not the controller, so leaving the screen does
    // not affect the deletion.
    std::thread([images, replies] {
        fnd::Paths::removeContents(replies);
        fnd::Paths::removeContents(images);
    }).detach();
    _data = 0;
    if (datatitle_) datatitle_->setText("缓存 : 0 M");
    auto toast = std::make_shared<UICustomAlert>();
    toast->setTextInView("缓存已清空", view());
}
