/*
 * Lets the reader build a tag set from the tags passed in, the tapped candidate rows and typed
 * text, which all go into the chip view. The chip view reports its count back, and that report
 * works out whether the set differs from the original and fits the limit, which shows and enables
 * the save button. One service object makes both requests, so its type tells a candidate reply
 * from a save reply. The buttons and views have to be built before the first request, because the
 * service callbacks use them without a null check.
 */
#include "book/AddTagsViewController.h"

#include <set>

#include "book/CoverViews.h"
#include "book/ServiceAnswer.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/TextValue.h"
#include "gfx/Unicode.h"
#include "service/SingletonState.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/KeyboardFrame.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "util/Utils.h"

namespace {

// Held as UTF-16 so that find_first_of compares whole characters; on the UTF-8 bytes it would
// match single bytes shared with harmless characters. The space is left out because it separates
// tags.
const std::u16string& forbiddenUnits() {
    static const std::u16string units =
        gfx::unicode::utf16("~￥#&*<>《》[]{}【】^@/￡¤￥|§¨「」『』￠￢￣~@#￥&*——+|《》$_€");
    return units;
}

// Splits at each single space and keeps empty pieces: "a  b" gives "a", "" and "b", and an empty
// text gives one empty piece. Callers that compare tags have to drop the empty ones.
std::vector<std::string> pieces(const std::string& text) {
    std::vector<std::string> out;
    size_t from = 0;
    while (true) {
        const size_t space = text.find(' ', from);
        out.push_back(text.substr(from, space == std::string::npos ? std::string::npos : space - from));
        if (space == std::string::npos) break;
        from = space + 1;
    }
    return out;
}

// Without a delegate, closing the alert leaves the screen open; the alert for a successful save
// passes this controller instead, so that closing it leaves the screen.
void showAlert(const std::string& message, std::weak_ptr<ui::AlertViewDelegate> delegate = {}) {
    ui::make<ui::AlertView>("温馨提示", message, std::move(delegate), "确定")->show();
}

}  // namespace

AddTagsViewController::AddTagsViewController() = default;

AddTagsViewController::~AddTagsViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    fnd::RunLoop::main().cancelPrevious(this);
}

// Records the step under way in the shared state, for example "AddTagsViewController_checkStr";
// viewDidAppear sets it back to the bare class name.
void AddTagsViewController::mark(const std::string& operation) {
    SingletonState::sharedStateInstance().setError_class(className() + "_" + operation);
}

void AddTagsViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    mark("viewDidLoad");
    ui::Application::shared().setStatusBarHidden(false);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHiddenAnimated(false, false);
        nav->navigationBar()->setFrame({0, 20, 320, 44});
        nav->navigationBar()->setBackgroundImageForBarMetrics(cover::image("topBgAndCover.png"),
                                                              ui::BarMetrics::Default);
    }
    // The observer holds the controller weakly, so it doesn't keep the screen alive. A frame
    // string that can't be parsed leaves the input bar where it is.
    fnd::NotificationCenter::defaultCenter().addObserver(
        sharedAs<AddTagsViewController>(), "UIKeyboardWillShowNotification",
        [weak = weakAs<AddTagsViewController>()](const fnd::Notification& note) {
            auto self = weak.lock();
            if (!self) return;
            if (auto frame = ui::rectFromString(note.info("UIKeyboardFrameEndUserInfoKey")))
                self->keyboardWillShow(frame->height());
        });
    setTitle("添加标签");
    // The order matters: creatview fills the chip view, whose report uses the save button, and
    // serviceStarted disables the back button, so both buttons come first and the request last.
    creatNavItem();
    creatview();
    service_ = std::make_shared<TagService>();
    service_->setDelegate(weakAs<ServiceDelegate>());
    service_->getSelectData(bookid_);
}

void AddTagsViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    SingletonState::sharedStateInstance().setError_class(className());
}

