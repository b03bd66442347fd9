#pragma once
// A book's cover page: the screen that lists, the shelf and the reading screen open when the reader picks
// a book. Openers make it, set the entry fields and push it:
//
//     auto page = ui::make<DetailViewController>();
//     page->setBookId(id);
//     page->setBookName(name);
//     page->setFromeWhere("1");
//     navigationController->pushViewControllerAnimated(page, true);
//
// The page asks for the book's cover record, builds a header (cover, latest chapter, update time, stars,
// collect, follow, read button, reading history) and below it one table with four tabs: introduction
// with comments, catalogue, packages and book lists. It hands the reader to the reading screen and, through
// the makers below, to the screens of comments, authors, partner pages and keyword search.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "book/BookListService.h"
#include "book/CustomBtn.h"
#include "book/DetailService.h"
#include "book/DirectoryService.h"
#include "frame/BaseViewControllerViewController.h"
#include "reader/BagItem.h"
#include "service/ServiceDelegate.h"
#include "shelf/BookShelfItem.h"
#include "shelf/CollectionService.h"
#include "shelf/DownLoadDirectoryService.h"
#include "shelf/FileDownloadDelegate.h"
#include "shelf/SubscribeService.h"
#include "store/bookMarkItem.h"
#include "ui/AlertViewDelegate.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"
#include "ui/TableViewProtocols.h"
#include "util/CustomImageView.h"
#include "util/Item.h"

namespace ui {
class ImageView;
class TableView;
class TableViewCell;
}  // namespace ui

