/*
 * Runs the application from launch to the tab bar. The launch clears leftovers, prepares hosts,
 * settings and the database, and puts a splash picture in the window. The splash fades after a
 * short delay when an account is stored, or else once the join request has ended, well or badly.
 * After the fade comes either the introductory tour, whose last page leads on, or the main screens
 * at once. Building those also registers how screens are made from requests. The flag continued_
 * keeps a later join from starting this chain again.
 */
#include "app/AppDelegate.h"

#include <algorithm>

#include "account/AboutViewController.h"
#include "account/BindEmailViewController.h"
#include "account/BindPhoneViewController.h"
#include "account/FunctionIntroViewController.h"
#include "account/JoinService.h"
#include "account/LoginViewController.h"
#include "account/MyZoneViewController.h"
#include "account/PwdBackViewController.h"
#include "account/PwdModifyViewController.h"
#include "account/ReceivePhoneBindService.h"
#include "account/ReceivePwdBackMsgService.h"
#include "account/SuggestViewController.h"
#include "account/UserCenterViewController.h"
#include "account/WebViewController.h"
#include "book/AddTagsViewController.h"
#include "book/DetailBookListViewController.h"
#include "book/DetailViewController.h"
#include "book/HotRecommentViewController.h"
#include "book/MoreBookListViewController.h"
#include "book/MoreCommentViewController.h"
#include "book/OnlyTheAuthorViewController.h"
#include "book/ThisAuthorViewController.h"
#include "book/WriteViewController.h"
#include "bookstore/HomeViewController.h"
#include "bookstore/ResultSearchViewController.h"
#include "bookstore/SearchResultViewController.h"
#include "bookstore/SortViewController.h"
#include "bookstore/SourceViewController.h"
#include "device/Push.h"
#include "foundation/Defaults.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "frame/AccountScreenRequests.h"
#include "frame/BCTabBarController.h"
#include "frame/ScreenRegistry.h"
#include "frame/ScreenRequests.h"
#include "frame/UncaughtExceptionHandler.h"
#include "net/ImageLoader.h"
#include "reader/BagItem.h"
#include "service/GetUrlService.h"
#include "service/HostList.h"
#include "service/ServiceBase.h"
#include "service/SingletonState.h"
#include "shelf/DownloadQueue.h"
#include "shelf/FileDownload2.h"
#include "shelf/HistoryBooksViewController.h"
#include "shelf/MarkViewController.h"
#include "shelf/MyBookListViewController.h"
#include "store/data.h"
#include "ui/Application.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

