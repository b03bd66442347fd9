#pragma once
// The root of the shelf tab: reading history, downloaded packages and followed books, one segment at a
// time in one table of prebuilt cells.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/BCTabRoot.h"
#include "frame/BaseViewControllerViewController.h"
#include "service/ServiceDelegate.h"
#include "shelf/BookShelfItem.h"
#include "shelf/DownLoadDirectoryService.h"
#include "shelf/FileDownloadDelegate.h"
#include "shelf/SidePanelDragTarget.h"
#include "shelf/SubscribeService.h"
#include "store/bookMarkItem.h"
#include "store/data.h"
#include "ui/AlertViewDelegate.h"
#include "ui/Button.h"
#include "ui/TableViewProtocols.h"
#include "util/Item.h"

namespace ui {
class ImageView;
class Label;
class TableView;
class TableViewCell;
}  // namespace ui

class UICustomButton;

class MarkViewController : public BaseViewControllerViewController,
                           public BCTabRoot,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public ServiceDelegate,
                           public FileDownloadDelegate,
                           public ui::AlertViewDelegate,
                           public SidePanelDragTarget {
public:
    static constexpr int kLeaderTag = 4321;
    // The history is read from the store this many book groups at a time, and this many parts are kept.
    static constexpr int kHistoryPageGroups = 32;
    static constexpr size_t kHistoryPagesKept = 4;

    MarkViewController();
    // Asks for the history's outline on the run loop's next turn (see the definition).
    void didMake() override;

    std::string iconImageName() const override { return "icon1.png"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;

    void segmentAction(int tag);
    void changeStatus();
    void creatNavItem();
    void editBegin();
    void editEnd();
    // Reads the outline of the history (its groups and their row counts) and drops the parts read before.
    void creatMarkArray(const std::string& fromFunc = "MarkViewController");
    void creatBagArray();
    void creatMarkCells();
    // The history row's cell, made on the table's first asking.
    std::shared_ptr<ui::TableViewCell> historyCell(const ui::IndexPath& indexPath);
    void creatCells();
    void readAction(int section);
    void cancleMarkLeader();
    std::string getDocumentPath() const;

    // ui::TableViewDataSource
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool respondsToCommitEditingStyle() const override { return true; }
    void commitEditingStyleForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                             const ui::IndexPath& indexPath) override;

    // ui::TableViewDelegate
    std::optional<ui::TableViewSectionShape> uniformSectionShape(ui::TableView& tableView) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    ui::TableViewCellEditingStyle editingStyleForRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath) override;
    std::string titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) override;
    void willBeginEditingRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didEndEditingRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The package grid (segment 1): one cell per three packages of a book.
    void creatBagCells();
    void dirAction(UICustomButton& button);
    void delAction(UICustomButton& button);
    // The package information overlay of a book's header button, and its closing.
    void action(UICustomButton& button);
    void cancleAction();
    std::shared_ptr<ui::View> bookDetailView() const { return BookDetailView; }
    const std::vector<std::vector<std::shared_ptr<ui::TableViewCell>>>& packageCells() const {
        return bagCells;
    }

    // The side panel of a downloaded package: its chapters, closed by a tap left of it or a drag.
    static constexpr int kDirTableTag = 1000;
    void hiddenDir();
    void creatDirCellsBagId(const std::string& bookId, const std::string& bagId);
    void dirSelectIndex(int index);
    void goToDirAction();
    void goToDownladAction();
    void creatDownloadCell();
    void downAction(int tag);
    const std::vector<std::shared_ptr<ui::TableViewCell>>& packageListCells() const { return downLoadCells; }
    void cancleDirAction(float distance) override;
    void moveDirEnd() override;
    std::shared_ptr<ui::View> dirView() const { return DirView; }
    std::shared_ptr<ui::TableView> dirTable() const { return dirTable_; }
    const std::vector<std::shared_ptr<ui::TableViewCell>>& chapterCells() const { return dirCells; }

    // FileDownloadDelegate
    void downloadComplete(FileDownload2& download) override;
    void downloadCompleteFail(FileDownload2& download) override;

    // ui::AlertViewDelegate
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;

    // ServiceDelegate
    void serviceStarted(int handle) override;
    void serviceFailed(int handle) override;
    void serviceFinished(int handle) override;

    const std::vector<std::shared_ptr<fnd::Object>>& dataArray() const { return dataArray_; }
    void setDataArray(std::vector<std::shared_ptr<fnd::Object>> rows) { dataArray_ = std::move(rows); }
    int chose() const { return chose_; }
    void setChose(int chose) { chose_ = chose; }

    std::shared_ptr<ui::TableView> mainTable() const { return table; }
    // Every group of the history as the list shows it, read through the parts.
    std::vector<std::shared_ptr<BookShelfItem>> groups();
    const std::vector<std::shared_ptr<BookShelfItem>>& bagGroups() const { return bagArray; }
    std::shared_ptr<ui::View> nullViewOfHistory() const { return nullView; }
    std::shared_ptr<ui::View> nullViewOfPackages() const { return bag_nullView; }
    std::shared_ptr<ui::View> nullViewOfFollows() const { return subscribe_null_view; }
    std::shared_ptr<SubscribeService> subscribeService() const { return subService; }
    int appearances() const { return wu_nai; }

    std::string className() const override { return "MarkViewController"; }

