// Text fields: the delegate's order, edits in UTF-16 ranges, and the keyboard panel's notifications.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/NotificationCenter.h"
#include "ui/KeyboardInput.h"
#include "ui/KeyboardPanel.h"
#include "ui/Pasteboard.h"
#include "ui/TextField.h"
#include "ui/Window.h"

namespace {

using ui::Range;
using ui::TextField;

// Delegate that writes a line to the log for every question or event it receives. The test's
// action handler and keyboard observers write to the same vector, so one comparison checks the
// order across all three sources.
struct FieldLog : ui::TextFieldDelegate {
    // Not owned: it points at the fixture's log_, which has to outlive this object.
    std::vector<std::string>* log;
    // Read at the moment the field asks, so a test can flip it in the middle of editing to start
    // refusing changes.
    bool allowChange = true;
    explicit FieldLog(std::vector<std::string>* l) : log(l) {}
    // The comma operator logs first and then yields the answer, so the question is recorded
    // whatever the answer is.
    bool textFieldShouldBeginEditing(TextField&) override { return log->push_back("shouldBegin"), true; }
    void textFieldDidBeginEditing(TextField&) override { log->push_back("didBegin"); }
    bool allowEnd = true;
    bool textFieldShouldEndEditing(TextField&) override { return log->push_back("shouldEnd"), allowEnd; }
    void textFieldDidEndEditing(TextField&) override { log->push_back("didEnd"); }
    bool textFieldShouldChangeCharactersInRange(TextField&, Range r, const std::string& s) override {
        // Location, length and replacement go into one string: deleting one unit at 1 reads
        // "shouldChange 1,1 ''", while an insertion has length 0, as in "shouldChange 0,0 'ab'".
        log->push_back("shouldChange " + std::to_string(r.location) + "," + std::to_string(r.length) + " '" +
                       s + "'");
        return allowChange;
    }
    bool textFieldShouldReturn(TextField&) override { return log->push_back("shouldReturn"), true; }
};

class TextFieldTest : public ::testing::Test {
protected:
    // Builds a key window with one field covering x 20 to 300 and y 40 to 71, so a tap at (100,
    // 55) lands inside it. Keyboard notifications are observed center-wide and are therefore
    // logged whichever field causes them.
    void SetUp() override {
        window_ = ui::make<ui::Window>(gfx::Rect(0, 0, 320, 480));
        window_->makeKeyAndVisible();
        field_ = ui::make<TextField>(gfx::Rect(20, 40, 280, 31));
        field_->setDelegate(delegate_);
        // The action goes to the delegate's log, which lets a test see that "changed" follows an
        // accepted "shouldChange" and is absent after a refused one.
        field_->addTarget([this](ui::Control&) { log_.push_back("changed"); },
                          ui::ControlEvents::EditingChanged);
        window_->addSubview(field_);
        for (const char* name : {"UIKeyboardWillShowNotification", "UIKeyboardDidShowNotification",
                                 "UIKeyboardWillHideNotification", "UIKeyboardDidHideNotification"}) {
            fnd::NotificationCenter::defaultCenter().addObserver(
                observer_, name, [this](const fnd::Notification& n) {
                    // Drops the leading "UI", so the log holds "KeyboardWillShowNotification".
                    // Frame and duration go to separate vectors at the same time, which keeps
                    // index i of both on the same notification.
                    log_.push_back(n.name.substr(2));
                    frames_.push_back(n.info("UIKeyboardFrameEndUserInfoKey"));
                    durations_.push_back(n.info("UIKeyboardAnimationDurationUserInfoKey"));
                });
        }
    }
    // The keyboard panel is shared between tests, so editing ends here and the clock runs past the
    // 0.25 second animation while the manual clock still exists. A delegate left refusing to end
    // editing would defeat this, so tests that set allowEnd to false restore it.
    void TearDown() override {
        field_->resignFirstResponder();
        clock_.advance(1);
    }
    // Sends a whole tap in window coordinates. Both phases carry the same touch id, which makes
    // them one finger going down and up at one point.
    void tap(gfx::Point p) {
        window_->sendTouches({ui::TouchInput{1, ui::TouchPhase::Began, p}});
        window_->sendTouches({ui::TouchInput{1, ui::TouchPhase::Ended, p}});
    }

