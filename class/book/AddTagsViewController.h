/*
 * Declares the tag-editing screen and the interface through which it hands back the saved set. The
 * screen is delegate or data source of its own views and of its service, so user input and replies
 * all arrive as callbacks on this one object. The owner sets the book id and the current tags
 * before the view loads, since loading reads both. From then on the chip view holds the edited
 * set, and the original string stays as the basis for comparison.
 */
#pragma once
// "添加标签": the reader edits the keyword tags they give a book. The current tags are chips with delete
// buttons, the server's candidate tags can be tapped, new tags are typed space-separated (at most 20,
// each at most 10 characters, no symbol characters) and the set is saved to the server.
#include <memory>
#include <string>
#include <vector>

#include "book/AutoDelLabel.h"
#include "book/TagService.h"
#include "frame/BaseViewControllerViewController.h"
#include "service/ServiceDelegate.h"
#include "ui/ActionSheet.h"
#include "ui/AlertViewDelegate.h"
#include "ui/Button.h"
#include "ui/TableViewProtocols.h"
#include "ui/TextField.h"

namespace ui {
class TableView;
class TableViewCell;
}  // namespace ui

// Implemented by whoever needs the new tags; called after the server has accepted a save, not when
// the reader abandons the edit.
class AddTagsViewControllerDelegate {
public:
    virtual ~AddTagsViewControllerDelegate() = default;
    virtual void getAllTags(const std::string& tags) = 0;
};

// Has to be owned by a shared_ptr, because it registers itself with its views, service and
// observers through shared and weak references to itself.
class AddTagsViewController : public BaseViewControllerViewController,
                              public ServiceDelegate,
                              public AutoDelLabelDelegate,
                              public ui::TextFieldDelegate,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public ui::AlertViewDelegate,
                              public ui::ActionSheetDelegate {
public:
    // Not tested by checkStr: the chip view may go over it, and the save button is then disabled
    // until the count is back within range.
    static constexpr int kMaxTags = 20;
    // Counted in UTF-16 units for each space-separated piece, not in bytes.
    static constexpr size_t kMaxTagLength = 10;

    AddTagsViewController();
    ~AddTagsViewController() override;

    const std::string& bookid() const { return bookid_; }
    void setBookid(std::string id) { bookid_ = std::move(id); }
    const std::string& tagStr() const { return tagStr_; }
    // Space-separated; fills the chips at load and is what checkMark compares them with
    // afterwards.
    void setTagStr(std::string tags) { tagStr_ = std::move(tags); }
    void setDelegate(const std::weak_ptr<AddTagsViewControllerDelegate>& d) { delegate_ = d; }

    const std::shared_ptr<AutoDelLabel>& headerview() const { return headerview_; }
    const std::shared_ptr<ui::TableView>& table() const { return table_; }
    const std::shared_ptr<ui::Label>& number_label() const { return number_label_; }
    const std::shared_ptr<ui::View>& bottomView() const { return bottomView_; }
    const std::shared_ptr<ui::TextField>& textField() const { return _textField; }
    const std::shared_ptr<ui::Button>& btnbag() const { return btnbag_; }
    const std::shared_ptr<ui::Button>& btnBack() const { return btnBack_; }
    const std::shared_ptr<TagService>& service() const { return service_; }
    // True while the chips differ from the tags passed in; it decides whether going back asks
    // first.
    bool update() const { return update_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void backAction() override;

    // Clears the typed text and closes the input; it removes no tag.
    void del();
    void save();
    // Alerts and answers false for text holding a forbidden character or a piece over 10 characters.
    bool checkStr(const std::optional<std::string>& text);

    void overOfFrameChangeTextNumber(const gfx::Rect& frame, int count) override;

    void textFieldDidBeginEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    // Accepts each change; a typed space also schedules a delayed check.
    bool textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                const std::string& text) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

    int numberOfRowsInSection(ui::TableView&, int) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    // Matches the cells, whose separator is drawn at y 44 with a height of 1.
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return 45;
    }
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

    // Leaves the screen whichever button was pressed, provided this screen is still on top.
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;

    void serviceStarted(int handle) override;
    // Ignores the handle, since the single service is told apart by its request type.
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;

    std::string className() const override { return "AddTagsViewController"; }

private:
    void creatNavItem();
    void creatview();
    void creatCells();
    void checkMark();
    void check();
    void keyboardWillShow(double keyboardHeight);
    void mark(const std::string& operation);
    // Top edge of the input bar at rest, which is also where the candidate list ends.
    double bottomY() const { return tall() ? 459 : 371; }

    std::string bookid_;
    std::string tagStr_;
    // Weak, so the screen doesn't keep its listener alive; if that is gone, a save still completes
    // without the call.
    std::weak_ptr<AddTagsViewControllerDelegate> delegate_;
    std::shared_ptr<AutoDelLabel> headerview_;
    std::shared_ptr<TagService> service_;
    std::shared_ptr<ui::TableView> table_;
    // One cell per candidate in tagArray order, rebuilt after a parsed candidate reply; the row
    // count comes from here.
    std::vector<std::shared_ptr<ui::TableViewCell>> cells_;
    std::shared_ptr<ui::View> infoView_;
    std::shared_ptr<ui::Label> number_label_;
    std::shared_ptr<ui::View> bottomView_;
    std::shared_ptr<ui::TextField> _textField;
    std::shared_ptr<ui::ImageView> textBgImage_;
    std::shared_ptr<ui::Button> btnBack_, btnbag_;
    // Written by checkMark alone, each time the chip view reports its count.
    bool update_ = false;
};
