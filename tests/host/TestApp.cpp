/*
 * Builds a small app whose screens write what the user did into one shared Record. TestApp puts a
 * list in a navigation controller and shows the window; selecting a row pushes a detail screen,
 * which notes returned texts and raises an alert whose button index is noted too. The screens hold
 * the Record by reference, so it must outlive them.
 */
#include "tests/host/TestApp.h"

#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

namespace testapp {

void DetailScreen::loadView() {
    auto v = ui::make<ui::View>(ui::Screen::main().bounds());
    v->setBackgroundColor(gfx::Color::whiteColor());
    field_ = ui::make<ui::TextField>(gfx::Rect(20, 80, 280, 31));
    field_->setPlaceholder("输入书名");
    field_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    field_->setDelegate(weakAs<ui::TextFieldDelegate>());
    v->addSubview(field_);
    auto button = ui::Button::buttonWithType(ui::ButtonType::RoundedRect);
    button->setFrame(gfx::Rect(20, 130, 280, 40));
    button->setTitleForState("提示", ui::ControlState::Normal);
    // The screen owns the view and so the button. A strong pointer in the button's action would
    // close a cycle and keep the screen alive after it is popped.
    std::weak_ptr<DetailScreen> self = std::static_pointer_cast<DetailScreen>(shared_from_this());
    button->addTarget(
        [self](ui::Control&) {
            if (auto s = self.lock()) s->showAlert();
        },
        ui::ControlEvents::TouchUpInside);
    v->addSubview(button);
    setView(v);
    // Rows count from zero, so row 0 is titled 第1行, the same text as its cell in the list.
    setTitle("第" + std::to_string(row_ + 1) + "行");
}

bool DetailScreen::textFieldShouldReturn(ui::TextField& field) {
    record_.returned.push_back(field.text());
    field.resignFirstResponder();
    return true;
}

namespace {
struct AlertRecorder : ui::AlertViewDelegate {
    explicit AlertRecorder(Record& r) : record(r) {}
    void alertViewClickedButtonAtIndex(ui::AlertView&, int index) override {
        record.alertButtons.push_back(index);
    }
    Record& record;
};
}  // namespace

void DetailScreen::showAlert() {
    auto delegate = std::make_shared<AlertRecorder>(record_);
    // The screen holds the recorder for as long as it lives or until the next alert replaces it.
    alertDelegate_ = delegate;
    auto alert =
        ui::make<ui::AlertView>("温馨提示", "加入书架？", delegate, "取消", std::vector<std::string>{"确定"});
    alert->show();
}

void ListScreen::loadView() {
    table_ = ui::make<ui::TableView>(gfx::Rect(0, 0, 320, 416));
    table_->setDataSource(weakAs<ui::TableViewDataSource>());
    table_->setDelegate(weakAs<ui::TableViewDelegate>());
    setView(table_);
    setTitle("书目");
}

std::shared_ptr<ui::TableViewCell> ListScreen::cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& ip) {
    auto cell = table.dequeueReusableCellWithIdentifier("row");
    if (!cell) cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "row");
    // The text is set on reused cells as well, since a dequeued one still shows the row it served
    // before.
    cell->textLabel()->setText("第" + std::to_string(ip.row + 1) + "行");
    return cell;
}

void ListScreen::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
    table.deselectRowAtIndexPathAnimated(ip, true);
    navigationController()->pushViewControllerAnimated(ui::make<DetailScreen>(ip.row, record_), true);
}

TestApp::TestApp() {
    window = ui::make<ui::Window>(ui::Screen::main().bounds());
    window->setBackgroundColor(gfx::Color::whiteColor());
    list = ui::make<ListScreen>(record);
    nav = ui::make<ui::NavigationController>(list);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
}

// The first responder is shared by the whole process, so a field left typing would carry over into
// the next test. It resigns while its window and screens still stand, and only then is the root
// controller taken out.
TestApp::~TestApp() {
    if (auto r = ui::Responder::currentFirstResponder()) r->resignFirstResponder();
    window->setRootViewController(nullptr);
}

}  // namespace testapp