class DetailViewController : public BaseViewControllerViewController,
                             public ServiceDelegate,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public FileDownloadDelegate,
                             public ui::AlertViewDelegate,
                             public CustomImgViewDelegate,
                             public CustomImgViewCommentOpener {
public:
    // View tags.
    static constexpr int kMainTableTag = 110;
    static constexpr int kPanelTableTag = 220;
    static constexpr int kReadLabelTag = 512348;
    static constexpr int kSynopsisTag = 96587;
    static constexpr int kIndicTag = 54687;
    static constexpr int kToastTag = 9851234;
    static constexpr int kGuideTags[3] = {1000, 2000, 3000};

    // The words a page or tab left empty by a failure shows: how to ask again.
    static constexpr const char* kCoverFailedText = "加载失败，请返回后重新打开本书";
    static constexpr const char* kCatalogueFailedText = "加载失败，请点击此处重试";
    static constexpr const char* kPackagesFailedText = "加载失败，请再次点击“下载”重试";
    static constexpr const char* kBookListsFailedText = "加载失败，请再次点击“书单”重试";

    DetailViewController();
    ~DetailViewController() override;

    // Entry fields.
    const std::string& BookId() const { return BookId_; }
    void setBookId(std::string value) { BookId_ = std::move(value); }
    // Where the page was opened from, sent with the cover request; unset openers send "(null)".
    const std::optional<std::string>& fromeWhere() const { return fromeWhere_; }
    void setFromeWhere(std::optional<std::string> value) { fromeWhere_ = std::move(value); }
    // Opened from the followed books of the shelf: the book's update mark is cleared first.
    bool cover_isRead() const { return cover_isRead_; }
    void setCover_isRead(bool value) { cover_isRead_ = value; }
    // Opened from a downloaded package in the reading screen, with the package's cover data.
    bool isLocal() const { return isLocal_; }
    void setIsLocal(bool value) { isLocal_ = value; }
    const std::shared_ptr<BagItem>& bagItem() const { return bagItem_; }
    void setBagItem(std::shared_ptr<BagItem> value) { bagItem_ = std::move(value); }
    const std::string& BookName() const { return BookName_; }
    void setBookName(std::string value) { BookName_ = std::move(value); }
    const std::string& chapter() const { return chapter_; }
    void setChapter(std::string value) { chapter_ = std::move(value); }
    const std::string& bagname() const { return bagname_; }
    void setBagname(std::string value) { bagname_ = std::move(value); }

    // What the page shows.
    int whichBtnClick() const { return whichBtnClick_; }
    const std::shared_ptr<ui::TableView>& myTabView() const { return myTabView_; }
    const std::shared_ptr<ui::View>& headerView() const { return headerView_; }
    const std::shared_ptr<ui::View>& section1HeadView() const { return section1HeadView_; }
    const std::shared_ptr<ui::ImageView>& selectedView() const { return selectedView_; }
    const std::shared_ptr<ui::Button>& readBtn() const { return readBtn_; }
    const std::shared_ptr<ui::View>& historyBgView() const { return historyBgView_; }
    const std::shared_ptr<CustomBtn>& collectButton() const { return collect_; }
    const std::shared_ptr<CustomBtn>& pursueButton() const { return pursue_; }
    const std::shared_ptr<ui::Button>& writeSomeThingButton() const { return writeSomeThing_button_; }
    const std::shared_ptr<ui::ScrollView>& chapterScroview() const { return chapterScroview_; }
    const std::shared_ptr<ui::View>& bagListView() const { return bagListView_; }
    const std::shared_ptr<ui::TableView>& bagListTabView() const { return bagListTabView_; }
    const std::shared_ptr<DetailService>& service() const { return service_; }
    const std::shared_ptr<DirectoryService>& directoryService() const { return direService_; }
    const std::vector<std::shared_ptr<bookMarkItem>>& bookTagListArr() const { return bookTagListArr_; }
    int muluMark() const { return muluMark_; }
    int chapterIdIndex() const { return chapterIdIndex_; }
    double afterLimit() const { return afterLimit_; }
    double noLimit() const { return noLimit_; }

    // The texts of the relative times, for a time `seconds` since 1970 at the clock's now.
    static std::string updateTimeText(const std::optional<std::string>& upDataTime, double now);
    static std::string readingTimeText(const std::optional<std::string>& createtime, double now);
    // Lit stars for a rating 0 to 10: half rounded up.
    static int litStars(const std::optional<std::string>& groom);

    // Tabs.
    void introduction();
    void goCatalog();
    void toDownLoad();
    void moreShuDan();
    void navigationIndex(int index);

    // Hand-offs.
    void read2();
    void read();
    void toRead(int tag);
    void ToThisAuthor();
    void source();
    // The comment list; also what a comment count placed on the page opens.
    void gotoPingLun() override;
    void gotoWriteComment();
    void gotoBookTagSearch(const CustomBtn& tag);
    void goToNewChapter();

    void backActions();
    void toHomeAction();

    // ServiceDelegate.
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;

    // Table data source and delegate, for the main table and the package panel's table.
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // FileDownloadDelegate.
    void downloadComplete(FileDownload2& download) override;
    void downloadCompleteFail(FileDownload2& download) override;

    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    std::string className() const override { return "DetailViewController"; }

private:
    void mark(const std::string& where) const;
    void showFailedCover();
    void showFailedPackages(bool shown);
    void hideTabBar();
    void hideTabBarNo();
    void creatBackButton();
    void toHomeBtn();
    void writeSomeThing();
    std::shared_ptr<ui::Button> writeComment(const gfx::Rect& frame);
    std::string userId() const;

    // Header.
    void creatTableHeaderViewAndFootView();
    void creatSection1HeadView();
    void addHistoryRows();
    void orderClick();
    void collectionOrCancle();
    void followReply();
    void collectReply();
    void setFollowed(bool followed);
    void setCollected(bool collected);

    // Introduction.
    void setMainTableFrame(const gfx::Rect& frame);
    void buildIntroductionRows();
    void toggleSynopsis();

    // Catalogue.
    void creatChapterScroview(int total);
    void hideChapterScroview();
    void toThisChapterPage(int tag);
    void lightChapterButton();
    void catalogueFailed();
    void catalogueReply(bool volume);
    void catalogueRowTapped(int row);
    void chapterHandOff(const std::string& chapterId, bool animatedPop);
    void showIndicView();
    void hideIndicView();
    std::shared_ptr<ui::TableViewCell> catalogueCell(int row);

    // Packages.
    void packageListReply();
    std::shared_ptr<ui::TableViewCell> packageCell(int row);
    void downloadBookBag(ui::Button& button);
    void startDownload(const Item& package);
    void deletePackage(const std::string& bookId, const std::string& bagId);
    void packageAlertAnswered(int index, int buttonIndex);
    void showHaveAddDownloadView(const std::string& text);
    void creatBookBagView();
    void refillBagPanel();
    void booBagListCancle();
    void deleteBookBag(const std::string& title, const std::string& bookId, const std::string& bagId);

    // Book lists.
    void bookListReply();
    void bookListsFailed();
    std::shared_ptr<ui::TableViewCell> bookListCell(int row);
    double bookListRowHeight(int row);
    void bookListRowTapped(int row);

    // Guides.
    void showGuide(int which, int handle);
    void removeGuide(int which);

    std::string BookId_;
    std::optional<std::string> fromeWhere_;
    bool cover_isRead_ = false;
    bool isLocal_ = false;
    std::shared_ptr<BagItem> bagItem_;
    std::string BookName_;
    std::string chapter_;
    std::string bagname_;

    std::shared_ptr<DetailService> service_;
    std::shared_ptr<SubscribeService> aubser_;
    std::shared_ptr<CollectionService> seeService_;
    std::shared_ptr<DirectoryService> direService_;
    std::shared_ptr<ToVidService> toVidService_;
    std::shared_ptr<BookListService> bookListService_;
    std::shared_ptr<DownLoadDirectoryService> downLoadservice_;

    std::shared_ptr<ui::TableView> myTabView_;
    std::shared_ptr<ui::View> headerView_;
    std::shared_ptr<ui::View> section1HeadView_;
    std::shared_ptr<ui::ImageView> selectedView_;
    std::shared_ptr<ui::Button> readBtn_;
    std::shared_ptr<ui::View> historyBgView_;
    std::shared_ptr<ui::View> headFGview_;
    std::shared_ptr<ui::ImageView> newChapterAndTime_;
    std::shared_ptr<CustomBtn> collect_;
    std::shared_ptr<CustomBtn> pursue_;
    std::shared_ptr<ui::ImageView> showJJArrow_;
    std::shared_ptr<ui::Button> writeSomeThing_button_;
    std::shared_ptr<ui::ScrollView> chapterScroview_;
    std::shared_ptr<ui::View> bagListView_;
    std::shared_ptr<ui::TableView> bagListTabView_;

    bool click_[4] = {true, true, true, true};
    int whichBtnClick_ = 0;
    int numOfRows_ = 0;
    std::string purseStr_;

    std::vector<std::shared_ptr<ui::View>> jianjieCellArr_;
    std::vector<double> jianjieCellRowHeight_;
    int jianjieMark_ = 1;
    double noLimit_ = 0;
    double afterLimit_ = 0;

    std::vector<std::shared_ptr<DirectoryItem>> muluArr1_;
    std::vector<std::shared_ptr<DirectoryItem>> muluArr2_;
    int muluMark_ = 0;
    int mulu2Vid_ = 0;
    std::string firstMuluChapter_;
    int chapterIdIndex_ = 0;
    // No catalogue has come yet and the last request for one failed.
    bool catalogueFailed_ = false;
    // The catalogue pages (from 0) last asked for, and the ones the listed entries came with, of the
    // top level and of the open volume. The lit page button names the page listed, or the one just
    // asked for until its reply or failure comes.
    int askedPage1_ = 0, rowsPage1_ = 0;
    int askedPage2_ = 0, rowsPage2_ = 0;
    int chapterBtnCount_ = 0;
    // The tab strip's height, 93 with the page bar and 43 without: the table asks it of the page, since
    // it sets the strip's frame to the height it had when it last laid the strip out.
    double stripHeight_ = 43;

    std::vector<std::shared_ptr<BookListItem>> buffer_bookList_;
    // No lists have come yet and the last request for them failed.
    bool bookListsFailed_ = false;
    std::vector<double> harray_;

    std::vector<std::shared_ptr<Item>> buffer_downLoad_;
    std::vector<std::shared_ptr<Item>> bookBagDataArr_;
    std::vector<std::shared_ptr<BookShelfItem>> bagArray_;
    std::vector<std::vector<std::shared_ptr<ui::TableViewCell>>> bagCells_;
    int alertViewMark_ = 0;
    std::string alertItemId_;
    std::string alertBagId_;

    std::vector<std::shared_ptr<bookMarkItem>> bookTagListArr_;
};
