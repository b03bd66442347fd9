#pragma once
// The reading screen: one chapter of a book at a time, online (through the chapter service, with a cache
// of five chapters and a silent fetch of the next one) or from a downloaded package, shown as pages of
// whole lines on the page turner. Callers make it, set the entry fields and push it:
//
//     auto reader = std::make_shared<TurnPageViewController>();
//     reader->setBookId(bookid);
//     reader->setChapterId(chapterid);
//     reader->setJumpFrom(2);
//     reader->setParam1(mark.param1);
//     reader->setParam2(mark.param2);
//     navigationController->pushViewControllerAnimated(reader, true);
//
// The reading position is (param1, param2): the character index of the shown page's first line, and the
// length of the chapter text as delivered minus 1. It is saved as the book's bookmark row when the
// screen disappears and when the application enters the background. In between, every other page shown
// (a turn, a chapter crossed, a jump) is kept in the store within kKeepPositionSeconds, so that a run
// killed while reading loses at most that much: the first time by a save, which moves the book to the
// head of the history as leaving would, then in the row where it stands. Pages turned faster than that
// are kept by one write, handed to the store's own thread after the turn: a frame never waits for it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Timer.h"
#include "frame/BaseViewControllerViewController.h"
#include "reader/BagItem.h"
#include "reader/ChapterItem.h"
#include "reader/ReadOnLineService.h"
#include "reader/ServiceItem.h"
#include "reader/TurnDirectoryReader.h"
#include "reader/TurnLabelLineInfo.h"
#include "reader/TurnPage.h"
#include "reader/TurnPageDataSource.h"
#include "reader/TurnPageDelegate.h"
#include "reader/UILightSwitch.h"
#include "reader/UIThemeSwitch.h"
#include "service/ServiceDelegate.h"
#include "ui/AlertViewDelegate.h"
#include "ui/Button.h"
#include "ui/Slider.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class TurnPageViewController : public BaseViewControllerViewController,
                               public ServiceDelegate,
                               public TurnPageDataSource,
                               public TurnPageDelegate,
                               public TurnDirectoryReader,
                               public UIThemeSwitchDelegate,
                               public UILightSwitchDelegate,
                               public ui::AlertViewDelegate {
public:
    // Entry kinds handed to the chapter service.
    static constexpr int kFromNone = 0;
    static constexpr int kFromCoverRead = 1;
    static constexpr int kFromHistory = 2;
    static constexpr int kFromCoverList = 3;
    static constexpr int kFromCoverLatest = 4;
    static constexpr int kFromNeighbourOnline = 5;

    static constexpr size_t kCacheSize = 5;
    static constexpr int kTagMarkViewTag = 111111;
    static constexpr int kBagErrorAlertTag = 100;
    // Tags of the neighbour-package offers: the next or previous package missing, the quota reached,
    // and a failed neighbour offered again (the shown package number plus the base, so that the tag
    // minus 20000 is the package to fetch again).
    static constexpr int kNextMissingTag = 0;
    static constexpr int kPreviousMissingTag = 11;
    static constexpr int kQuotaTag = 10000;
    static constexpr int kRedownloadFloor = 19000;
    static constexpr int kNextRedownloadBase = 20001;
    static constexpr int kPreviousRedownloadBase = 19999;
    static constexpr double kChapNameSeconds = 2.5;
    static constexpr double kKeepPositionSeconds = 1.0;

    TurnPageViewController();
    ~TurnPageViewController() override;

    // Entry fields.
    bool isLocal() const { return isLocal_; }
    void setIsLocal(bool value) { isLocal_ = value; }
    int jumpFrom() const { return jumpFrom_; }
    void setJumpFrom(int value) { jumpFrom_ = value; }
    int param1() const { return param1_; }
    void setParam1(int value) { param1_ = value; }
    int param2() const { return param2_; }
    void setParam2(int value) { param2_ = value; }
    const std::string& bookId() const { return bookId_; }
    void setBookId(std::string value) { bookId_ = std::move(value); }
    const std::string& chapterId() const { return chapterId_; }
    void setChapterId(std::string value) { chapterId_ = std::move(value); }
    const std::string& bookIdLocal() const { return bookIdLocal_; }
    void setBookIdLocal(std::string value) { bookIdLocal_ = std::move(value); }
    const std::string& bagId() const { return bagId_; }
    void setBagId(std::string value) { bagId_ = std::move(value); }
    const std::string& chapFilename() const { return chapFilename_; }
    void setChapFilename(std::string value) { chapFilename_ = std::move(value); }
    const std::string& authorLocal() const { return authorLocal_; }
    void setAuthorLocal(const std::string& author) override { authorLocal_ = author; }
    const std::string& willBagId() const { return willBagId_; }
    void setWillBagId(std::string value) { willBagId_ = std::move(value); }
    const std::string& willBagName() const { return willBagName_; }
    void setWillBagName(std::string value) { willBagName_ = std::move(value); }
    bool isIntoFromMark() const { return isIntoFromMark_; }
    void setIsIntoFromMark(bool value) { isIntoFromMark_ = value; }

    // What is shown.
    const std::shared_ptr<TurnLabelLineArray>& lineArray() const { return lineArray_; }
    const std::shared_ptr<ServiceItem>& currentService() const { return currentService_; }
    const std::shared_ptr<ChapterItem>& chapterItemLocal() const { return _chapterItemLocal; }
    const std::vector<std::shared_ptr<ServiceItem>>& serviceArray() const { return _serviceArray; }
    const std::shared_ptr<TurnPage>& pageCT() const { return _pageCT; }
    int currentIndex() const { return _currentIndex; }
    const std::shared_ptr<ui::Slider>& sliderJump() const { return _sliderJump; }
    const std::shared_ptr<ui::ImageView>& alertChapNameView() const { return _alertChapNameView; }

    // Reload operations, also used by the table of contents and the cover page.
    void reLoadOnlineOfBookidAndChapteridAndWordindex(const std::string& bookid, const std::string& chapterid,
                                                      int wordindex) override;
    void reLoadLocalOfBookidAndBagidAndChapterfileAndWordindex(const std::string& bookid,
                                                               const std::string& bagid,
                                                               const std::string& chapterfile,
                                                               int wordindex) override;
    void reLoadByIdOrName(const std::string& idOrName) override;
    void refresh() override;

    void saveBookMark();
    void appDidEnterBackground();
    void alertBagErrorBerforeExit();

    // Pages.
    int getPageLineCount() const;
    int getPageCount() const;
    int getPageindexFromStartindex(int startIndex) const;
    const TurnLabelLineInfo* getFirstLineInScreen() const;
    std::shared_ptr<ui::View> getViewByIndex(int index);
    void refreshPageAtIndex(int index);
    void refreshMenu();
    void jumpBegin();
    void jumpMoving(double value);
    void jumpEnd(double value);
    void alertChapName(const std::string& name);
    void hiddenChapName();

    // Crossing chapters.
    void viewWillScrollPage(int index);
    void jumpToPre();
    void jumpToNext();
    void alertNoPre();
    void alertNoNext();

    // Menus and reading settings.
    void buildMenus();
    void hideSettingsPopup();
    void refreshTagButton();
    void setting();
    void jumpBack();
    // Goes back to the cover page below on the navigation stack, or opens the book's cover page through
    // the screen registry.
    void jumpToIndex();
    void jumpToDir();
    // Font level down (view tag 1) or up (view tag 2), re-cutting the text and keeping the position.
    void fontChange(int viewTag);
    // Brightness -0.02 (view tag 1) or +0.02 (view tag 2).
    void lightValueChange(int viewTag);
    void lightProgressChange(double value);
    void lightProgressEnd();
    // Keep the screen on (1) or not (2).
    void lightChange(int position) override;
    // Day (1) or night (2).
    void themeChange(int position) override;
    void setDayBackground();
    void setNightBackground();
    // Adds a bookmark tag on the shown page, or removes the page's tags.
    void touchTag();
    const std::shared_ptr<ui::ImageView>& topMenu() const { return _topMenu; }
    const std::shared_ptr<ui::ImageView>& bottomMenu() const { return _bottomMenu; }
    const std::shared_ptr<ui::ImageView>& cMenu() const { return _cMenu; }
    const std::shared_ptr<ui::Slider>& sliderLight() const { return _sliderLight; }
    const std::shared_ptr<ui::Button>& touchTagButton() const { return _touchTag; }
    const std::shared_ptr<ui::View>& blackView() const { return _blackView; }
    const std::shared_ptr<ui::ImageView>& backgroundView() const { return _bgView; }
    bool isShowingCMenu() const { return _isShowingCMenu; }
    const std::shared_ptr<UILightSwitch>& lightSwitch() const { return _lightSwitch; }
    const std::shared_ptr<UIThemeSwitch>& themeSwitch() const { return _themeSwitch; }

    // Neighbour-package offers at a package's edge: download a missing package or read on online, or
    // download a failed one again; the answers queue the download and open the shelf's downloads.
    void offerRedownloadOfBagid(const std::string& bagid, bool next);
    void offerMissingBagid(const std::string& bagid, bool next);

    // TurnPageDataSource, TurnPageDelegate.
    std::shared_ptr<ui::View> nextView() override;
    std::shared_ptr<ui::View> preView() override;
    bool pageMoveFinish(bool next) override;
    void hiddenControView() override;
    void showControView() override;

    // ServiceDelegate.
    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;

    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    std::string className() const override { return "TurnPageViewController"; }

private:
    static double screenHeight();
    static bool isTallScreen();
    static double topPadOfLevel(int level);
    bool chapterTextShown() const;
    const std::string& shownChapterName() const;
    std::u16string shownChapterText() const;
    // The shown chapter's text as the lines index it, converted once per chapter.
    std::shared_ptr<const std::u16string> shownChapterTextShared() const;
    // Whether one of the shown chapter's bookmarks lies in [from, to]: the chapter's bookmarks are read
    // once, and again only after bookmarks were written.
    bool chapterTaggedFromTo(int from, int to) const;
    void cutLines(const std::string& text);
    int restoredPage(size_t deliveredLength) const;
    int clampedPage(long long page) const;
    void requestOnline(const std::string& bookid, const std::string& chapterid, bool visible, bool previous,
                       const std::string& fromFunc);
    void ensureService();
    std::shared_ptr<ServiceItem> cachedChapter(const std::string& chapterid) const;
    void addToCache(const std::shared_ptr<ServiceItem>& item, bool front);
    void prefetchAfter(const ServiceItem& item, const std::string& fromFunc);
    void showOnline(const std::shared_ptr<ServiceItem>& item, int page);
    void showLocal(const std::shared_ptr<ChapterItem>& item, int page);
    void crossOnline(bool next, bool byButton);
    void crossLocal(bool next, bool byButton);
    void openFirstChapter();
    void showTip(const std::string& title, const std::string& message);
    void applyThemeImages(bool night);
    void applyThemeColours(bool night, bool switched);
    // The shown page's tag range: from is the first line's start; to is -1 on a page short of lines.
    bool shownPageRange(int& from, int& to) const;
    // Where the shown page stands, as far as telling one position from another needs: the kind, the
    // book, the chapter and the first line's start; nothing while no chapter is shown.
    struct ShownPlace {
        bool local = false;
        std::string bookid, chapterid;
        int startIndex = 0;
        bool operator==(const ShownPlace&) const = default;
    };
    std::optional<ShownPlace> shownPlace() const;
    // Called whenever a page is shown: the first is where the screen opened; another is kept within
    // kKeepPositionSeconds.
    void shownPageChanged();
    void keepShownPosition();
    // Writes the shown page's position: a save now, or handed to the store's writing thread as a save
    // would write it or in place (falling back to a save when the book has no row); false when the shown
    // chapter lacks a value the row needs.
    enum class PositionWrite { Save, Keep, KeepInPlace };
    bool writePosition(PositionWrite how);
    int shownBagNumber() const;
    void showOffer(int tag, const std::string& message, const std::string& cancel,
                   const std::vector<std::string>& others);
    void answerOffer(int tag, int buttonIndex);
    void queueBagDownload(const std::string& bagid);
    void recordOfferedBag();
    void openShelfDownloads();

    bool isLocal_ = false;
    int jumpFrom_ = kFromNone;
    int param1_ = 0;
    int param2_ = 0;
    std::string bookId_;
    std::string chapterId_;
    std::string bookIdLocal_;
    std::string bagId_;
    std::string chapFilename_;
    std::string authorLocal_;
    std::shared_ptr<TurnLabelLineArray> lineArray_;
    struct ShownText {
        std::string source;
        std::shared_ptr<const std::u16string> text;
    };
    mutable ShownText shownText_;
    struct ChapterTags {
        std::string bookid, chapterid;
        int type = 0;
        uint64_t changes = 0;
        bool read = false;
        std::vector<int> wordIndexes;
    };
    mutable ChapterTags chapterTags_;
    std::shared_ptr<ServiceItem> currentService_;
    std::string willBagId_;
    std::string willBagName_;
    bool isIntoFromMark_ = false;

    std::shared_ptr<ReadOnLineService> _serviceOnline;
    std::shared_ptr<ChapterItem> _chapterItemLocal;
    std::shared_ptr<TurnPage> _pageCT;
    std::shared_ptr<ui::View> _blackView;
    std::shared_ptr<ui::ImageView> _alertChapNameView;
    std::shared_ptr<ui::ImageView> _sMenu;
    std::shared_ptr<ui::ImageView> _topMenu;
    std::shared_ptr<ui::ImageView> _bottomMenu;
    std::shared_ptr<ui::ImageView> _cMenu;
    std::shared_ptr<ui::ImageView> _lightView;
    std::shared_ptr<ui::ImageView> _bgView;
    std::shared_ptr<ui::ImageView> _preChapImgview;
    std::shared_ptr<ui::ImageView> _nextChapImgview;
    std::shared_ptr<ui::Label> _preChapLabel;
    std::shared_ptr<ui::Label> _nextChapLabel;
    std::shared_ptr<ui::Label> _allDayLabel;
    std::shared_ptr<ui::Button> _jumpBack;
    std::shared_ptr<ui::Button> _jumpToIndex;
    std::shared_ptr<ui::Button> _fontButton;
    std::shared_ptr<ui::Button> _jumpToDir;
    std::shared_ptr<ui::Button> _touchTag;
    std::shared_ptr<ui::Button> _leftLight;
    std::shared_ptr<ui::Button> _rightLight;
    std::shared_ptr<ui::Button> _leftFont;
    std::shared_ptr<ui::Button> _rightFont;
    std::shared_ptr<ui::Slider> _sliderLight;
    std::shared_ptr<ui::Slider> _sliderJump;
    std::shared_ptr<ui::View> _freshTip;
    std::shared_ptr<UILightSwitch> _lightSwitch;
    std::shared_ptr<UIThemeSwitch> _themeSwitch;
    std::shared_ptr<ui::AlertView> alertShown_;
    bool _isNeedLoadingAnimation = false;
    bool _isShowingCMenu = false;
    bool _isPreRequest = false;
    bool _isPreTurnPage = false;
    bool _isAlertChapName = false;
    int _alertChapNameCount = 0;
    int _currentIndex = 0;
    int _fontBaseIndex = 0;
    std::vector<std::shared_ptr<ServiceItem>> _serviceArray;
    std::vector<std::string> _fontSizes;
    std::vector<std::string> _lineHeights;
    std::optional<ShownPlace> placeKept_;
    bool placeSeen_ = false;
    bool rowMoved_ = false;
    fnd::ScopedTimer keepTimer_;
};