void AddTagsViewController::creatNavItem() {
    auto holder = cover::clearView({0, 0, 33, 45});
    btnBack_ = Utils::BackBtn({0, 10, 26, 25});
    btnBack_->titleLabel()->setFont(gfx::Font::systemFont(15));
    btnBack_->setTitleColorForState(gfx::Color::grayColor(), ui::ControlState::Normal);
    cover::onTouchUp(btnBack_, weakAs<AddTagsViewController>(),
                     [](AddTagsViewController& self, ui::Control&) { self.backAction(); });
    holder->addSubview(btnBack_);
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(holder));
    btnbag_ = cover::customButton({0, 5, 55, 27});
    btnbag_->setBackgroundImageForState(cover::image("save.png"), ui::ControlState::Normal);
    btnbag_->setTitleForState("保存", ui::ControlState::Normal);
    btnbag_->setTitleColorForState(gfx::Color::whiteColor(), ui::ControlState::Normal);
    btnbag_->titleLabel()->setFont(gfx::Font::systemFont(14));
    // Stays hidden until checkMark finds a difference from the tags the screen was opened with.
    btnbag_->setHidden(true);
    cover::onTouchUp(btnbag_, weakAs<AddTagsViewController>(),
                     [](AddTagsViewController& self, ui::Control&) { self.save(); });
    navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(btnbag_));
}

void AddTagsViewController::creatview() {
    mark("creatview");
    view()->setBackgroundColor(gfx::Color::white(244 / 255.0));
    // The chips take 100 points and the info strip 50, so the list starts at 150. Its height makes
    // it end where the input bar rests: 150 + 309 = 459 on a tall screen, 150 + 221 = 371
    // otherwise.
    table_ = makePlainList({0, 150, 320, tall() ? 309.0 : 221.0});
    table_->setShowsVerticalScrollIndicator(true);
    view()->addSubview(table_);

    infoView_ = cover::clearView({0, 100, 320, 50});
    auto line = cover::clearView({0, 0, 320, 1});
    line->setBackgroundColor(gfx::Color::rgb255(212, 212, 212));
    infoView_->addSubview(line);
    number_label_ =
        cover::label({0, 3, 310, 20}, fnd::format("最多%d个标签", kMaxTags), gfx::Font::systemFont(15),
                     gfx::Color::grayColor(), gfx::TextAlignment::Right);
    infoView_->addSubview(number_label_);
    auto caption =
        cover::label({0, 25, 320, 25}, "   备选标签", gfx::Font::systemFont(15), gfx::Color::whiteColor());
    caption->setBackgroundColor(gfx::Color::rgb255(153, 153, 153));
    infoView_->addSubview(caption);
    view()->addSubview(infoView_);

    headerview_ = ui::make<AutoDelLabel>(gfx::Rect(0, 0, 320, 100));
    headerview_->setShowType(1);
    headerview_->setDelegate(weakAs<AutoDelLabelDelegate>());
    view()->addSubview(headerview_);
    // The count label already exists here, so a report made during this call can update it. The
    // text field doesn't exist yet, which is why del() tests for it.
    headerview_->setViewTextSetTitleColorWihtBackGroundImage(tagStr_, gfx::Color::blackColor(), nullptr);

    bottomView_ = ui::make<ui::View>(gfx::Rect(0, bottomY(), 320, 45));
    bottomView_->setBackgroundColor(gfx::Color::rgb255(222, 222, 222));
    // Spans x 282 to 309 and is added before the text background, which reaches 315 and so covers
    // it. It comes into view once editing narrows the background and the field.
    auto clear = cover::customButton({282, 8, 27, 28});
    clear->setBackgroundImageForState(cover::image("del_bag.png"), ui::ControlState::Normal);
    cover::onTouchUp(clear, weakAs<AddTagsViewController>(),
                     [](AddTagsViewController& self, ui::Control&) { self.del(); });
    bottomView_->addSubview(clear);
    textBgImage_ = cover::imageView({5, 5, 310, 35}, "editbg.png");
    bottomView_->addSubview(textBgImage_);
    _textField = ui::make<ui::TextField>(gfx::Rect(10, 10, 300, 35));
    _textField->setBackgroundColor(gfx::Color::clear());
    _textField->setPlaceholder("添加其它标签 空格区分");
    _textField->setFont(gfx::Font::systemFont(20));
    _textField->setDelegate(weakAs<ui::TextFieldDelegate>());
    _textField->setReturnKeyType(ui::ReturnKeyType::Done);
    bottomView_->addSubview(_textField);
    view()->addSubview(bottomView_);
}