private:
    // Reloads the side panel's list for the tab just chosen, from its first row.
    void showTabFromTop();
    // The two-tone rule under a group header of the history and package lists.
    static void addHeaderRule(ui::View& header);
    void mark(const std::string& word) const;
    void creatView();
    void showSegment(int segment, const std::string& fromFunc);
    void loadHistory(const std::string& fromFunc);
    void loadPackages();
    void setClearFooter();
    void reloadPackageGrid();
    void openDir();
    void setTabLooks();
    void startListedPackage(const Item& entry);
    void deleteListedPackage();
    void restartPackage();
    void deletePackage(const std::string& bookId, const std::string& bagId);
    std::shared_ptr<ui::View> packageHeader(int section);
    std::shared_ptr<ui::TableViewCell> makePackageCell(const BookShelfItem& group, size_t first);
    void setPackageFooter();
    void showLeader(const std::string& key, const std::string& image, const std::string& tallImage);
    void removeNullViews();
    void setTitleColours();
    void slideMarker(double x);
    std::shared_ptr<ui::Button> makeBarButton(const std::string& image, const std::string& title, bool begin);
    // Pushes the reading screen at the row's place, full screen.
    void openHistoryRow(const bookMarkItem& row);
    std::shared_ptr<bookMarkItem> historyRow(const ui::IndexPath& indexPath);
    // The history group of that section, from the part already read or read now; null when the store no
    // longer has it.
    std::shared_ptr<BookShelfItem> historyGroup(int section);
    int historyRowCount(int section) const;
    std::shared_ptr<ui::TableViewCell> makeHistoryCell(const bookMarkItem& row, bool plainBackground);
    std::shared_ptr<ui::TableViewCell> makeFollowCell(const Item& item);
    void setRowViews(ui::TableViewCell& cell, bool narrow);

    std::vector<std::shared_ptr<fnd::Object>> dataArray_;
    std::shared_ptr<ui::TableView> table;
    std::vector<std::shared_ptr<ui::TableViewCell>> cells;
    std::shared_ptr<ui::View> nullView;
    std::shared_ptr<ui::View> bag_nullView;
    std::shared_ptr<ui::ImageView> moveBgView;
    std::vector<std::shared_ptr<ui::Button>> segbuttonArray;
    int chose_ = 0;
    bool isediting = false;
    int wu_nai = 0;
    std::shared_ptr<ui::Label> label2;
    std::shared_ptr<SubscribeService> subService;
    std::string delid;
    std::string bookid;
    std::shared_ptr<ui::View> subscribe_null_view;
    bool isdone = false;
    // Each history group's newest row id and row count, in list order.
    std::vector<data::HistoryGroupOutline> markOutline_;
    // The parts of the history read so far, the one used last at the back.
    struct HistoryPage {
        int index = 0;
        std::vector<std::shared_ptr<BookShelfItem>> groups;
    };
    std::vector<HistoryPage> markPages_;
    // The history cells made so far, by section and row.
    std::map<std::pair<int, int>, std::shared_ptr<ui::TableViewCell>> markCells;
    std::vector<std::shared_ptr<BookShelfItem>> bagArray;
    std::vector<std::vector<std::shared_ptr<ui::TableViewCell>>> bagCells;
    bool bagEdit = false;
    std::vector<std::shared_ptr<ui::View>> editMarkArray;
    // The history list is being edited: its rows are narrowed.
    bool markRowsNarrowed_ = false;
    std::shared_ptr<ui::View> ifull;
    std::string _itemId;
    std::string _bagID;
    std::string _auther;
    std::string _bookName;
    std::string bag_itemId;
    std::string bag_bagId;
    std::shared_ptr<ui::View> DirView;
    std::shared_ptr<ui::View> BookDetailView;
    std::shared_ptr<ui::TableView> dirTable_;
    std::vector<std::shared_ptr<ui::TableViewCell>> dirCells;
    int witch = 0;
    std::vector<std::shared_ptr<ui::TableViewCell>> downLoadCells;
    std::shared_ptr<ui::Button> dir_button;
    std::shared_ptr<ui::Button> download_button;
    std::shared_ptr<DownLoadDirectoryService> downLoadService;
};