    // Declared first, so it is constructed before the window, field and delegate and destroyed
    // after them.
    fnd::ManualClockScope clock_;
    std::vector<std::string> log_;
    std::vector<std::string> frames_, durations_;
    // Serves as an identity for adding and removing observers; the integer's value is not read.
    std::shared_ptr<int> observer_ = std::make_shared<int>(0);
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<TextField> field_;
    // Takes the address of log_, so it must stay declared after it: members are destroyed in
    // reverse order, and the log then outlives the fixture's reference to the delegate.
    std::shared_ptr<FieldLog> delegate_ = std::make_shared<FieldLog>(&log_);
};

// Follows one editing session from tap to hidden keyboard and compares the complete log, so an
// extra, missing or misplaced call fails it.
TEST_F(TextFieldTest, DelegateOrderAndKeyboardNotifications) {
    tap({100, 55});
    ASSERT_TRUE(field_->isFirstResponder());
    // The field is cast to its KeyboardInput base before the comparison, since both pointers need
    // the same type and a base subobject may have a different address.
    EXPECT_EQ(ui::KeyboardInput::current().get(), static_cast<ui::KeyboardInput*>(field_.get()));
    EXPECT_TRUE(ui::KeyboardPanel::isVisible());
    // 0.3 seconds outlasts the 0.25 second animation, so the did-show notification is logged
    // before the typing starts.
    clock_.advance(0.3);
    ui::KeyboardInput::current()->insertText("ab");
    // The caret stands after "ab" at 2, so the backspace asks about one unit at 1 and leaves "a".
    ui::KeyboardInput::current()->deleteBackward();
    ui::KeyboardInput::current()->pressReturn();
    field_->resignFirstResponder();
    // Without this step the did-hide notification would be missing from the log and the last
    // recorded frame would be that of will-hide.
    clock_.advance(0.3);
    std::vector<std::string> expected = {"shouldBegin",
                                         "didBegin",
                                         "KeyboardWillShowNotification",
                                         "KeyboardDidShowNotification",
                                         "shouldChange 0,0 'ab'",
                                         "changed",
                                         "shouldChange 1,1 ''",
                                         "changed",
                                         "shouldReturn",
                                         "shouldEnd",
                                         "didEnd",
                                         "KeyboardWillHideNotification",
                                         "KeyboardDidHideNotification"};
    EXPECT_EQ(log_, expected);
    EXPECT_EQ(field_->text(), "a");
    // Shown, the 216 point high keyboard sits at the bottom of the 480 point window: 480 - 216 =
    // 264. Hidden, its top is at 480, just below the visible area.
    EXPECT_EQ(frames_.front(), "{{0, 264}, {320, 216}}");
    EXPECT_EQ(frames_.back(), "{{0, 480}, {320, 216}}");
    EXPECT_EQ(durations_.front(), "0.25");
    EXPECT_FALSE(ui::KeyboardPanel::isVisible());
    EXPECT_FALSE(field_->isFirstResponder());
}

TEST_F(TextFieldTest, RangesCountUtf16UnitsAndARefusedChangeKeepsTheText) {
    field_->becomeFirstResponder();
    // The first character takes one UTF-16 unit and the emoji a surrogate pair, so the caret ends
    // at 3 and the backspace must cover location 1, length 2. Deleting one unit would leave half a
    // pair.
    field_->insertText("书😀");
    EXPECT_EQ(field_->text(), "书😀");
    log_.clear();
    field_->deleteBackward();
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.front(), "shouldChange 1,2 ''") << "the emoji is two UTF-16 units";
    EXPECT_EQ(field_->text(), "书");
    delegate_->allowChange = false;
    log_.clear();
    field_->insertText("x");
    EXPECT_EQ(field_->text(), "书");
    // The refused insertion was asked about at the caret, location 1 with nothing selected, and
    // the lone entry shows that nothing followed the question.
    std::vector<std::string> expected = {"shouldChange 1,0 'x'"};
    EXPECT_EQ(log_, expected) << "no editing-changed action for a refused change";
}