// Builds one cell per candidate up front. A null entry still gets a cell with an empty label, so
// row numbers keep matching the indices of tagArray.
void AddTagsViewController::creatCells() {
    mark("creatCells");
    cells_.clear();
    for (const auto& item : service_->tagArray) {
        auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell1");
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
        cell->contentView()->addSubview(cover::label({12, 8, 100, 30},
                                                     item ? item->itemTitle().value_or("") : "",
                                                     gfx::Font::systemFont(16), gfx::Color::blackColor()));
        auto line = cover::clearView({0, 44, 320, 1});
        line->setBackgroundColor(gfx::Color::rgb255(212, 212, 212));
        cell->contentView()->addSubview(line);
        cells_.push_back(std::move(cell));
    }
}

int AddTagsViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(cells_.size());
}

std::shared_ptr<ui::TableViewCell> AddTagsViewController::cellForRowAtIndexPath(ui::TableView&,
                                                                                const ui::IndexPath& path) {
    if (path.row < 0 || path.row >= static_cast<int>(cells_.size()))
        return ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell1");
    return cells_[path.row];
}

// Row numbers index tagArray directly, so the range and the entry are both tested before use. The
// closing del() also discards whatever was being typed.
void AddTagsViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& path) {
    if (path.row >= 0 && path.row < static_cast<int>(service_->tagArray.size()) &&
        service_->tagArray[path.row])
        headerview_->setViewTextSetTitleColorWihtBackGroundImage(service_->tagArray[path.row]->itemTitle(),
                                                                 gfx::Color::blackColor(), nullptr);
    tableView.deselectRowAtIndexPathAnimated(path, false);
    del();
}

// Ends editing: drops the keyboard and the typed text, puts the bar back at its resting place and
// widens the field over the clear button. The chips aren't touched. Also reached from a row tap, a
// save and an exceeded limit.
void AddTagsViewController::del() {
    if (!_textField) return;
    _textField->resignFirstResponder();
    _textField->setText("");
    bottomView_->setFrame({0, bottomY(), 320, 45});
    textBgImage_->setFrame({5, 5, 310, 35});
    _textField->setFrame({10, 10, 310, 35});
}

void AddTagsViewController::keyboardWillShow(double keyboardHeight) {
    // Measured from the resting place rather than the current frame, so repeated notifications
    // don't add up: a 216-point keyboard puts the bar at 459 - 216 = 243 on a tall screen.
    bottomView_->setFrame({0, bottomY() - keyboardHeight, 320, 45});
}

void AddTagsViewController::textFieldDidBeginEditing(ui::TextField& field) {
    // The background now ends at 275 and the field at 277, which frees the clear button at 282.
    textBgImage_->setFrame({5, 5, 270, 35});
    field.setFrame({10, 10, 267, 35});
    field.setPlaceholder("单个标签不超过10个字");
}

void AddTagsViewController::textFieldDidEndEditing(ui::TextField& field) {
    field.setPlaceholder("添加其它标签 空格区分");
}

bool AddTagsViewController::textFieldShouldChangeCharactersInRange(ui::TextField&, ui::Range,
                                                                   const std::string& text) {
    // This callback runs before the field takes the new text, so the check waits half a second to
    // see the space and the word before it. It only warns, as the change is accepted either way.
    // Pasted text that is more than a lone space doesn't start it.
    if (text == " ")
        fnd::RunLoop::main().after(0.5, sharedAs<AddTagsViewController>(),
                                   [weak = weakAs<AddTagsViewController>()] {
                                       if (auto self = weak.lock()) self->check();
                                   });
    return true;
}

void AddTagsViewController::check() {
    checkStr(_textField->text());
}

bool AddTagsViewController::textFieldShouldReturn(ui::TextField& field) {
    const std::string text = Utils::trimmed(field.text());
    // Text that fails the check stays in the field for the reader to correct; accepted text goes
    // to the chip view in one piece, spaces included.
    if (checkStr(text)) {
        headerview_->setViewTextSetTitleColorWihtBackGroundImage(text, gfx::Color::blackColor(), nullptr);
        field.setText("");
    }
    return true;
}

bool AddTagsViewController::checkStr(const std::optional<std::string>& text) {
    mark("checkStr");
    // A missing text is refused with the same alert as a forbidden character, and testing it first
    // keeps the dereference valid.
    if (!text || gfx::unicode::utf16(*text).find_first_of(forbiddenUnits()) != std::u16string::npos) {
        showAlert("含有非法字符..");
        return false;
    }
    for (const auto& piece : pieces(*text))
        if (gfx::unicode::utf16(piece).size() > kMaxTagLength) {
            showAlert("单个标签不能超过10个字");
            return false;
        }
    return true;
}

