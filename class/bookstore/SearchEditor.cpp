/*
 * Runs a search field from the first touch to the term handed to the screen, with one list that
 * serves both stored history and suggestions. whichShow_ decides which of the two entries() and
 * entry() read, so it has to change before the list reloads. Typing starts delayed checks, the
 * last of which asks the service, and the reply turns the list over to suggestions; a return key
 * or a close drops that chain. The store's change notification drops the cached history pages. The
 * callbacks reach the editor through weak pointers, so it must be owned by the shared pointer that
 * make() returns.
 */
#include "bookstore/SearchEditor.h"

#include "bookstore/StoreViews.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "frame/BaseViewControllerViewController.h"
#include "gfx/Image.h"
#include "store/data.h"
#include "ui/AlertView.h"
#include "ui/ImageView.h"
#include "ui/KeyboardPanel.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "util/Utils.h"

namespace bookstore {

// The alert gets an empty delegate, so its button reports to nobody and the message is the whole
// effect.
void alertEmptyTerm() {
    auto alertView =
        ui::make<ui::AlertView>("温馨提示", "请输入书名或作者", std::weak_ptr<ui::AlertViewDelegate>(),
                                "确定", std::vector<std::string>{});
    alertView->show();
}

// ---- History pages ----

int SearchHistoryPages::count() {
    // The optional tells "not read yet" from a count of zero, so an empty history is also read
    // only once until invalidate().
    if (!count_) {
        data store;
        count_ = store.countOfSearchlist();
    }
    return *count_;
}

std::string SearchHistoryPages::term(int row) {
    // The range check comes first, so a row past the end never causes a page to be read.
    if (row < 0 || row >= count()) return {};
    // Row 65 lies on page 2, which is read from offset 60 with a limit of 30, and is index 5
    // there.
    const int page = row / kPageSize;
    auto held = pages_.find(page);
    if (held == pages_.end()) {
        data store;
        std::vector<std::string> terms;
        for (const auto& item : store.selectFromSearchlistOffsetLimit(page * kPageSize, kPageSize))
            terms.push_back(item->itemTitle().value_or(""));
        held = pages_.emplace(page, std::move(terms)).first;
    }
    const size_t index = static_cast<size_t>(row % kPageSize);
    // A page can come back shorter than the count promised, and such a row gives an empty term
    // instead of reading past the vector.
    return index < held->second.size() ? held->second[index] : std::string();
}

void SearchHistoryPages::invalidate() {
    // Count and pages go together, because a new term at the top shifts the rest: the term at row
    // 29 moves to row 30 and so to the next page.
    count_.reset();
    pages_.clear();
}

// ---- Editor ----

std::shared_ptr<SearchEditor> SearchEditor::make(BaseViewControllerViewController& screen,
                                                 const Layout& layout, std::shared_ptr<ui::View> covered,
                                                 std::function<void(const std::string&)> search) {
    // The constructor is private, which rules out std::make_shared here.
    std::shared_ptr<SearchEditor> editor(new SearchEditor());
    std::weak_ptr<SearchEditor> weak = editor;
    // The screen and its list are held weakly, so the editor does not keep them alive. Each use
    // locks the pointer first, which also lets `covered` be null.
    editor->screen_ = screen.weakAs<BaseViewControllerViewController>();
    editor->covered_ = covered;
    editor->search_ = std::move(search);
    editor->overResults_ = layout.overResults;
    editor->inNavigationBar_ = layout.inNavigationBar;

    if (layout.inNavigationBar) {
        editor->buildTitleBox(weak);
    } else {
        // Both frames must be in place before build, which creates the field with fieldHidden.
        editor->box_.fieldHidden = layout.fieldHidden;
        editor->box_.fieldShown = layout.fieldShown;
        // The button belongs to the box and the box to the editor, so a strong capture here would
        // be a cycle that keeps the editor alive.
        editor->box_.build("书名/作者名", weak, [weak] {
            if (auto self = weak.lock()) self->close();
        });
    }

    auto list = ui::make<ui::TableView>(layout.list, ui::TableViewStyle::Plain);
    list->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    list->setDataSource(weak);
    list->setDelegate(weak);
    list->setBackgroundColor(gfx::Color::whiteColor());
    list->setTag(kListTag);
    list->setHidden(true);
    editor->list_ = list;

    editor->service_ = std::make_shared<SearchService>();
    editor->service_->setDelegate(weak);

    auto& center = fnd::NotificationCenter::defaultCenter();
    if (!layout.inNavigationBar)
        center.addObserver(editor, "UIKeyboardWillShowNotification", [weak](const fnd::Notification&) {
            // The height comes from the panel's constant; the notification only says when to apply
            // it.
            if (auto self = weak.lock())
                self->list_->setFrame({0, 50, 320, historyHeightWithKeyboard(ui::KeyboardPanel::kHeight)});
        });
    center.addObserver(editor, data::kSearchListDidChange, [weak](const fnd::Notification&) {
        if (auto self = weak.lock()) self->historyChanged();
    });
    return editor;
}

// Fills the same SearchBox by hand for the navigation bar and leaves box_.bar null, so the screen
// takes titleView_ instead. The magnifier is a sibling of the background here, so its frame is
// relative to the title view.
void SearchEditor::buildTitleBox(std::weak_ptr<SearchEditor> weak) {
    titleView_ = ui::make<ui::View>(gfx::Rect(0, 0, 300, 40));
    titleView_->setBackgroundColor(gfx::Color::clear());
    box_.search_bgimage = ui::make<ui::ImageView>(gfx::Rect(0, 2, 300, 35));
    box_.search_bgimage->setImage(gfx::Image::named("search.png"));
    titleView_->addSubview(box_.search_bgimage);
    box_.logo = ui::make<ui::ImageView>(gfx::Rect(7, 7, 25, 25));
    box_.logo->setImage(gfx::Image::named("searchLog.png"));
    titleView_->addSubview(box_.logo);
    box_.textField = ui::make<ui::TextField>(gfx::Rect(35, 8, 260, 24));
    box_.textField->setBackgroundColor(gfx::Color::clear());
    box_.textField->setPlaceholder("请输入书名或作者");
    box_.textField->setClearButtonMode(ui::TextFieldViewMode::Always);
    box_.textField->setReturnKeyType(ui::ReturnKeyType::Search);
    box_.textField->setDelegate(weak);
    titleView_->addSubview(box_.textField);
    box_.cancelButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // At x 320 the button waits beyond the 300-wide title view until showCancelButton moves it to
    // 264.
    box_.cancelButton->setFrame({320, 4, 40, 30});
    box_.cancelButton->setBackgroundImageForState(gfx::Image::named("topButtonBg.png"),
                                                  ui::ControlState::Normal);
    box_.cancelButton->setBackgroundImageForState(gfx::Image::named("topButtonSelectedBg.png"),
                                                  ui::ControlState::Selected);
    box_.cancelButton->setTitleForState("取消", ui::ControlState::Normal);
    box_.cancelButton->setTitleColorForState(gfx::Color::grayColor(), ui::ControlState::Normal);
    box_.cancelButton->titleLabel()->setFont(gfx::Font::systemFont(15));
    box_.cancelButton->addTarget(
        [weak](ui::Control&) {
            auto self = weak.lock();
            if (!self) return;
            // Cancelling in the navigation bar also drops the term typed so far.
            self->dropPendingSuggestion();
            self->list_->setHidden(true);
            self->hiddenCancelButton();
            self->box_.textField->setText("");
            self->box_.textField->resignFirstResponder();
        },
        ui::ControlEvents::TouchUpInside);
    titleView_->addSubview(box_.cancelButton);
}

void SearchEditor::showCancelButton() {
    if (!inNavigationBar_) return box_.showCancelButton();
    // Background and field both lose 40 in width, 300 to 260 and 260 to 220, which is the width of
    // the button.
    box_.search_bgimage->setFrame({0, 2, 260, 35});
    box_.textField->setFrame({35, 8, 220, 24});
    box_.cancelButton->setFrame({264, 4, 40, 30});
}

void SearchEditor::hiddenCancelButton() {
    if (!inNavigationBar_) return box_.hiddenCancelButton();
    box_.search_bgimage->setFrame({0, 2, 300, 35});
    box_.textField->setFrame({35, 8, 260, 24});
    box_.cancelButton->setFrame({320, 4, 40, 30});
}

SearchEditor::~SearchEditor() {
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
}

std::optional<std::string> SearchEditor::takeTerm(const std::string& term) {
    // search_ passes terms on untrimmed, so this is where "  abc " becomes "abc". Without a result
    // the caller has no term to search for.
    std::string text = Utils::trimmed(term);
    if (text.empty()) {
        alertEmptyTerm();
        return std::nullopt;
    }
    data store;
    store.addItemToSearchlist(text);
    return text;
}

void SearchEditor::close() {
    // Goes first: over the results, a suggestion reply arriving after the close would open the
    // list again.
    dropPendingSuggestion();
    list_->setHidden(true);
    if (auto covered = covered_.lock()) covered->setHidden(false);
    box_.textField->resignFirstResponder();
    hiddenCancelButton();
}

void SearchEditor::showList() {
    if (auto screen = screen_.lock(); screen && overResults_) screen->view()->bringSubviewToFront(list_);
    list_->setHidden(false);
    if (auto covered = covered_.lock()) covered->setHidden(true);
}

// ---- Editing ----

void SearchEditor::textFieldDidBeginEditing(ui::TextField&) {
    // Each touch of the field starts from the store's present state. Only the count is read here;
    // the terms follow when the list asks for its rows.
    history_.invalidate();
    const bool empty = history_.count() == 0;
    if (empty && overResults_) {
        // Nothing to offer: the results stay in view.
        list_->setBackgroundColor(gfx::Color::clear());
        list_->setHidden(true);
        if (auto covered = covered_.lock()) covered->setHidden(false);
        return;
    }
    // Only the search page gets here with an empty history and a clear background; the portal's
    // list stays white.
    list_->setBackgroundColor(empty && !inNavigationBar_ ? gfx::Color::clear() : gfx::Color::whiteColor());
    showList();
    // Must come before reloadData, as the row callbacks choose their source by it.
    whichShow_ = kShowsHistory;
    list_->reloadData();
    showCancelButton();
}

bool SearchEditor::textFieldShouldChangeCharactersInRange(ui::TextField&, ui::Range, const std::string&) {
    // Counts the checks still waiting. Three quick keystrokes make it 3, and the checks bring it
    // to 2, 1 and 0, so only the last one asks for suggestions. The text is read in goSearch
    // because the field does not hold the change yet.
    ++count_;
    // The pending check keeps the editor and its screen alive until it has run or is dropped.
    auto self = sharedAs<SearchEditor>();
    auto screen = screen_.lock();
    fnd::RunLoop::main().after(0.5, self, [self, screen] { self->goSearch(); });
    return true;
}

bool SearchEditor::textFieldShouldReturn(ui::TextField& textField) {
    // The pending check is dropped before the search starts, so that its suggestions cannot appear
    // over what the search opens.
    dropPendingSuggestion();
    search_(textField.text());
    return true;
}

void SearchEditor::dropPendingSuggestion() {
    // Cancelling and zeroing belong together. A cancelled check never takes its 1 off the count,
    // so without the reset the count would not come back to 0 and no later typing would ask for
    // suggestions.
    fnd::RunLoop::main().cancelPrevious(this);
    count_ = 0;
    // A suggestion already asked would show its list over what the search opened: it is cancelled, and
    // its reply calls nobody.
    service_->setRequest(nullptr);
}

void SearchEditor::goSearch() {
    --count_;
    const std::string text = Utils::trimmed(box_.textField->text());
    if (count_ == 0 && !text.empty()) service_->getMoreKeys(text);
}

// ---- Suggestions ----

void SearchEditor::serviceFinished(int) {
    if (auto screen = screen_.lock(); screen && !inNavigationBar_) screen->hideFireWheel();
    whichShow_ = kShowsSuggestions;
    suggestions_ = service_->searchKey();
    // Over the results the reply opens the list itself. Elsewhere it only changes the contents of
    // the list and leaves its visibility alone.
    if (overResults_) showList();
    list_->setBackgroundColor(gfx::Color::whiteColor());
    list_->reloadData();
}

void SearchEditor::serviceFailed(int) {
    auto screen = screen_.lock();
    // The portal's page has its own network alert; a lost suggestion goes unshown there.
    if (!screen || inNavigationBar_) return;
    screen->hideFireWheel();
    screen->alert("哎呀，网络好像有问题");
    // The suggestions are asked while typing: the panel is seen above the keyboard.
    liftPanelAboveKeyboard(*screen->view(), BaseViewControllerViewController::kErrorPanelTag);
}

// ---- The list ----

int SearchEditor::entries() {
    return whichShow_ == kShowsHistory ? history_.count() : static_cast<int>(suggestions_.size());
}

// The callers check the row against entries() first. The history gives an empty term for a row out
// of range, but the suggestions are indexed without a check.
std::string SearchEditor::entry(int row) {
    if (whichShow_ == kShowsHistory) return history_.term(row);
    return suggestions_[static_cast<size_t>(row)]->itemTitle().value_or("");
}

int SearchEditor::numberOfRowsInSection(ui::TableView&, int) {
    const int n = entries();
    // Three terms of history make 4 rows, with the clearing row at index 3; three suggestions make
    // 3 rows, and an empty history makes none.
    return n + (whichShow_ == kShowsHistory && n > 0 ? 1 : 0);
}

std::shared_ptr<ui::TableViewCell> SearchEditor::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                       const ui::IndexPath& path) {
    const int n = entries();
    if (path.row >= 0 && path.row < n) return historyCell(tableView, entry(path.row), true);
    if (whichShow_ == kShowsHistory && n > 0 && path.row == n)
        return historyCell(tableView, "清空搜索历史", false);
    // A row that fits neither case still gets a cell, a blank one, because the table needs
    // something to show.
    return ui::make<ui::TableViewCell>();
}

