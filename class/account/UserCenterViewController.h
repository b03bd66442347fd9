#pragma once
// The root of the user-centre tab ("更多"): a grouped menu of eight prebuilt rows that opens the
// account, collection, book-list, rating, feedback, about and login screens, and shows and empties the
// size of the two disk caches (the server-call layer's "ResponseCache" and the image loader's
// "ImageCache").
//
// Measuring runs on a worker thread at every appearance and clearing on one per tap; both post their
// results to the main thread, which alone writes the label. A clearing starts a new generation, so a
// size measured before it never replaces the "0 M" shown after it.
#include <memory>
#include <vector>

#include "frame/BCTabRoot.h"
#include "frame/BaseViewControllerViewController.h"
#include "ui/TableViewProtocols.h"

namespace ui {
class Label;
class TableView;
class TableViewCell;
}  // namespace ui

class UserCenterViewController : public BaseViewControllerViewController,
                                 public BCTabRoot,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
public:
    UserCenterViewController();

    std::string iconImageName() const override { return "icon4.png"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // The eight menu cells, in menu order.
    void creatCells();
    // Measures both caches off the main thread and shows the total.
    void updateData();
    // Empties both caches off the main thread and shows "缓存 : 0 M" at once.
    void cancle();
    // The app's Library folder.
    static std::string getDocumentPath();
    // The size in bytes of every entry below the folder, folders included; 0 when missing.
    static double getDirectorySizeForPath(const std::string& path);
    // "缓存 : %0.2f M" of bytes / 1,000,000, or "缓存 : 0 M" below 0.1.
    static std::string sizeText(double bytes);
    void pushZone();

    int numberOfSectionsInTableView(ui::TableView&) override { return 3; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return 45;
    }
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    const std::shared_ptr<ui::TableView>& mainTable() const { return mainTable_; }
    const std::shared_ptr<ui::Label>& datatitle() const { return datatitle_; }
    void setDatatitle(std::shared_ptr<ui::Label> label) { datatitle_ = std::move(label); }
    int number() const { return number_; }
    double data() const { return _data; }

    std::string className() const override { return "UserCenterViewController"; }

private:
    // A measured total arriving on the main thread.
    void showMeasured(double total, unsigned long long generation);

    std::shared_ptr<ui::TableView> mainTable_;
    std::vector<std::shared_ptr<ui::TableViewCell>> cells_;
    std::shared_ptr<ui::Label> datatitle_;
    int number_ = 0;
    double _data = 0;
    unsigned long long generation_ = 0;
};