namespace {

fnd::Defaults& defaults() {
    return fnd::Defaults::standard();
}

bool tallScreen() {
    return ui::Screen::main().isTall();
}

double screenHeight() {
    return tallScreen() ? 568 : 480;
}

// The image cache names each file by the MD5 of its URL, in lower-case hex.
bool isCachedImageName(std::string_view name) {
    // The length and the lower-case digits are both tested, so temporaries aimed at a file of any
    // other name in the cache folder are left alone.
    return name.size() == 32 && std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace

std::filesystem::path AppDelegate::keptMeasuresFile() {
    return fnd::Paths::caches() / "TextMeasures";
}

void AppDelegate::removeAbandonedWrites() {
    // These are single files that may lie in different folders, so each one's own folder is
    // searched, and only for temporaries that were to become that file.
    const std::filesystem::path files[] = {defaults().file(), HostList::filePath(), dev::Push::tokenPath(),
                                           keptMeasuresFile()};
    for (const auto& file : files) {
        const std::string name = file.filename().string();
        fnd::Paths::removeAbandonedTemporaries(file.parent_path(),
                                               [&](std::string_view target) { return target == name; });
    }
    fnd::Paths::removeAbandonedTemporaries(net::ImageLoader::shared().cacheFolder(), isCachedImageName);
    // Earlier versions made a reply-cache folder for every GET and stored nothing in it; the empty ones
    // are taken away (a folder holding anything is left as it is).
    std::error_code ec;
    const std::filesystem::path replies = ServiceBase::responseCacheFolder();
    // The error-code forms keep a missing or unreadable folder from throwing during launch: the
    // loop then simply does not run, or stops.
    for (std::filesystem::directory_iterator it(replies, ec), end; !ec && it != end; it.increment(ec)) {
        // Each entry has its own error code, so one folder that can't be examined or removed does
        // not end the walk. Links are passed over, since is_directory would follow them to their
        // target.
        std::error_code itemEc;
        if (it->is_directory(itemEc) && !it->is_symlink(itemEc) &&
            std::filesystem::is_empty(it->path(), itemEc))
            std::filesystem::remove(it->path(), itemEc);
    }
}

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

void AppDelegate::queuePackageDownload(const std::string& bookId, const std::string& bagId) {
    // A bag for which DownloadQueue already reports a download is not queued a second time.
    if (!DownloadQueue::downloadsOf(bookId, bagId).empty()) return;
    auto download = FileDownload2::initWithBagLoadInfoUrlBookIdBagIdProgressLabel(
        nullptr, FileDownload2::urlOfBookIdBagIdListUrl(bookId, bagId, std::nullopt), bookId, bagId, nullptr,
        nullptr);
    // The key is made from both ids, so bags of the same book stay distinct. The download is only
    // appended here; this method does not start it.
    download->setPrimaryKey(FileDownload2::primaryKeyOfBookIdBagId(bookId, bagId));
    queue_.push_back(download);
}

std::shared_ptr<AppDelegate> AppDelegate::currentAppdelegate() {
    // The cast gives null when no delegate is set or when it is of another class, so callers have
    // to allow for that.
    return std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared().delegate());
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application& app,
                                                           const fnd::PlistValue& options) {
    // The settings the launch makes are written once, when it returns and before the first frame (each
    // write is two syncs): a launch cut short leaves them as the last start left them, and the next
    // launch makes them again.
    fnd::Defaults::WriteBatch settingsOnce(defaults());
    // The handlers go in ahead of the other launch steps, so that a crash in one of those is
    // covered as well.
    installCrashHandlers();
    removeAbandonedWrites();
    // A launch from a push takes over and stores the count but selects no tab, because the tab bar
    // is built only after the splash.
    if (const auto* note = options.find("UIApplicationLaunchOptionsRemoteNotificationKey")) {
        takeUpdateCount(app, *note);
        storeUpdateCount(*note);
    }

    getUrl_ = std::make_shared<GetUrlService>();
    // The default hosts are saved on the first launch only, marked by "saveUrl"; later launches
    // keep the stored list. The request for a current list goes out on each launch.
    if (defaults().stringForKey("saveUrl").value_or("") != "1") {
        getUrl_->saveDefaultUrl();
        defaults().setString("saveUrl", "1");
    }
    getUrl_->setIsalert(true);
    getUrl_->getUrl();
    // Needs the host list saved just above.
    reportPendingSignalRecord();

    queue_.clear();

    _window = ui::make<ui::Window>(ui::Screen::main().bounds());
    _window->setBackgroundColor(gfx::Color::whiteColor());
    app.setStatusBarStyle(ui::StatusBarStyle::BlackOpaque);

    // The splash fills the window with the launch picture for this screen height, so the start
    // seems to go on without a break while the work below runs.
    defaultImage_ = ui::make<ui::ImageView>(gfx::Rect(0, 0, 320, screenHeight()));
    defaultImage_->setImage(gfx::Image::named(tallScreen() ? "Default-568h@2x.png" : "Default@2x.png"));
    defaultImage_->setAlpha(1.0);
    _window->addSubview(defaultImage_);

    // Without an account the splash stays until the join has finished or failed. With one, nothing
    // has to be fetched and it fades after a second.
    if (!defaults().stringForKey("userid"))
        sendJoin();
    else
        fnd::RunLoop::main().after(1.0, sharedAs<AppDelegate>(), [this] { fadeSplash(); });

    // No binding poll runs yet: one an earlier run left under way has given up, so that the profile
    // screen starts it again.
    if (defaults().stringForKey("receiveState").value_or("") == "doing")
        defaults().setString("receiveState", "faild");

    // The database has to be opened and converted before the reset below can correct its rows.
    setUpStore();
    // Nothing downloads yet: rows and files an earlier run left mid-download are put right.
    DownloadQueue::resetInterruptedDownloads();
    setReaderDefaults();
    defaults().setString("zuoZheId", "");

    _window->makeKeyAndVisible();
    return true;
}

// Each call makes a new service and drops the reference to the one before. The delegate is passed
// as a weak reference, so the service does not keep this object alive.
void AppDelegate::sendJoin() {
    join_ = std::make_shared<JoinService>();
    join_->setDelegate(weakAs<ServiceDelegate>());
    // A login made while the join was under way keeps its account.
    join_->setKeepsStoredAccount(true);
    join_->applyJoinFromFunc("AppDelegate");
}

void AppDelegate::setUpStore() {
    auto store = std::make_shared<data>();
    store->initDataBase_fromFunc("AppDelegate");
    auto isupdate = defaults().stringForKey("isupdate").value_or("");
    // "old" marks a converted database. "yes" and any other value, a missing one included, each
    // have their own conversion, and both end by storing "old", so later launches skip this block.
    if (isupdate != "old") {
        if (isupdate == "yes")
            store->makeCompatibleWithYes_fromFunc("AppDelegate");
        else
            store->makeCompatibleWithNil_fromFunc("AppDelegate");
        // The mark follows the conversion, so one that does not return leaves the database to be
        // converted again at the next launch.
        defaults().setString("isupdate", "old");
        defaults().setString("db_version", "1");
    }
}

void AppDelegate::setReaderDefaults() {
    // Size and line height are derived from the level at each launch: "3" gives 20 and 33, "2"
    // gives 18 and 28. A missing or unknown level gets the values of "2" and is itself stored as
    // "2".
    auto level = defaults().stringForKey("FontLevel").value_or("");
    const char* size = "18";
    const char* height = "28";
    if (level == "1") {
        size = "16", height = "24";
    } else if (level == "3") {
        size = "20", height = "33";
    } else if (level == "4") {
        size = "22", height = "36";
    } else if (level != "2") {
        defaults().setString("FontLevel", "2");
    }
    defaults().setString("FontSize", size);
    defaults().setString("LineHeight", height);
    // Only a missing or empty value is filled in; one that the reader has chosen stays.
    if (defaults().stringForKey("LightValue").value_or("").empty()) defaults().setString("LightValue", "600");
}

void AppDelegate::applicationWillEnterForeground(ui::Application&) {
    // A join that failed at launch, for instance without a network, is tried again each time the
    // app returns to the front, until a user id is stored.
    if (!defaults().stringForKey("userid")) sendJoin();
}

void AppDelegate::serviceStarted(int) {}

void AppDelegate::serviceFinished(int handle) {
    // Handles 11 and 12 belong to the password and binding polls. Any other handle is taken for
    // the join, so a further service reporting here needs its own branch first.
    if (handle == 11) return pwdPollFinished();
    if (handle == 12) return bindPollFinished();
    continueStartUp();
}

void AppDelegate::serviceFailed(int handle) {
    if (handle == 11) return pwdPollFailed();
    if (handle == 12) return bindPollFailed();
    // A failed join goes on just as a successful one does, so the app opens even without an
    // account.
    continueStartUp();
}

void AppDelegate::continueStartUp() {
    // Joins can end more than once, since returning to the foreground sends another; only the
    // first end may schedule the fade.
    if (continued_) return;
    continued_ = true;
    fnd::RunLoop::main().after(1.0, sharedAs<AppDelegate>(), [this] { fadeSplash(); });
}

void AppDelegate::fadeSplash() {
    // Needed as well as in continueStartUp, because a launch with a stored account comes here
    // directly. Without it, a join ending later would fade the splash a second time.
    continued_ = true;
    auto splash = defaultImage_;
    // The picture grows by 70 points at the top and the bottom: 568 + 140 = 708 and 480 + 140 =
    // 620. With 50 more on each side, 320 becomes 420, so it swells about its centre while it
    // fades.
    double tallHeight = tallScreen() ? 708 : 620;
    // The completion holds this object weakly and the splash strongly: the picture is there to be
    // emptied in any case, while the next step is taken only if the delegate still exists.
    std::weak_ptr<AppDelegate> weak = sharedAs<AppDelegate>();
    ui::View::animateWithDuration(
        2.0,
        [splash, tallHeight] {
            splash->setAlpha(0.01);
            splash->setFrame({-50, -70, 420, tallHeight});
        },
        [weak, splash](bool) {
            // The faded splash stays in the window, all but transparent; its pictures need not.
            if (auto image = splash->image()) image->discardPixels();
            if (auto self = weak.lock()) self->leadOrNot();
        });
}

// The setting is written when the tour appears, not when it is finished, so a tour broken off
// halfway is not shown at the next launch.
void AppDelegate::leadOrNot() {
    if (defaults().stringForKey("six_lead").value_or("") == "NO") {
        creatMain();
    } else {
        lead();
        defaults().setString("six_lead", "NO");
    }
}

void AppDelegate::lead() {
    // The cover flow gets its pages and reports its taps through weak references to this object,
    // by way of the two methods below.
    cfBanner_ = ui::make<YKCoverFlow>(gfx::Rect(0, 0, 320, screenHeight()), YKCoverFlowType::FullPages, false,
                                      weakAs<YKCoverFlowDelegate>(), weakAs<YKCoverFlowDataSource>(), 0);
    _window->addSubview(cfBanner_);
}

std::shared_ptr<ui::View> AppDelegate::coverFlowViewForItemAtIndex(YKCoverFlow&, int index) {
    auto page = ui::make<ui::View>(gfx::Rect(0, 0, 320, screenHeight()));
    page->setBackgroundColor(gfx::Color::whiteColor());
    // The pictures are 568 points high. On a 480-point screen they are 88 too tall, and moving
    // them up by 44 cuts the same amount from top and bottom.
    auto image = ui::make<ui::ImageView>(gfx::Rect(0, tallScreen() ? 0 : -44, 320, 568));
    // Pictures are numbered from 1: index 0 shows "1.jpg" and index 4, the page that ends the
    // tour, "5.jpg".
    image->setImage(gfx::Image::named(std::to_string(index + 1) + ".jpg"));
    page->addSubview(image);
    return page;
}

void AppDelegate::coverFlowDidSelectItemAtIndex(YKCoverFlow&, int index) {
    // Taps on other pages do nothing; only the one at index 4 takes the tour away and opens the
    // main screens.
    if (index != 4) return;
    if (cfBanner_) cfBanner_->removeFromSuperview();
    creatMain();
}

// Registers a builder for each request type, so that a screen can be opened through its request
// alone. Each builder makes a new screen and hands over the request's values before returning it,
// which is before the screen can be shown. A new request type needs its builder here.
void AppDelegate::installScreenHandoffs() {
    ScreenRegistry::install<screen::CoverPage>([](const screen::CoverPage& entry) {
        auto page = ui::make<DetailViewController>();
        page->setBookId(entry.bookId);
        // A local book takes its bag item, chapter and bag name and returns at once; the book
        // name, origin and read mark of the request are not passed on in this case.
        if (entry.isLocal) {
            page->setIsLocal(true);
            // The request carries the item under a more general type; the cast gives null if it is
            // not a BagItem.
            page->setBagItem(std::dynamic_pointer_cast<BagItem>(entry.bagItem));
            page->setChapter(entry.chapter);
            page->setBagname(entry.bagname);
            return page;
        }
        // Without this mark neither setter is called and the page keeps its own starting values
        // for both.
        if (entry.markUpdatesSeen) {
            page->setIsLocal(false);
            page->setCover_isRead(true);
        }
        if (entry.bookName) page->setBookName(*entry.bookName);
        page->setFromeWhere(entry.fromeWhere);
        return page;
    });
    ScreenRegistry::install<screen::AuthorWorks>([](const screen::AuthorWorks& request) {
        auto page = ui::make<OnlyTheAuthorViewController>();
        page->setTheAthorId(request.authorId);
        // A request without a title leaves the page's own title value as it is.
        if (request.title) page->setTheTitle(*request.title);
        return page;
    });
    ScreenRegistry::install<screen::BookList>([](const screen::BookList& request) {
        auto page = ui::make<DetailBookListViewController>();
        page->setListString(request.listId);
        page->setTitle(request.title);
        return page;
    });
    ScreenRegistry::install<screen::SourcePage>([](const screen::SourcePage& request) {
        auto page = ui::make<SourceViewController>();
        page->setBookId_(request.bookId);
        page->setSourceId(request.sourceId);
        page->setAuthorName(request.authorName);
        return page;
    });
    ScreenRegistry::install<screen::TagSearch>([](const screen::TagSearch& request) {
        auto page = ui::make<SearchResultViewController>();
        page->setKeyWord(request.keyWord);
        page->setTheButtonIndex(request.buttonIndex);
        return page;
    });
    ScreenRegistry::install<screen::CommentList>([](const screen::CommentList& request) {
        auto page = ui::make<MoreCommentViewController>();
        page->setBookId(request.bookId);
        return page;
    });
    ScreenRegistry::install<screen::CommentEditor>([](const screen::CommentEditor& request) {
        auto page = ui::make<WriteViewController>();
        page->setBookId(request.bookId);
        return page;
    });
    ScreenRegistry::install<screen::CommentWall>(
        [](const screen::CommentWall&) { return ui::make<HotRecommentViewController>(); });
    ScreenRegistry::install<screen::PartnerSearch>([](const screen::PartnerSearch& request) {
        auto page = ui::make<ResultSearchViewController>();
        page->setSearch_key(request.searchKey);
        return page;
    });
    ScreenRegistry::install<screen::TagEditor>([](const screen::TagEditor& request) {
        auto page = ui::make<AddTagsViewController>();
        page->setBookid(request.bookId);
        page->setTagStr(request.tags);
        return page;
    });
    ScreenRegistry::install<screen::MoreBookLists>([](const screen::MoreBookLists& request) {
        auto page = ui::make<MoreBookListViewController>();
        page->setBookId(request.bookId);
        return page;
    });
    ScreenRegistry::install<screen::AuthorSearch>([](const screen::AuthorSearch& request) {
        auto page = ui::make<ThisAuthorViewController>();
        page->setKeyWord(request.keyWord);
        // The request carries two separate segment indexes, and each has its own setter on the
        // page; they are not interchangeable.
        page->setTheSegIndex(request.theSegIndex);
        page->setSegIndex(request.segIndex);
        return page;
    });

    // The user centre and the account screens: each made plain, nothing passed.
    ScreenRegistry::install<screen::Profile>(
        [](const screen::Profile&) { return ui::make<MyZoneViewController>(); });
    ScreenRegistry::install<screen::Collections>(
        [](const screen::Collections&) { return ui::make<HistoryBooksViewController>(); });
    ScreenRegistry::install<screen::MyBookList>(
        [](const screen::MyBookList&) { return ui::make<MyBookListViewController>(); });
    ScreenRegistry::install<screen::Feedback>(
        [](const screen::Feedback&) { return ui::make<SuggestViewController>(); });
    ScreenRegistry::install<screen::About>(
        [](const screen::About&) { return ui::make<AboutViewController>(); });
    ScreenRegistry::install<screen::Login>(
        [](const screen::Login&) { return ui::make<LoginViewController>(); });
    ScreenRegistry::install<screen::PasswordRecovery>(
        [](const screen::PasswordRecovery&) { return ui::make<PwdBackViewController>(); });
    ScreenRegistry::install<screen::PhoneBinding>(
        [](const screen::PhoneBinding&) { return ui::make<BindPhoneViewController>(); });
    ScreenRegistry::install<screen::EmailBinding>(
        [](const screen::EmailBinding&) { return ui::make<BindEmailViewController>(); });
    ScreenRegistry::install<screen::PasswordChange>(
        [](const screen::PasswordChange&) { return ui::make<PwdModifyViewController>(); });
    ScreenRegistry::install<screen::WebSite>(
        [](const screen::WebSite&) { return ui::make<WebViewController>(); });
    ScreenRegistry::install<screen::FeatureTour>(
        [](const screen::FeatureTour&) { return ui::make<FunctionIntroViewController>(); });
}

void AppDelegate::creatMain() {
    // The tab bar is built once; a further tap on the tour's last page, or any other second call,
    // ends here.
    if (tabbarController_) return;
    // The builders are installed before the root screens are made, so a request from any of these
    // finds its builder.
    installScreenHandoffs();
    auto& app = ui::Application::shared();
    // Registration waits until now, so a system question about notifications does not appear over
    // the splash or the tour.
    app.registerForRemoteNotificationTypes(ui::RemoteNotificationType::Badge |
                                           ui::RemoteNotificationType::Sound |
                                           ui::RemoteNotificationType::Alert);
    // The order here is the order of the tabs. The push handler selects index 2, so moving
    // MarkViewController means changing kShelfTab too.
    std::vector<std::shared_ptr<ui::ViewController>> roots = {
        ui::make<HomeViewController>(), ui::make<SortViewController>(), ui::make<MarkViewController>(),
        ui::make<UserCenterViewController>()};
    std::vector<std::shared_ptr<ui::ViewController>> stacks;
    for (auto& root : roots) {
        // Each tab has its own navigation stack and so keeps its place while another tab is shown.
        auto nav = ui::make<ui::NavigationController>(root);
        auto bar = nav->navigationBar();
        bar->setBackgroundImageForBarMetrics(gfx::Image::named("navaHead_.png"), ui::BarMetrics::Default);
        // The bar starts at 20, below the status bar, and is 44 points high.
        bar->setFrame({0, 20, 320, 44});
        stacks.push_back(nav);
    }
    tabbarController_ = ui::make<BCTabBarController>();
    tabbarController_->setViewControllers(stacks);
    tabbarController_->view()->setBackgroundColor(gfx::Color::whiteColor());
    // Until this line the pointer is null, which the push handler takes to mean that there is no
    // tab bar yet.
    mySingle_ = &SingletonState::sharedStateInstance();
    mySingle_->setRootTabBarController(tabbarController_);
    // Added last, the tab bar's view lies above the faded splash, which is still in the window.
    _window->addSubview(tabbarController_->view());
    app.setStatusBarHidden(false);
}

void AppDelegate::confirmationWasHidden() {
    // Asks for the same three types as creatMain; a change to one list belongs in the other as
    // well.
    ui::Application::shared().registerForRemoteNotificationTypes(ui::RemoteNotificationType::Badge |
                                                                 ui::RemoteNotificationType::Sound |
                                                                 ui::RemoteNotificationType::Alert);
}
