#include "reader/TurnPageViewController.h"

TurnPageViewController::TurnPageViewController() = default;
TurnPageViewController::~TurnPageViewController() = default;

void TurnPageViewController::reLoadOnlineOfBookidAndChapteridAndWordindex(const std::string&, const std::string&,
                                                                          int) {}
void TurnPageViewController::reLoadLocalOfBookidAndBagidAndChapterfileAndWordindex(const std::string&,
                                                                                   const std::string&,
                                                                                   const std::string&, int) {}
void TurnPageViewController::reLoadByIdOrName(const std::string&) {}
void TurnPageViewController::refresh() {}
void TurnPageViewController::saveBookMark() {}
void TurnPageViewController::appDidEnterBackground() {}
void TurnPageViewController::alertBagErrorBerforeExit() {}
int TurnPageViewController::getPageLineCount() const { return 0; }
int TurnPageViewController::getPageCount() const { return 0; }
int TurnPageViewController::getPageindexFromStartindex(int) const { return 0; }
const TurnLabelLineInfo* TurnPageViewController::getFirstLineInScreen() const { return nullptr; }
std::shared_ptr<ui::View> TurnPageViewController::getViewByIndex(int) { return nullptr; }
void TurnPageViewController::refreshPageAtIndex(int) {}
void TurnPageViewController::refreshMenu() {}
void TurnPageViewController::jumpBegin() {}
void TurnPageViewController::jumpMoving(double) {}
void TurnPageViewController::jumpEnd(double) {}
void TurnPageViewController::alertChapName(const std::string&) {}
void TurnPageViewController::hiddenChapName() {}
void TurnPageViewController::viewWillScrollPage(int) {}
void TurnPageViewController::jumpToPre() {}
void TurnPageViewController::jumpToNext() {}
void TurnPageViewController::alertNoPre() {}
void TurnPageViewController::alertNoNext() {}
void TurnPageViewController::buildMenus() {}
void TurnPageViewController::hideSettingsPopup() {}
void TurnPageViewController::refreshTagButton() {}
void TurnPageViewController::offerRedownloadOfBagid(const std::string&, bool) {}
void TurnPageViewController::offerMissingBagid(const std::string&, bool) {}
std::shared_ptr<ui::View> TurnPageViewController::nextView() { return nullptr; }
std::shared_ptr<ui::View> TurnPageViewController::preView() { return nullptr; }
bool TurnPageViewController::pageMoveFinish(bool) { return false; }
void TurnPageViewController::hiddenControView() {}
void TurnPageViewController::showControView() {}
void TurnPageViewController::serviceStarted(int) {}
void TurnPageViewController::serviceFinished(int) {}
void TurnPageViewController::serviceFailed(int) {}
void TurnPageViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int) {}
void TurnPageViewController::viewDidLoad() { BaseViewControllerViewController::viewDidLoad(); }
void TurnPageViewController::viewWillAppear(bool) {}
void TurnPageViewController::viewDidAppear(bool) {}
void TurnPageViewController::viewWillDisappear(bool) {}
