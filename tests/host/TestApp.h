#pragma once
// A small app for driving the platform as a user would: a navigation stack over a 100-row table; a
// row opens a screen titled after it with a text field and a button that raises an alert.
#include <memory>
#include <string>
#include <vector>

#include "ui/NavigationController.h"
#include "ui/TableViewProtocols.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace ui {
class TableView;
class TableViewCell;
}  // namespace ui

namespace testapp {

struct Record {
    std::vector<std::string> returned;  // texts of the field when return was pressed
    std::vector<int> alertButtons;      // indices the alert delegate heard
};

class DetailScreen : public ui::ViewController, public ui::TextFieldDelegate {
public:
    DetailScreen(int row, Record& record) : row_(row), record_(record) {}
    void loadView() override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    std::shared_ptr<ui::TextField> field() const { return field_; }
    void showAlert();

private:
    int row_;
    Record& record_;
    std::shared_ptr<ui::TextField> field_;
    std::shared_ptr<void> alertDelegate_;
};

class ListScreen : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit ListScreen(Record& record) : record_(record) {}
    void loadView() override;
    int numberOfRowsInSection(ui::TableView&, int) override { return 100; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& ip) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
    std::shared_ptr<ui::TableView> table() const { return table_; }

private:
    Record& record_;
    std::shared_ptr<ui::TableView> table_;
};

struct TestApp {
    Record record;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ListScreen> list;

    TestApp();
    ~TestApp();
};

}  // namespace testapp
