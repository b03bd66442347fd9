/*
 * Takes the reader across a chapter's edge, whether by turning a page or by a chapter button, in
 * online and local books. Online, the neighbour comes from the cache or is requested; locally, the
 * state of the looked-up item leads to showing it, to an offer or to a notice. Offers are alerts
 * whose tag records the question, and answerOffer later works out the action from tag and button.
 * willBagId_ and willBagName_ carry the chosen package from the missing-package offer over to the
 * quota offer.
 */
#include "foundation/TextValue.h"
#include "frame/AppServices.h"
#include "frame/BCTabBarController.h"
#include "reader/ReadLocalService.h"
#include "reader/TurnPageViewController.h"
#include "service/BreadcrumbScope.h"
#include "service/PVService.h"
#include "service/SingletonState.h"
#include "store/data.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"

namespace {
constexpr const char* kSelfName = "TurnPageViewController";
}  // namespace

void TurnPageViewController::showTip(const std::string& title, const std::string& message) {
    // The empty delegate makes this a plain notice: no answer comes back to answerOffer.
    auto alert = ui::make<ui::AlertView>(title, message, std::weak_ptr<ui::AlertViewDelegate>(), "知道了",
                                         std::vector<std::string>{});
    alert->show();
}

void TurnPageViewController::alertNoPre() {
    showTip("提示", "当前为第一章");
}

void TurnPageViewController::alertNoNext() {
    showTip("提示", "当前为最后一章");
}

void TurnPageViewController::viewWillScrollPage(int index) {
    BreadcrumbScope crumb("TurnPageVC_viewWillScrollPage");
    // Indices within the chapter do nothing here. With 12 pages, -1 crosses backwards, 12 crosses
    // forwards and 11 is ignored.
    if (index < 0)
        isLocal_ ? crossLocal(false, false) : crossOnline(false, false);
    else if (index >= getPageCount())
        isLocal_ ? crossLocal(true, false) : crossOnline(true, false);
}

void TurnPageViewController::jumpToPre() {
    BreadcrumbScope crumb("TurnPageVC_jumpToPre");
    PVService::sharedPVService()->setPV("param_tch_ios1_18");
    // Without chapter text on show, the press is still counted above but goes no further.
    if (!chapterTextShown()) return;
    hideSettingsPopup();
    isLocal_ ? crossLocal(false, true) : crossOnline(false, true);
}

void TurnPageViewController::jumpToNext() {
    BreadcrumbScope crumb("TurnPageVC_jumpToNext");
    PVService::sharedPVService()->setPV("param_tch_ios1_19");
    if (!chapterTextShown()) return;
    hideSettingsPopup();
    isLocal_ ? crossLocal(true, true) : crossOnline(true, true);
}

void TurnPageViewController::crossOnline(bool next, bool byButton) {
    if (!currentService_) return;
    const char* fromFunc = byButton ? (next ? "TurnPageVC_jumpToNext" : "TurnPageVC_jumpToPre")
                                    : "TurnPageVC_viewWillScrollPage";
    const std::string wanted = next ? currentService_->NextChapterId() : currentService_->PreChapterId();
    if (wanted.empty()) {
        // Page turns need the page set up again at the edge they ran past; a button press has
        // turned no page, so it gets just the notice.
        if (!byButton) refreshPageAtIndex(next ? _currentIndex : 0);
        next ? alertNoNext() : alertNoPre();
        return;
    }
    if (auto cached = cachedChapter(wanted)) {
        // The condition groups as (next || byButton) ? 0 : -1, so -1 is passed only when a page
        // turn goes back into the preceding chapter.
        showOnline(cached, next || byButton ? 0 : -1);
        if (byButton) alertChapName(cached->ChapterName());
        if (next) prefetchAfter(*cached, fromFunc);
        return;
    }
    // Set in the same case that passes -1 for a cached chapter, since a requested one is not at
    // hand yet.
    if (!next && !byButton) _isPreTurnPage = true;
    param1_ = 0;
    param2_ = 0;
    requestOnline(currentService_->BookId(), wanted, true, !next, fromFunc);
}

void TurnPageViewController::crossLocal(bool next, bool byButton) {
    if (!_chapterItemLocal) return;
    const auto& shown = *_chapterItemLocal;
    auto item = next ? ReadLocalService::getNextChapterOfBookidAndBagidAndChapterfile(
                           bookIdLocal_, shown.bagid(), shown.chapterfile())
                     : ReadLocalService::getPreChapterOfBookidAndBagidAndChapterfile(
                           bookIdLocal_, shown.bagid(), shown.chapterfile());
    // A null item becomes -1 and is meant to reach the final alert; this relies on none of the
    // three states being -1, as their branches use item.
    const int state = item ? item->state() : -1;
    if (state == ChapterItem::kFound) {
        showLocal(item, next || byButton ? 0 : -1);
        if (byButton) alertChapName(item->chapterName());
        return;
    }
    if (state == ChapterItem::kNeighbourNotUsable) {
        offerRedownloadOfBagid(item->bagid(), next);
        return;
    }
    if (state == ChapterItem::kNoNeighbour) {
        // The shown chapter's own neighbour id separates two cases: if it is set, the chapter
        // exists but was not found locally and a download is offered; if it is empty, the book
        // ends here.
        const std::string& neighbour = next ? shown.nextChpaterid() : shown.preChapterid();
        if (!neighbour.empty()) {
            saveBookMark();
            offerMissingBagid(item->bagid(), next);
            return;
        }
        if (!byButton) refreshPageAtIndex(next ? _currentIndex : 0);
        next ? alertNoNext() : alertNoPre();
        return;
    }
    alert("书包解析错误");
}