TEST_F(TextFieldTest, MovingFocusKeepsTheKeyboardUpAndSecureEntryShowsBullets) {
    // This second field gets neither the delegate nor the action target, so typing in it adds
    // nothing to the log.
    auto other = ui::make<TextField>(gfx::Rect(20, 100, 280, 31));
    other->setSecureTextEntry(true);
    window_->addSubview(other);
    field_->becomeFirstResponder();
    // Lets the did-show notification arrive before the log is cleared; otherwise it would still be
    // pending when focus moves.
    clock_.advance(0.3);
    log_.clear();
    other->becomeFirstResponder();
    other->insertText("pw1");
    // Each of the three characters is displayed as one U+25CF, while text() keeps returning what
    // was typed.
    EXPECT_EQ(other->displayedText(), u"\u25CF\u25CF\u25CF");
    EXPECT_EQ(other->text(), "pw1");
    std::vector<std::string> expected = {"shouldEnd", "didEnd"};
    EXPECT_EQ(log_, expected) << "no hide or show while focus moves between fields";
    EXPECT_TRUE(ui::KeyboardPanel::isVisible());
    // TearDown resigns only field_, so the field that holds the focus has to give it up here for
    // the keyboard to go away.
    other->resignFirstResponder();
}

// Text sent to a field that is not first responder is dropped, and with no field editing there is
// no current keyboard input.
TEST_F(TextFieldTest, TypingOnlyReachesTheFieldBeingEdited) {
    field_->insertText("x");
    EXPECT_EQ(field_->text(), "");
    EXPECT_EQ(ui::KeyboardInput::current(), nullptr);
}

TEST_F(TextFieldTest, ForcedEndEditingResignsWhateverTheDelegateAnswers) {
    delegate_->allowEnd = false;
    field_->becomeFirstResponder();
    // Asking reaches the delegate, whose refusal makes the call return false and leaves the field
    // first responder.
    EXPECT_FALSE(window_->endEditing(ui::EndEditing::Ask));
    EXPECT_TRUE(field_->isFirstResponder()) << "without force the delegate keeps the field editing";
    log_.clear();
    EXPECT_TRUE(window_->endEditing(ui::EndEditing::Force));
    EXPECT_FALSE(field_->isFirstResponder());
    EXPECT_FALSE(field_->isEditing());
    // The clock has not moved since editing began, so neither did-show nor did-hide appears;
    // forcing skips the question but still reports didEnd before the keyboard starts to hide.
    std::vector<std::string> expected = {"didEnd", "KeyboardWillHideNotification"};
    EXPECT_EQ(log_, expected) << "forcing does not ask textFieldShouldEndEditing";
    // TearDown ends editing through the ordinary path, which asks the delegate, so the refusal
    // must not remain in force.
    delegate_->allowEnd = true;
}

// The replacing rule is armed when a secure field begins editing and used up by the first key.
// Resigning and becoming first responder again is therefore what separates the stages here.
TEST_F(TextFieldTest, ASecureFieldEditedAgainReplacesItsWholeTextWithTheFirstKey) {
    field_->setSecureTextEntry(true);
    field_->becomeFirstResponder();
    field_->insertText("secret");
    field_->insertText("1");
    EXPECT_EQ(field_->text(), "secret1") << "typing on in the same editing appends";
    field_->resignFirstResponder();
    field_->becomeFirstResponder();
    log_.clear();
    field_->insertText("x");
    EXPECT_EQ(field_->text(), "x");
    ASSERT_FALSE(log_.empty());
    // "secret1" has seven units, so the question covers 0,7 although nothing was selected and the
    // caret was at the end.
    EXPECT_EQ(log_.front(), "shouldChange 0,7 'x'") << "the delegate hears the whole text replaced";
    field_->insertText("y");
    EXPECT_EQ(field_->text(), "xy") << "only the first key replaces";
    field_->resignFirstResponder();
    field_->becomeFirstResponder();
    // The same rule applies to backspace: both characters of "xy" go at once, where an ordinary
    // backspace would leave "x".
    field_->deleteBackward();
    EXPECT_EQ(field_->text(), "") << "a backspace first empties it";
    field_->setSecureTextEntry(false);
    field_->setText("plain");
    // Editing has to begin anew after secure entry is switched off, so that the plain field is
    // tested at the same point where the secure one replaced its text.
    field_->resignFirstResponder();
    field_->becomeFirstResponder();
    field_->insertText("!");
    EXPECT_EQ(field_->text(), "plain!") << "a plain field appends";
}

