#pragma once
// A book's cover page: the screen that lists, the shelf and the reading screen open when the reader picks
// a book. Openers make it, set the entry fields and push it:
//
//     auto page = ui::make<DetailViewController>();
//     page->setBookId(id);
//     page->setBookName(name);
//     page->setFromeWhere("1");
//     navigationController->pushViewController(page, true);
#include <memory>
#include <optional>
#include <string>

#include "app/BaseViewControllerViewController.h"
#include "reader/BagItem.h"

class DetailViewController : public BaseViewControllerViewController {
public:
    DetailViewController();
    ~DetailViewController() override;

    // Entry fields.
    const std::string& BookId() const { return BookId_; }
    void setBookId(std::string value) { BookId_ = std::move(value); }
    // Where the page was opened from, sent with the cover request; unset openers send "(null)".
    const std::optional<std::string>& fromeWhere() const { return fromeWhere_; }
    void setFromeWhere(std::optional<std::string> value) { fromeWhere_ = std::move(value); }
    // Opened from the followed books of the shelf: the book's update mark is cleared first.
    bool cover_isRead() const { return cover_isRead_; }
    void setCover_isRead(bool value) { cover_isRead_ = value; }
    // Opened from a downloaded package in the reading screen, with the package's cover data.
    bool isLocal() const { return isLocal_; }
    void setIsLocal(bool value) { isLocal_ = value; }
    const std::shared_ptr<BagItem>& bagItem() const { return bagItem_; }
    void setBagItem(std::shared_ptr<BagItem> value) { bagItem_ = std::move(value); }
    const std::string& BookName() const { return BookName_; }
    void setBookName(std::string value) { BookName_ = std::move(value); }
    const std::string& chapter() const { return chapter_; }
    void setChapter(std::string value) { chapter_ = std::move(value); }
    const std::string& bagname() const { return bagname_; }
    void setBagname(std::string value) { bagname_ = std::move(value); }

    void viewDidLoad() override;

    std::string className() const override { return "DetailViewController"; }

private:
    std::string BookId_;
    std::optional<std::string> fromeWhere_;
    bool cover_isRead_ = false;
    bool isLocal_ = false;
    std::shared_ptr<BagItem> bagItem_;
    std::string BookName_;
    std::string chapter_;
    std::string bagname_;
};