int TurnPageViewController::shownBagNumber() const {
    return _chapterItemLocal ? fnd::intValue32(_chapterItemLocal->bagid()) : 0;
}

void TurnPageViewController::showOffer(int tag, const std::string& message, const std::string& cancel,
                                       const std::vector<std::string>& others) {
    // The member keeps the alert referenced, while the alert gets just a weak reference back to
    // this controller.
    alertShown_ = ui::make<ui::AlertView>("提示", message, weakAs<ui::AlertViewDelegate>(), cancel, others);
    alertShown_->setTag(tag);
    alertShown_->show();
}

void TurnPageViewController::offerRedownloadOfBagid(const std::string&, bool next) {
    // The tag is what carries the package number to answerOffer, which subtracts 20000 from it.
    // The bases have to fit that subtraction and keep the sum at or above kRedownloadFloor. The
    // bagid argument is not used.
    const int shown = shownBagNumber();
    if (next)
        showOffer(shown + kNextRedownloadBase, "下一包下载失败，要重新下载吗？", "确定", {"取消"});
    else
        showOffer(shown + kPreviousRedownloadBase, "上一包下载失败，要重新下载吗？", "确定", {"取消"});
}

void TurnPageViewController::offerMissingBagid(const std::string&, bool next) {
    if (next)
        showOffer(kNextMissingTag, "没有找到新书包，您想？", "取消", {"在线阅读", "下载该包"});
    else
        showOffer(kPreviousMissingTag, "未下载该包", "取消", {"在线阅读", "下载该包"});
}

void TurnPageViewController::queueBagDownload(const std::string& bagid) {
    if (auto app = AppServices::current()) app->queuePackageDownload(bookIdLocal_, bagid);
}

void TurnPageViewController::recordOfferedBag() {
    data().insertIntoBookBagBookidBagidBagnameAuthornameUrlState(
        _chapterItemLocal ? _chapterItemLocal->bookName() : std::string(), bookIdLocal_, willBagId_,
        willBagName_, std::string(), std::string(), std::string("0"));
}

void TurnPageViewController::openShelfDownloads() {
    if (auto app = AppServices::current()) app->setChose(1);
    auto tabs = SingletonState::sharedStateInstance().rootTabBarController();
    if (!tabs) return;
    // The tab has to be selected before selectedViewController is read, so that the shelf's own
    // navigation stack is the one popped.
    tabs->setSelectedIndex(2);
    if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController()))
        nav->popToRootViewControllerAnimated(false);
}

void TurnPageViewController::answerOffer(int tag, int buttonIndex) {
    // Tested before the range check below, so the quota answer is recognised wherever its tag lies
    // relative to kRedownloadFloor.
    if (tag == kQuotaTag) {
        if (buttonIndex == 0) {
            // The oldest package is removed before the new one is recorded and queued. willBagId_
            // still holds the choice made in the earlier missing-package offer.
            data().deleteOldBag();
            recordOfferedBag();
            queueBagDownload(willBagId_);
            openShelfDownloads();
        } else if (buttonIndex == 1) {
            refreshPageAtIndex(_currentIndex);
        }
        return;
    }
    if (tag < kRedownloadFloor) {
        if (tag != kNextMissingTag && tag != kPreviousMissingTag) return;
        const bool previous = tag == kPreviousMissingTag;
        if (buttonIndex == 2) {
            // Packages hold 30 chapters. From package 3, going forward gives w = 4 and the range
            // 30 * 4 - 29 = 91 to 120; going back gives w = 2 and 31 to 60.
            const int w = shownBagNumber() + (previous ? -1 : 1);
            willBagId_ = std::to_string(w);
            willBagName_ = fnd::format("第%d-%d章", 30 * w - 29, 30 * w);
            // On 2 nothing has been recorded or queued yet; both wait for the answer to the quota
            // offer.
            if (data().isLoadOfBookidBagid(bookIdLocal_, willBagId_) == 2) {
                showOffer(kQuotaTag, "空间不足！下载将替换最旧书包，是否继续？", "继续", {"返回"});
                return;
            }
            ui::Application::shared().setStatusBarHidden(false);
            recordOfferedBag();
            queueBagDownload(willBagId_);
            openShelfDownloads();
        } else if (buttonIndex == 1) {
            // Created on first use and kept, so later online answers reuse the same service and
            // delegate.
            if (!_serviceOnline) {
                _serviceOnline = ReadOnLineService::initWithFrom(kFromNeighbourOnline);
                _serviceOnline->setDelegate(weakAs<ServiceDelegate>());
            }
            param1_ = 0;
            param2_ = 0;
            const std::string id = !_chapterItemLocal ? std::string()
                                   : previous         ? _chapterItemLocal->preChapterid()
                                                      : _chapterItemLocal->nextChpaterid();
            // previous plays the part that !next has in crossOnline's request.
            requestOnline(bookIdLocal_, id, true, previous, kSelfName);
        } else if (buttonIndex == 0) {
            refreshPageAtIndex(_currentIndex);
        }
        return;
    }
    if (buttonIndex == 0) {
        ui::Application::shared().setStatusBarHidden(false);
        // Reverses the tag arithmetic of offerRedownloadOfBagid: tag 20007 gives package "7".
        const std::string bagid = std::to_string(tag - 20000);
        data().changeBagStateBagidState(bookIdLocal_, bagid, std::string("0"));
        queueBagDownload(bagid);
        openShelfDownloads();
    } else if (buttonIndex == 1) {
        refreshPageAtIndex(_currentIndex);
    }
}