TEST_F(TextFieldTest, TheClearButtonSendsTheChangeSignalTypingSends) {
    int notified = 0;
    // The handler refers to the local counter, so it must be removed before this function returns.
    fnd::NotificationCenter::defaultCenter().addObserver(observer_, "UITextFieldTextDidChangeNotification",
                                                         [&](const fnd::Notification&) { ++notified; });
    field_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    tap({100, 55});
    field_->insertText("abc");
    // Three characters inserted by one call count as one change.
    EXPECT_EQ(notified, 1);
    log_.clear();
    gfx::Rect clear = field_->clearButtonRectForBounds(field_->bounds());
    // The rectangle is in the field's own coordinates while tap() expects window coordinates,
    // hence the conversion with a null target view.
    tap(field_->convertPointToView(clear.center(), nullptr));
    EXPECT_EQ(field_->text(), "");
    EXPECT_EQ(notified, 2) << "clearing posts the text-did-change notification";
    std::vector<std::string> expected = {"changed"};
    EXPECT_EQ(log_, expected) << "and sends the editing-changed actions, asking no range";
    // Names just this notification, as the same observer identity is also registered for the
    // keyboard notifications.
    fnd::NotificationCenter::defaultCenter().removeObserver(observer_.get(),
                                                            "UITextFieldTextDidChangeNotification");
}

TEST_F(TextFieldTest, ClearButtonModesShowTheButtonOnlyWithTextAndAtTheirTimes) {
    // Each row gives a mode and whether the button is expected with text present, first during
    // editing and then outside it.
    struct Case {
        ui::TextFieldViewMode mode;
        bool whileEditing, notEditing;
    } cases[] = {{ui::TextFieldViewMode::Never, false, false},
                 {ui::TextFieldViewMode::WhileEditing, true, false},
                 {ui::TextFieldViewMode::UnlessEditing, false, true},
                 {ui::TextFieldViewMode::Always, true, true}};
    for (const auto& c : cases) {
        field_->setClearButtonMode(c.mode);
        // The empty check comes first in every round, so even the Always mode is shown to hide the
        // button when there is nothing to clear.
        field_->setText("");
        EXPECT_FALSE(field_->clearButtonShown()) << "no button for an empty field";
        field_->setText("abc");
        EXPECT_EQ(field_->clearButtonShown(), c.notEditing) << int(c.mode);
        field_->becomeFirstResponder();
        EXPECT_EQ(field_->clearButtonShown(), c.whileEditing) << int(c.mode);
        // Returns the field to the non-editing state that the next mode's first two checks rely
        // on.
        field_->resignFirstResponder();
    }
    // A button shown while not editing clears on a tap and the field begins editing.
    field_->setClearButtonMode(ui::TextFieldViewMode::Always);
    gfx::Rect clear = field_->clearButtonRectForBounds(field_->bounds());
    // The loop left "abc" in the field and editing ended, so this one tap has to do both things:
    // clear the text and start editing.
    tap(field_->convertPointToView(clear.center(), nullptr));
    EXPECT_EQ(field_->text(), "");
    EXPECT_TRUE(field_->isEditing());
}

