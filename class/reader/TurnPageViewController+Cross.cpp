#include "reader/ReadLocalService.h"
#include "reader/TurnPageViewController.h"
#include "service/BreadcrumbScope.h"
#include "service/PVService.h"
#include "ui/AlertView.h"

void TurnPageViewController::showTip(const std::string& title, const std::string& message) {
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
    if (index < 0)
        isLocal_ ? crossLocal(false, false) : crossOnline(false, false);
    else if (index >= getPageCount())
        isLocal_ ? crossLocal(true, false) : crossOnline(true, false);
}

void TurnPageViewController::jumpToPre() {
    BreadcrumbScope crumb("TurnPageVC_jumpToPre");
    PVService::sharedPVService()->setPV("param_tch_ios1_18");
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
        if (!byButton) refreshPageAtIndex(next ? _currentIndex : 0);
        next ? alertNoNext() : alertNoPre();
        return;
    }
    if (auto cached = cachedChapter(wanted)) {
        showOnline(cached, next || byButton ? 0 : -1);
        if (byButton) alertChapName(cached->ChapterName());
        if (next) prefetchAfter(*cached, fromFunc);
        return;
    }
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

void TurnPageViewController::offerRedownloadOfBagid(const std::string&, bool) {}

void TurnPageViewController::offerMissingBagid(const std::string&, bool) {}
