#pragma once
// Feedback ("意见反馈"): up to 300 characters sent to the reader host. A new submission is refused for
// 5 seconds after a successful one (kept in the settings, so across screens and launches; a mark in
// the future counts as expired), and submit taps less than 2 seconds apart are ignored.
#include <cstdint>
#include <memory>

#include "account/SuggestService.h"
#include "frame/BaseViewControllerViewController.h"
#include "service/ServiceDelegate.h"
#include "ui/Button.h"
#include "ui/TextView.h"

namespace ui {
class Label;
}  // namespace ui

class SuggestViewController : public BaseViewControllerViewController,
                              public ServiceDelegate,
                              public ui::TextViewDelegate {
public:
    static constexpr int kTextTag = 100, kSubmitTag = 265;
    static constexpr size_t kMaxLength = 300;
    static constexpr const char* kPrompt =
        "请输入您的宝贵意见。如有问题反馈，请提供联系方式以便与您及时取得联系!";

    SuggestViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void shuRuKuang();
    void customBackBtn();
    void submmitBtn();
    void back();
    void submmit();
    void popview_();

    bool textViewShouldBeginEditing(ui::TextView& textView) override;
    bool textViewShouldChangeTextInRange(ui::TextView& textView, ui::Range range,
                                         const std::string& text) override;
    void textViewDidChange(ui::TextView& textView) override;

    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;

    std::string className() const override { return "SuggestViewController"; }

private:
    std::shared_ptr<ui::TextView> textView() const;
    std::shared_ptr<ui::Button> submitButton() const;
    void setInputEnabled(bool on);

    std::shared_ptr<SuggestService> suggestService;
    std::shared_ptr<ui::Label> wordCountlabel;
    int64_t timeinterVal = 0;
};