// Editing keys on "hello world", the caret at the end when editing begins: each case a sequence of
// keys and typing, the text and selection after it, and the last range the delegate was asked about.
TEST_F(TextFieldTest, EditingKeysMoveTheCaretSelectAndEditWhereTheCaretIs) {
    using K = ui::EditKey;
    struct Step {
        // The defaults keep the table short: {K::Left} is a plain key press, {K::Left, true}
        // extends the selection, and a third value adds typing.
        Step(K k, bool s = false, std::string t = {}) : key(k), shift(s), type(std::move(t)) {}
        K key;
        bool shift;
        std::string type;  // typed after the key when not empty
    };
    // Ranges can be traced from the caret's start at 11. In "left and type" two Lefts bring it to
    // 9, X goes in there and the caret ends at 10. In "replace the last word" five shifted Lefts
    // select 6,5, and typing "there" replaces it and puts the caret at 11.
    struct Case {
        std::string name;
        std::vector<Step> steps;
        std::string text;
        Range selection;
        // Stays empty for cases that only move or select, since those must not ask the delegate
        // about a change.
        std::string lastAsk;
    } cases[] = {
        {"left and type",
         {{K::Left}, {K::Left, false, "X"}},
         "hello worXld",
         {10, 0},
         "shouldChange 9,0 'X'"},
        {"home and type", {{K::Home, false, ">"}}, ">hello world", {1, 0}, "shouldChange 0,0 '>'"},
        {"select the last word",
         {{K::Left, true}, {K::Left, true}, {K::Left, true}, {K::Left, true}, {K::Left, true}},
         "hello world",
         {6, 5},
         ""},
        {"replace the last word",
         {{K::Left, true}, {K::Left, true}, {K::Left, true}, {K::Left, true}, {K::Left, true, "there"}},
         "hello there",
         {11, 0},
         "shouldChange 6,5 'there'"},
        {"shift+home selects to the start", {{K::Home, true}}, "hello world", {0, 11}, ""},
        {"left collapses a selection to its start",
         {{K::SelectAll}, {K::Left, false, "["}},
         "[hello world",
         {1, 0},
         "shouldChange 0,0 '['"},
        {"right collapses to its end",
         {{K::Home}, {K::Right, true}, {K::Right, true}, {K::Right}},
         "hello world",
         {2, 0},
         ""},
        {"select all and type", {{K::SelectAll, false, "new"}}, "new", {3, 0}, "shouldChange 0,11 'new'"},
        {"right at the end stays", {{K::Right}, {K::End}}, "hello world", {11, 0}, ""},
    };
    for (const auto& c : cases) {
        field_->setText("hello world");
        field_->becomeFirstResponder();
        log_.clear();
        for (const auto& step : c.steps) {
            field_->pressEditKey(step.key, step.shift);
            // The key is pressed before its typing, so the text goes where that key left the caret
            // or replaces what it selected.
            if (!step.type.empty()) field_->insertText(step.type);
        }
        EXPECT_EQ(field_->text(), c.text) << c.name;
        EXPECT_EQ(field_->selectedRange(), c.selection) << c.name;
        std::string lastAsk;
        // The log also holds "changed" entries, so it is filtered, and the last match wins when a
        // case asks more than once.
        for (auto& l : log_)
            if (l.starts_with("shouldChange")) lastAsk = l;
        EXPECT_EQ(lastAsk, c.lastAsk) << c.name;
        // Ends the session so that the next case begins editing afresh, with the caret at the end
        // of the reset text.
        field_->resignFirstResponder();
    }
}

TEST_F(TextFieldTest, BackspaceDeletesTheSelectionOrTheCharacterBeforeTheCaret) {
    field_->setText("a😀b");
    field_->becomeFirstResponder();
    // The text is four units long: a at 0, the emoji at 1 and 2, b at 3. One Left moves from 4 to
    // 3, directly behind the emoji.
    field_->pressEditKey(ui::EditKey::Left, false);
    log_.clear();
    field_->deleteBackward();
    EXPECT_EQ(field_->text(), "ab");
    EXPECT_EQ(log_.front(), "shouldChange 1,2 ''") << "the emoji before the caret, both units";
    field_->pressEditKey(ui::EditKey::Home, false);
    field_->deleteBackward();
    EXPECT_EQ(field_->text(), "ab") << "nothing before the caret";
    field_->pressEditKey(ui::EditKey::SelectAll, false);
    field_->deleteBackward();
    EXPECT_EQ(field_->text(), "");
}

