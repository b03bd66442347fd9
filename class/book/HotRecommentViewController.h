#pragma once
// The comment wall ("大家都在说..."): recent comments of all readers on all books. It fetches 100 at a
// time, shows the first 20 at once and slides one more in at the top every two seconds while the
// reader stays near the top, fetching the next batch (from the last fetched comment's time) when five
// or fewer are left unshown. A tapped book opens its cover page; a tapped "《title》" or address opens
// the partner site's search for it. Nothing runs while the wall is off screen.
#include <memory>
#include <string>
#include <vector>

#include "book/DAAutoTableView.h"
#include "book/HotRecommentService.h"
#include "frame/BaseViewControllerViewController.h"
#include "service/ServiceDelegate.h"
#include "ui/Button.h"
#include "ui/RichTextView.h"

class HotRecommentViewController : public BaseViewControllerViewController,
                                   public ServiceDelegate,
                                   public tabViewAddDataDelegate,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public ui::RichTextViewDelegate {
public:
    static constexpr double kRetryDelay = 60.0;
    static constexpr size_t kFirstFill = 20;
    static constexpr size_t kLowWater = 5;
    // A pull of the empty wall past this many points asks again, as on the comment list.
    static constexpr double kPullToAskAgain = 65;
    // Shown on the wall that a failed fetch left empty: how to ask again.
    static constexpr const char* kRetryHint = "加载失败，轻点或下拉即可重试";

    HotRecommentViewController();
    ~HotRecommentViewController() override;

    const std::shared_ptr<DAAutoTableView>& myTabView() const { return myTabView_; }
    const std::vector<std::shared_ptr<HotRecommentItem>>& dataArray() const { return dataArray_; }
    const std::vector<std::shared_ptr<HotRecommentItem>>& cellDataArr() const { return cellDataArr_; }
    const std::shared_ptr<HotRecommentService>& service() const { return service_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void back();
    void addData() override;
    void requestDataAgain();
    // The reader's own retry (a tap on the empty wall or a pull): at once, with the loading wheel and
    // the error panel, in place of the retry that was waiting.
    void askAgain();

    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    void textViewLinkTapped(ui::RichTextView& textView, const ui::TextLink& link) override;

    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) const override { return true; }
    std::string className() const override { return "HotRecommentViewController"; }

private:
    void revealOne();
    void fetchFromLast();
    void gotoDetail(const std::string& bookId);
    void startScrollingIfShown();
    bool onScreen() const;
    void showRetryHint(bool shown);

    std::shared_ptr<DAAutoTableView> myTabView_;
    std::shared_ptr<HotRecommentService> service_;
    std::vector<std::shared_ptr<HotRecommentItem>> dataArray_;
    std::vector<std::shared_ptr<HotRecommentItem>> cellDataArr_;
    std::vector<std::string> rowHeightArr_;
    bool isFirst_ = true;
    bool shown_ = false;
    // A failed fetch waits for its retry; the wait restarts when the wall is shown again.
    bool retryPending_ = false;
    // The fetch in flight was asked for by the reader.
    bool askedByReader_ = false;
    // Covers the empty wall after a failure: tapped, it asks again.
    std::shared_ptr<ui::Button> retryHint_;
};
