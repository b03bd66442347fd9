#pragma once
// The comment editor: one comment of at most 300 characters on a book. It refuses empty text and a set
// of symbol characters, takes the return key as closing the keyboard, refuses a post within 6 seconds
// of the last successful one (on any book) and ignores a second tap on "发 表" within 2 seconds. After a
// successful post it returns to the comment list below it with the new comment at the top, or, opened
// from the cover page, opens the comment list 1 second later.
#include <memory>
#include <string>

#include "book/MoreCommentItem.h"
#include "book/SubmitService.h"
#include "frame/BaseViewControllerViewController.h"
#include "service/ServiceDelegate.h"
#include "ui/Button.h"
#include "ui/TextView.h"

namespace ui {
class Label;
}  // namespace ui

class WriteViewController : public BaseViewControllerViewController,
                            public ServiceDelegate,
                            public ui::TextViewDelegate {
public:
    static constexpr int kTextViewTag = 100;
    static constexpr size_t kLimit = 300;
    static constexpr const char* kPlaceholder = "输入文字...";
    static constexpr const char* kTimeMarkKey = "newTimeMark_Recomment";

    WriteViewController();

    const std::string& bookId() const { return bookId_; }
    void setBookId(std::string bookId) { bookId_ = std::move(bookId); }

    // The text view, tagged 100 inside the input frame.
    const std::shared_ptr<ui::TextView>& textView() const { return textView_; }
    const std::shared_ptr<ui::Label>& wordCountlabel() const { return wordCountlabel_; }
    const std::shared_ptr<ui::Button>& rightBack() const { return rightBack_; }
    const std::shared_ptr<SubmitService>& subsevice() const { return subsevice_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void back();
    void publicComment();
    // Whether the text holds a character that comments may not carry (true for no text).
    static bool isIncludeSpecialCharact(const std::optional<std::string>& text);
    // The text cut to its first 300 UTF-16 units, never between the halves of a surrogate pair.
    static std::string cutToLimit(const std::string& text);

    bool textViewShouldBeginEditing(ui::TextView& textView) override;
    bool textViewShouldChangeTextInRange(ui::TextView& textView, ui::Range range,
                                         const std::string& text) override;
    void textViewDidChange(ui::TextView& textView) override;
    bool textViewShouldEndEditing(ui::TextView&) override { return true; }

    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;

    std::string className() const override { return "WriteViewController"; }

private:
    void customTitleView();
    void creatLeftAndRight();
    void shuRuKuang();
    void afterSubmit();
    void popCon_();
    void pushCon_();
    void setInputEnabled(bool on);
    void closeKeyboard();
    // Whether this screen is still the top of a navigation stack (delayed hand-offs do nothing otherwise).
    bool onTop() const;

    std::string bookId_;
    std::shared_ptr<SubmitService> subsevice_;
    std::shared_ptr<MoreCommentItem> item_;
    std::shared_ptr<ui::Label> wordCountlabel_;
    std::shared_ptr<ui::Button> rightBack_;
    std::shared_ptr<ui::ImageView> inputFrame_;
    std::shared_ptr<ui::TextView> textView_;
    bool whetherPublic_ = false;
    bool whetherSuccess_ = false;
    long long timeinterVal_ = 0;
};
