/*
 * Shows a message's recipients and text and reports exactly one of three results to a weakly held
 * delegate for each send, cancel or answer. The buttons and the scripted answers run through the
 * same methods, which all end in one reporting step. Text set before the view exists is only
 * stored, then copied into the labels at the end of view loading. Each loaded composer is also
 * entered in a process-wide weak list, from which the one on screen can be found.
 */
#include "ui/SmsComposer.h"

#include <fstream>

#include "foundation/Paths.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Screen.h"

namespace dev {

namespace {
// The list is allocated once and never freed, so it stays usable during program exit. Its weak
// pointers keep no composer alive.
std::vector<std::weak_ptr<SmsComposer>>& loadedComposers() {
    static auto* list = new std::vector<std::weak_ptr<SmsComposer>>();
    return *list;
}
}  // namespace

const char* messageComposeResultName(MessageComposeResult result) {
    switch (result) {
        case MessageComposeResult::Sent:
            return "sent";
        case MessageComposeResult::Failed:
            return "failed";
        case MessageComposeResult::Cancelled:
            break;
    }
    return "cancelled";
}

void SmsComposer::setRecipients(std::vector<std::string> recipients) {
    recipients_ = std::move(recipients);
    refresh();
}

void SmsComposer::setBody(std::string body) {
    body_ = std::move(body);
    refresh();
}

void SmsComposer::refresh() {
    // The labels exist only after loadView, which calls this itself once both are made.
    if (!recipientsLabel_) return;
    std::string to;
    for (auto& r : recipients_) to += (to.empty() ? "" : ", ") + r;
    recipientsLabel_->setText("收件人: " + to);
    bodyLabel_->setText(body_);
}

void SmsComposer::loadView() {
    gfx::Rect frame = ui::Screen::main().applicationFrame();
    auto root = ui::make<ui::View>(frame);
    root->setBackgroundColor(gfx::Color::white(0.93));
    auto bar = ui::make<ui::View>(gfx::Rect(0, 0, frame.width(), 44));
    bar->setBackgroundColor(gfx::Color::rgba(0.43, 0.52, 0.64));
    root->addSubview(bar);
    auto title = ui::make<ui::Label>(gfx::Rect(80, 0, frame.width() - 160, 44));
    title->setText("新信息");
    title->setFont(gfx::Font::boldSystemFont(20));
    title->setTextColor(gfx::Color::whiteColor());
    title->setBackgroundColor(gfx::Color::clear());
    title->setTextAlignment(gfx::TextAlignment::Center);
    bar->addSubview(title);
    // The composer owns the buttons and the buttons own their handlers, so a strong pointer
    // captured here would form a cycle and the composer would never be freed.
    std::weak_ptr<SmsComposer> weak = sharedAs<SmsComposer>();
    auto makeButton = [&](const char* text, double x, auto fn) {
        auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
        b->setFrame({x, 7, 60, 30});
        b->setTitleForState(text, ui::ControlState::Normal);
        b->titleLabel()->setFont(gfx::Font::boldSystemFont(13));
        b->layer().setCornerRadius(5);
        b->setBackgroundColor(gfx::Color::rgba(0.3, 0.4, 0.55));
        b->addTarget(
            [weak, fn](ui::Control&) {
                if (auto c = weak.lock()) fn(*c);
            },
            ui::ControlEvents::TouchUpInside);
        bar->addSubview(b);
        return b;
    };
    cancelButton_ = makeButton("取消", 5, [](SmsComposer& c) { c.cancel(); });
    sendButton_ = makeButton("发送", frame.width() - 65, [](SmsComposer& c) { c.send(); });
    recipientsLabel_ = ui::make<ui::Label>(gfx::Rect(10, 54, frame.width() - 20, 30));
    recipientsLabel_->setFont(gfx::Font::systemFont(15));
    recipientsLabel_->setBackgroundColor(gfx::Color::clear());
    root->addSubview(recipientsLabel_);
    bodyLabel_ = ui::make<ui::Label>(gfx::Rect(10, 94, frame.width() - 20, 200));
    bodyLabel_->setFont(gfx::Font::systemFont(16));
    bodyLabel_->setNumberOfLines(0);
    bodyLabel_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    bodyLabel_->setBackgroundColor(gfx::Color::whiteColor());
    root->addSubview(bodyLabel_);
    setView(root);
    refresh();
    auto& list = loadedComposers();
    // Dead entries are dropped at each load, so the list does not grow with every composer ever
    // opened.
    std::erase_if(list, [](const std::weak_ptr<SmsComposer>& w) { return w.expired(); });
    list.push_back(weak);
}

std::shared_ptr<SmsComposer> SmsComposer::shown() {
    auto& list = loadedComposers();
    // Walks from the most recently loaded composer backwards and skips those that are gone or
    // whose view is in no window.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        auto c = it->lock();
        if (c && c->isViewLoaded() && c->view()->window()) return c;
    }
    return nullptr;
}

void SmsComposer::answer(MessageComposeResult result) {
    switch (result) {
        case MessageComposeResult::Sent:
            return send();
        case MessageComposeResult::Cancelled:
            return cancel();
        case MessageComposeResult::Failed:
            return finish(MessageComposeResult::Failed);
    }
}

// Two recipients a and b are written as "To: a,b", without the space the label shows. The text is
// written as it is, so its own line breaks go into the file too.
void SmsComposer::send() {
    std::string to;
    for (auto& r : recipients_) to += (to.empty() ? "" : ",") + r;
    std::ofstream out(fnd::Paths::home() / "outbox.txt", std::ios::app | std::ios::binary);
    if (out) out << "To: " << to << "\nBody: " << body_ << "\n\n";
    // Writes are buffered, so a failure may show only on flushing; the stream must be tested after
    // this line for the result to be right. A file that did not open also tests false here.
    out.flush();
    finish(out ? MessageComposeResult::Sent : MessageComposeResult::Failed);
}

void SmsComposer::cancel() {
    finish(MessageComposeResult::Cancelled);
}

void SmsComposer::finish(MessageComposeResult result) {
    // The delegate may drop the last reference to the composer while handling the result. This one
    // keeps the object alive until the call returns. With no delegate left, the result is dropped.
    auto keep = sharedAs<SmsComposer>();
    if (auto d = delegate_.lock()) d->messageComposeViewControllerDidFinishWithResult(*this, result);
}

}  // namespace dev
