#pragma once
// The table of contents of the book being read, pushed by the reading screen. Online it pages the
// book's catalogue 40 rows at a time with volume drill-down; in package mode it lists the package's
// chapters. A pick reloads the reading screen below it and pops back there. The second tab lists the
// book's in-chapter bookmarks, which open the reader at the mark or are swiped away.
//
//     auto contents = ui::make<TurnDirectoryViewController>();
//     contents->setOnlineBookidAndVidAndZidAndChapId(bookId, vid, zid, chapterId);
//     navigationController()->pushViewControllerAnimated(contents, true);
//
// The reading screen is reached through TurnDirectoryReader; a screen below that does not adopt it
// gets nothing.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/BaseViewControllerViewController.h"
#include "reader/DirectoryItem.h"
#include "reader/TurnDirectoryReader.h"
#include "reader/TurnDirectoryService.h"
#include "service/ServiceDelegate.h"
#include "store/BookTagInfo.h"
#include "ui/AlertViewDelegate.h"
#include "ui/Button.h"
#include "ui/Slider.h"
#include "ui/TableViewProtocols.h"

namespace ui {
class Label;
class TableView;
class TableViewCell;
}  // namespace ui

class TurnDirectoryViewController : public BaseViewControllerViewController,
                                    public ServiceDelegate,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public ui::AlertViewDelegate {
public:
    static constexpr int kTableTag = 1;
    static constexpr int kPagingBarTag = 2;
    static constexpr int kPageBubbleTag = 3;
    static constexpr int kPageSliderTag = 101;
    static constexpr int kPageSize = 40;

    enum class DirType { Nothing = 0, Chapters = 1, VolumeChapters = 2, Volumes = 3, Package = 4 };

    // Online entry. A volume of "0" or none shows no volume; the opening page is the page of 40 rows that
    // holds the chapter with sequence number zid (page 1 without one).
    void setOnlineBookidAndVidAndZidAndChapId(const std::optional<std::string>& bookid,
                                              const std::optional<std::string>& vid,
                                              const std::optional<std::string>& zid,
                                              const std::optional<std::string>& chapId);
    // Package entry: the book, the package number and the file name of the chapter being read.
    void setLocalBookidAndBagidAndChapUrl(const std::optional<std::string>& bookid,
                                          const std::optional<std::string>& bagid,
                                          const std::optional<std::string>& chapUrl);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void jumpBack();
    void switchAction();
    void jumpBegin();
    void jumpMoving(ui::Slider& slider);
    void jumpEnd(ui::Slider& slider);
    void jumpToPre();
    void jumpToNext();

    DirType dirType() const { return dirType_; }
    int pageIndex() const { return pageIndex_; }
    int pageCount() const { return pageCount_; }
    int showTab() const { return showTab_; }

    // ServiceDelegate
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;

    // Table callbacks: the contents tab while showTab is 1, the bookmark tab while it is 2.
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool respondsToCommitEditingStyle() const override { return true; }
    void commitEditingStyleForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::string titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) override;

    // The answer to the missing-package question.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;

    std::string className() const override { return "TurnDirectoryViewController"; }

private:
    void initMenu();
    void refreshBottomMenu();
    void initErrorPage();
    void requestPage(const std::optional<std::string>& vid, int page);
    bool night() const;
    double screenHeight() const;
    bool pagingBarWanted() const;
    void showPagingBar(bool shown);
    std::shared_ptr<TurnDirectoryReader> reader() const;
    void popBack();
    std::shared_ptr<ui::TableViewCell> contentsCell(int row);
    // The row's catalogue entry; null for the "返回上一级" row and for rows past the list.
    std::shared_ptr<DirectoryItem> entryAt(int row) const;
    std::shared_ptr<ui::TableViewCell> tagCell(int row);
    void pickContentsRow(int row);
    void pickTag(int row);

    std::shared_ptr<TurnDirectoryService> onlineService_;
    // The rows of the last accepted reply. The service replaces its own rows with every reply, also one
    // that is refused, so the table never reads them directly.
    TurnDirectoryService::Rows onlineList_;
    TurnDirectoryService::Rows directoryList_;
    bool isLocal_ = false;
    std::string localBookId_;
    std::string localBagId_;
    std::string localChapName_;
    std::string onlineBookId_;
    std::optional<std::string> onlineVid_;
    std::string onlineChapId_;
    int pageIndex_ = 1;
    int pageCount_ = 0;
    DirType dirType_ = DirType::Nothing;
    int showTab_ = 1;
    std::vector<std::shared_ptr<BookTagInfo>> tagArray_;
    std::shared_ptr<ui::Label> labelTitle_;
    std::shared_ptr<ui::Button> btnSwitch_;
    bool isDeleted_ = false;
    std::string willOnlineBookid_;
    std::string willOnlineChapterid_;
    int willOnlineWordindex_ = 0;
    std::shared_ptr<ui::View> errorPage_;

    std::shared_ptr<ui::TableView> table_;
    std::shared_ptr<ui::View> pagingBar_;
    std::shared_ptr<ui::View> pageBubble_;
    std::shared_ptr<ui::Label> pageBubbleLabel_;
    std::shared_ptr<ui::Slider> slider_;
};
