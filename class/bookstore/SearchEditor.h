#pragma once
// The search field of the search page and of the results page, with what editing it brings up: the
// reader's history when the field is touched, suggestions asked 0.5 s after the last keystroke, and the
// one list that shows either of them in place of the screen's own list. A history row, a suggestion or
// the return key hands its term to the screen; the history's last row ("清空搜索历史") clears it.
//
// The history is read from the store a page at a time, as far as the list shows it: touching the field
// reads only the count, and the list reads the rows it is asked for. Every write to the history makes
// what was read stale; an open history list is then read and shown again.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bookstore/SearchBox.h"
#include "bookstore/SearchService.h"
#include "foundation/Object.h"
#include "service/ServiceDelegate.h"
#include "ui/TableViewProtocols.h"
#include "ui/TextField.h"
#include "util/Item.h"

namespace ui {
class TableView;
class TableViewCell;
}  // namespace ui

class BaseViewControllerViewController;

namespace bookstore {

// The system alert of a search without a term: "请输入书名或作者".
void alertEmptyTerm();

// The stored search history as a list reads it: the count once, the terms a page at a time, each page
// when a row of it is first asked for, until invalidate() drops them all.
class SearchHistoryPages {
public:
    static constexpr int kPageSize = 30;

    int count();
    // The term at `row` (0 is the newest); empty past the end.
    std::string term(int row);
    // The next count or term reads the store again.
    void invalidate();
    // How many pages are held now.
    size_t pagesRead() const { return pages_.size(); }

private:
    std::optional<int> count_;
    std::map<int, std::vector<std::string>> pages_;
};

class SearchEditor : public fnd::Object,
                     public ServiceDelegate,
                     public ui::TableViewDataSource,
                     public ui::TableViewDelegate,
                     public ui::TextFieldDelegate {
public:
    static constexpr int kListTag = 22;
    // What the list shows: the history (with its clearing row) or the suggestions.
    static constexpr int kShowsHistory = 1;
    static constexpr int kShowsSuggestions = 2;

    struct Layout {
        // The field's frames with the cancel button hidden and shown, and the list's frame.
        gfx::Rect fieldHidden;
        gfx::Rect fieldShown;
        gfx::Rect list;
        // The results page's list lies over its results: it is raised whenever it is shown, a
        // suggestion reply opens it even after it was closed, a pick or clearing closes it, and an
        // empty history does not open it. Otherwise (the search page) touching the field opens it even
        // for an empty history, on a clear background, and clearing leaves it open and empty.
        bool overResults = false;
        // The portal's field sits in its navigation bar: a title view of its own (the rounded field
        // image, the magnifier, the field with "请输入书名或作者" and the "取消" button, which also
        // empties the field), a list that keeps its frame when the keyboard shows and stays white with
        // an empty or cleared history, and suggestions that leave the fire wheel and a failed request
        // unshown. `fieldHidden` and `fieldShown` are then unused.
        bool inNavigationBar = false;
    };

    // Builds the bar and the list (the screen adds both to its view). `covered` is the screen's own
    // list, hidden while this list shows; `search` receives a picked or returned term as it stands.
    static std::shared_ptr<SearchEditor> make(BaseViewControllerViewController& screen, const Layout& layout,
                                              std::shared_ptr<ui::View> covered,
                                              std::function<void(const std::string&)> search);
    ~SearchEditor() override;

    const SearchBox& box() const { return box_; }
    // The navigation bar's title view when the field sits there; null otherwise (the box's bar is used).
    const std::shared_ptr<ui::View>& titleView() const { return titleView_; }
    const std::shared_ptr<ui::TextField>& textField() const { return box_.textField; }
    const std::shared_ptr<ui::TableView>& list() const { return list_; }
    int whichShow() const { return whichShow_; }
    const SearchHistoryPages& history() const { return history_; }

    // The term a search goes with: trimmed and stored at the top of the history. A blank term stores
    // nothing, alerts and gives nothing.
    std::optional<std::string> takeTerm(const std::string& term);
    // Closes the list, the keyboard and the cancel button: the screen's own list shows again.
    void close();

    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return 40;
    }
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void textFieldDidBeginEditing(ui::TextField& textField) override;
    bool textFieldShouldChangeCharactersInRange(ui::TextField& textField, ui::Range range,
                                                const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;

    std::string className() const override { return "SearchEditor"; }

private:
    SearchEditor() = default;

    // The rows before the clearing row: the history's terms or the suggestions.
    int entries();
    std::string entry(int row);
    void showList();
    void buildTitleBox(std::weak_ptr<SearchEditor> weak);
    void showCancelButton();
    void hiddenCancelButton();
    void clearHistory();
    void historyChanged();
    void goSearch();
    // A search or a close ends the typing: the suggestion still waiting for its pause is not asked, and
    // one already asked is cancelled.
    void dropPendingSuggestion();

    std::weak_ptr<BaseViewControllerViewController> screen_;
    std::weak_ptr<ui::View> covered_;
    std::function<void(const std::string&)> search_;
    bool overResults_ = false;
    bool inNavigationBar_ = false;
    int count_ = 0;
    int whichShow_ = kShowsHistory;
    SearchHistoryPages history_;
    std::vector<std::shared_ptr<Item>> suggestions_;
    std::shared_ptr<SearchService> service_;
    SearchBox box_;
    std::shared_ptr<ui::TableView> list_;
    std::shared_ptr<ui::View> titleView_;
};

}  // namespace bookstore