TEST_F(TextFieldTest, CopyCutAndPasteGoThroughTheClipboardButNothingLeavesASecureField) {
    auto& board = ui::Pasteboard::general();
    // The general pasteboard is shared, so it is emptied at the start and again at the end to keep
    // its content from reaching other tests.
    board.setString("");
    field_->setText("hello world");
    field_->becomeFirstResponder();
    for (int i = 0; i < 5; ++i) field_->pressEditKey(ui::EditKey::Left, true);
    field_->pressEditKey(ui::EditKey::Copy, false);
    EXPECT_EQ(board.string(), "world");
    EXPECT_EQ(field_->text(), "hello world") << "copy leaves the text";
    // Home drops the selection and moves the caret to 0, so the paste inserts "world" instead of
    // replacing the selected word, and leaves the caret at 5.
    field_->pressEditKey(ui::EditKey::Home, false);
    field_->pressEditKey(ui::EditKey::Paste, false);
    EXPECT_EQ(field_->text(), "worldhello world");
    EXPECT_EQ(field_->selectedRange(), (Range{5, 0}));
    // Selects the one unit after the caret, the h at 5, which cut then moves to the pasteboard.
    field_->pressEditKey(ui::EditKey::Right, true);
    field_->pressEditKey(ui::EditKey::Cut, false);
    EXPECT_EQ(board.string(), "h");
    EXPECT_EQ(field_->text(), "worldello world");
    board.setString("two\nlines");
    field_->pressEditKey(ui::EditKey::SelectAll, false);
    field_->pressEditKey(ui::EditKey::Paste, false);
    EXPECT_EQ(field_->text(), "two lines") << "a one-line field pastes line breaks as spaces";

    field_->setSecureTextEntry(true);
    // A known value on the pasteboard makes an unwanted copy or cut visible, because either would
    // overwrite it.
    board.setString("kept");
    field_->pressEditKey(ui::EditKey::SelectAll, false);
    field_->pressEditKey(ui::EditKey::Copy, false);
    field_->pressEditKey(ui::EditKey::Cut, false);
    EXPECT_EQ(board.string(), "kept") << "a secure field copies nothing out";
    EXPECT_EQ(field_->text(), "two lines") << "and cut removes nothing";
    // The whole text is still selected after the refused cut, so the paste replaces all of it.
    field_->pressEditKey(ui::EditKey::Paste, false);
    EXPECT_EQ(field_->text(), "kept") << "pasting into it works";
    board.setString("");
}

TEST_F(TextFieldTest, ATapWhileEditingPutsTheCaretAtTheTappedCharacter) {
    field_->setText("abcdef");
    tap({100, 55});
    EXPECT_EQ(field_->selectedRange(), (Range{6, 0}))
        << "the tap that begins editing leaves the caret at the end";
    // The window x of the field's left edge, 20 here; the later taps are measured from it.
    double x = field_->convertPointToView({0, 0}, nullptr).x;
    size_t leftmost = field_->characterIndexAtPoint({1, 15});
    EXPECT_EQ(leftmost, 0u);
    tap({x + 1, 55});
    EXPECT_EQ(field_->selectedRange(), (Range{0, 0}));
    field_->insertText("_");
    EXPECT_EQ(field_->text(), "_abcdef");

    // A text wider than the field scrolls with the caret: its right edge holds the end of the text.
    field_->setText(std::string(80, 'w'));
    // Moves the caret to the end so that the long text scrolls. The tap at x + 278 is two points
    // inside the right edge of the 280 point wide field.
    field_->pressEditKey(ui::EditKey::End, false);
    tap({x + 278, 55});
    // A lower bound out of 80 characters is used, so the check does not depend on the exact glyph
    // widths.
    EXPECT_GT(field_->selectedRange().location, 60u);
    field_->pressEditKey(ui::EditKey::Home, false);
    tap({x + 1, 55});
    EXPECT_EQ(field_->selectedRange().location, 0u) << "back at the start, the field shows the start";
}

