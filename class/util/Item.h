#pragma once
// The general record of one list entry: a book of the home page, a package row of the store, a followed
// or collected book, a package of a package list, a suggestion or a search-history term. Each producer
// fills only the fields it has; text fields are absent until set, integer fields 0.
#include <memory>
#include <optional>
#include <string>

#include "foundation/Object.h"

namespace gfx {
class Image;
}

class Item : public fnd::Object {
public:
    Item() = default;

    const std::optional<std::string>& itemId() const { return itemId_; }
    void setItemId(std::optional<std::string> value) { itemId_ = std::move(value); }
    const std::optional<std::string>& itemTitle() const { return itemTitle_; }
    void setItemTitle(std::optional<std::string> value) { itemTitle_ = std::move(value); }
    const std::optional<std::string>& imgurl() const { return imgurl_; }
    void setImgurl(std::optional<std::string> value) { imgurl_ = std::move(value); }
    const std::optional<std::string>& artist() const { return artist_; }
    void setArtist(std::optional<std::string> value) { artist_ = std::move(value); }
    const std::optional<std::string>& description() const { return description_; }
    void setDescription(std::optional<std::string> value) { description_ = std::move(value); }
    const std::optional<std::string>& groom() const { return groom_; }
    void setGroom(std::optional<std::string> value) { groom_ = std::move(value); }
    const std::optional<std::string>& booktype() const { return booktype_; }
    void setBooktype(std::optional<std::string> value) { booktype_ = std::move(value); }
    const std::optional<std::string>& bagid() const { return bagid_; }
    void setBagid(std::optional<std::string> value) { bagid_ = std::move(value); }
    const std::optional<std::string>& bagname() const { return bagname_; }
    void setBagname(std::optional<std::string> value) { bagname_ = std::move(value); }
    const std::optional<std::string>& authorname() const { return authorname_; }
    void setAuthorname(std::optional<std::string> value) { authorname_ = std::move(value); }
    // Package state: "0" queued, "1" downloading, "2" downloaded, "3" failed.
    const std::optional<std::string>& state() const { return state_; }
    void setState(std::optional<std::string> value) { state_ = std::move(value); }
    const std::optional<std::string>& size() const { return size_; }
    void setSize(std::optional<std::string> value) { size_ = std::move(value); }
    const std::shared_ptr<gfx::Image>& image() const { return image_; }
    void setImage(std::shared_ptr<gfx::Image> value) { image_ = std::move(value); }
    // 1 when a followed book has new chapters, else 0.
    int islook() const { return islook_; }
    void setIslook(int value) { islook_ = value; }
    int sore() const { return sore_; }
    void setSore(int value) { sore_ = value; }
    const std::optional<std::string>& tag() const { return tag_; }
    void setTag(std::optional<std::string> value) { tag_ = std::move(value); }

    std::string className() const override { return "Item"; }

private:
    std::optional<std::string> itemId_;
    std::optional<std::string> itemTitle_;
    std::optional<std::string> imgurl_;
    std::optional<std::string> artist_;
    std::optional<std::string> description_;
    std::optional<std::string> groom_;
    std::optional<std::string> booktype_;
    std::optional<std::string> bagid_;
    std::optional<std::string> bagname_;
    std::optional<std::string> authorname_;
    std::optional<std::string> state_;
    std::optional<std::string> size_;
    std::shared_ptr<gfx::Image> image_;
    int islook_ = 0;
    int sore_ = 0;
    std::optional<std::string> tag_;
};