// The chip view calls this with its chip count. Visibility of the save button comes from checkMark
// and enabling from the limit, so an oversized set can show a save button that doesn't respond.
// With a limit of 20, 23 chips read as 3 over, 17 as 3 left and 20 as 0 left.
void AddTagsViewController::overOfFrameChangeTextNumber(const gfx::Rect&, int count) {
    mark("overOfFrame");
    checkMark();
    if (count == 0) {
        number_label_->setTextColor(gfx::Color::grayColor());
        number_label_->setText(fnd::format("最多%d个标签", kMaxTags));
    } else if (count > kMaxTags) {
        number_label_->setTextColor(gfx::Color::redColor());
        number_label_->setText(fnd::format("您已经超出%d个标签", count - kMaxTags));
        btnbag_->setEnabled(false);
        // Closes the input as well, so typing stops once the limit is passed.
        del();
    } else {
        number_label_->setTextColor(gfx::Color::blackColor());
        number_label_->setText(fnd::format("还剩%d个标签", kMaxTags - count));
        btnbag_->setEnabled(true);
    }
}

void AddTagsViewController::checkMark() {
    mark("checkMark");
    if (!headerview_ || !btnbag_) return;
    std::vector<std::string> had;
    // Doubled or trailing spaces in the original string would otherwise count as tags and make an
    // untouched set look changed.
    for (auto& piece : pieces(tagStr_))
        if (!piece.empty()) had.push_back(piece);
    const std::vector<std::string>& chips = headerview_->labelArray();
    // Order doesn't count: from "a b", the chips b, a are no change, a, c are one because c is
    // new, and a alone is one because the sizes differ.
    update_ = had.size() != chips.size();
    for (const auto& chip : chips)
        if (std::find(had.begin(), had.end(), chip) == had.end()) update_ = true;
    btnbag_->setHidden(!update_);
}

void AddTagsViewController::save() {
    // What is sent is the chip view's text, so words still in the field aren't part of it; del()
    // then clears them.
    service_->saveTagsTags(bookid_, headerview_->getText());
    del();
}

void AddTagsViewController::backAction() {
    mark("backAction");
    // Unsaved changes need a confirmation first; the sheet's destructive button does the leaving.
    if (update_) {
        auto sheet =
            ui::make<ui::ActionSheet>("温馨提示", weakAs<ui::ActionSheetDelegate>(), "取消", "确定放弃");
        sheet->showInView(view());
        return;
    }
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void AddTagsViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
    if (buttonIndex == sheet.destructiveButtonIndex())
        if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void AddTagsViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int) {
    auto nav = navigationController();
    // Pops only while this screen is on top, so closing the alert late can't remove another
    // screen.
    if (nav && nav->topViewController().get() == this) nav->popViewControllerAnimated(true);
}

void AddTagsViewController::serviceStarted(int) {
    showFireWheel();
    // Going back is blocked while a request runs; both the finished and the failed callback have
    // to lift this again.
    btnBack_->setEnabled(false);
}

void AddTagsViewController::serviceFinished(int) {
    mark("serviceFinished");
    hideFireWheel();
    btnBack_->setEnabled(true);
    if (service_->type() == 1) {
        // A reply that arrived but couldn't be parsed is reported as network trouble, and the list
        // keeps its earlier cells.
        if (!service_->replyParsed) {
            alert("哎呀，网络好像有问题");
            return;
        }
        creatCells();
        table_->reloadData();
        return;
    }
    if (service_->sucess) {
        // The delegate gets the saved tags before the alert appears; closing that alert is what
        // leaves the screen.
        if (auto d = delegate_.lock()) d->getAllTags(headerview_->getText());
        ui::make<ui::AlertView>("温馨提示", "添加成功", weakAs<ui::AlertViewDelegate>(), "确定")->show();
    } else {
        showAlert("添加失败");
    }
}

void AddTagsViewController::serviceFailed(int) {
    hideFireWheel();
    btnBack_->setEnabled(true);
    // A save answered by an error page or an empty body failed on the server, as one it refuses.
    if (service_->type() == 2 && serviceGotAnswer(*service_)) {
        showAlert("添加失败");
        return;
    }
    // Reached when the candidate request fails, whatever the reason, and when a save got no answer
    // at all.
    alert("哎呀，网络好像有问题");
}