TEST_F(TextFieldTest, TheCompositionShowsAtTheCaretUntilTheTextIsCommitted) {
    field_->setText("ab");
    field_->becomeFirstResponder();
    // Puts the caret between a and b at 1, so the display shows the composition in the middle of
    // the text and not merely appended.
    field_->pressEditKey(ui::EditKey::Left, false);
    field_->setMarkedText("zhong");
    EXPECT_EQ(field_->displayedText(), u"azhongb");
    EXPECT_EQ(field_->text(), "ab") << "the composition is not yet text";
    log_.clear();
    field_->insertText("中");
    EXPECT_EQ(field_->displayedText(), u"a中b");
    EXPECT_EQ(field_->markedText(), "");
    // The committed text is asked about as a plain insertion of length 0, because the composed
    // letters were never part of the text and need no replacing.
    EXPECT_EQ(log_.front(), "shouldChange 1,0 '中'");
    field_->setMarkedText("x");
    field_->resignFirstResponder();
    EXPECT_EQ(field_->displayedText(), u"a中b") << "ending editing drops a composition";
}

TEST_F(TextFieldTest, TheKeyboardShowsTheKeysOfTheInputsTypeAndItsReturnKind) {
    // Joins what the keys type into one string in key order, so a row such as "qwertyuiop" can be
    // found as a substring. The return key types a line break and is written as "|" plus its label
    // instead, which makes its wording searchable.
    auto labels = [] {
        std::string out;
        for (const auto& k : ui::KeyboardPanel::shared()->keys())
            out += k.types == "\n" ? "|" + k.label : k.types;
        return out;
    };
    auto has = [&](const std::string& keys) { return labels().find(keys) != std::string::npos; };
    struct Case {
        ui::KeyboardType type;
        std::string mustHave;
        bool letters;
    } cases[] = {{ui::KeyboardType::Default, "qwertyuiop", true},
                 {ui::KeyboardType::EmailAddress, "@.", true},
                 {ui::KeyboardType::URL, "./", true},
                 {ui::KeyboardType::NumberPad, "1234567890", false},
                 {ui::KeyboardType::PhonePad, "+0", false},
                 {ui::KeyboardType::NumbersAndPunctuation, "1234567890-/:", false}};
    // The panel takes its keys from the input being edited, so the field must be first responder
    // before its type is changed; the keys are then expected to follow at once.
    field_->becomeFirstResponder();
    for (const auto& c : cases) {
        field_->setKeyboardType(c.type);
        EXPECT_TRUE(has(c.mustHave)) << int(c.type) << ": " << labels();
        // The letter q stands in for the whole letter layout: present for the text types, absent
        // for the pads and the punctuation layout.
        EXPECT_EQ(has("q"), c.letters) << int(c.type);
    }
    field_->setKeyboardType(ui::KeyboardType::NumberPad);
    // Lets the show animation finish before key positions on the panel are converted into touch
    // points.
    clock_.advance(0.3);
    auto panel = ui::KeyboardPanel::shared();
    for (const auto& k : panel->keys()) {
        // Finds the key by what it types. If no key typed "7", no touch would be sent and the text
        // check after the loop would fail.
        if (k.types != "7") continue;
        window_->sendTouches(
            {ui::TouchInput{2, ui::TouchPhase::Began, panel->convertPointToView(k.frame.center(), nullptr)}});
        window_->sendTouches(
            {ui::TouchInput{2, ui::TouchPhase::Ended, panel->convertPointToView(k.frame.center(), nullptr)}});
    }
    EXPECT_EQ(field_->text(), "7") << "a digit pad key types its digit";
    struct Ret {
        ui::ReturnKeyType type;
        std::string label;
    } returns[] = {{ui::ReturnKeyType::Default, "|return"}, {ui::ReturnKeyType::Go, "|Go"},
                   {ui::ReturnKeyType::Search, "|Search"},  {ui::ReturnKeyType::Send, "|Send"},
                   {ui::ReturnKeyType::Done, "|Done"},      {ui::ReturnKeyType::Next, "|Next"}};
    field_->setKeyboardType(ui::KeyboardType::Default);
    // The "|" in the expected labels ties the match to the return key, so the same letters typed
    // by other keys cannot satisfy it.
    for (const auto& r : returns) {
        field_->setReturnKeyType(r.type);
        EXPECT_TRUE(has(r.label)) << r.label << ": " << labels();
    }
    field_->setReturnKeyType(ui::ReturnKeyType::Default);
}

}  // namespace