void SearchEditor::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& path) {
    const int n = entries();
    if (path.row >= 0 && path.row < n) {
        if (overResults_) list_->setHidden(true);
        box_.textField->resignFirstResponder();
        // The title is copied before search_ runs: storing the term can reorder the history, and
        // the same row would then name another term.
        const std::string title = entry(path.row);
        box_.textField->setText(title);
        search_(title);
        tableView.deselectRowAtIndexPathAnimated(path, false);
        return;
    }
    if (whichShow_ == kShowsHistory && n > 0 && path.row == n) clearHistory();
}

// The cached history is reset in historyChanged and not here, so the reload at the end counts on
// the store's change notification having arrived by then.
void SearchEditor::clearHistory() {
    whichShow_ = kShowsHistory;
    data store;
    store.deleteAll();
    if (!inNavigationBar_) list_->setBackgroundColor(gfx::Color::clear());
    if (overResults_) {
        list_->setHidden(true);
        if (auto covered = covered_.lock()) covered->setHidden(false);
        box_.textField->resignFirstResponder();
    }
    list_->reloadData();
}

void SearchEditor::historyChanged() {
    // Done before the early return, so that a closed list or one showing suggestions does not
    // leave old pages behind for the next opening.
    history_.invalidate();
    // An open history shows what the store now holds; a closed one is read when next opened.
    if (whichShow_ != kShowsHistory || list_->isHidden()) return;
    // count() reads the store again here, since the cache has just been dropped. An emptied
    // history turns the background clear, except in the navigation bar.
    const bool white = history_.count() > 0 || inNavigationBar_;
    list_->setBackgroundColor(white ? gfx::Color::whiteColor() : gfx::Color::clear());
    list_->reloadData();
}

}  // namespace bookstore
