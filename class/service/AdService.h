#pragma once
// The banner-ad request to the operator's fixed platform host. Its reply's `ad` elements describe the
// banner; the fields hold the attributes of the last one. No screen shows them yet.
//
//     auto ad = std::make_shared<AdService>();
//     ad->setDelegate(weakAs<ServiceDelegate>());
//     ad->adStart();   // also stores the request's date under "daykey"
#include <optional>
#include <string>

#include "service/ServiceBase.h"

class AdService : public ServiceBase {
public:
    void adStart();

    const std::optional<std::string>& status() const { return status_; }
    void setStatus(std::optional<std::string> v) { status_ = std::move(v); }
    const std::optional<std::string>& type() const { return type_; }
    void setType(std::optional<std::string> v) { type_ = std::move(v); }
    const std::optional<std::string>& content() const { return content_; }
    void setContent(std::optional<std::string> v) { content_ = std::move(v); }
    const std::optional<std::string>& link() const { return link_; }
    void setLink(std::optional<std::string> v) { link_ = std::move(v); }
    const std::optional<std::string>& ratio() const { return ratio_; }
    void setRatio(std::optional<std::string> v) { ratio_ = std::move(v); }
    // The attribute "list_type".
    const std::optional<std::string>& show_type() const { return show_type_; }
    void setShow_type(std::optional<std::string> v) { show_type_ = std::move(v); }

    std::string className() const override { return "AdService"; }

protected:
    ReplyForm replyForm() const override;
    void parseReply(const xml::Element& root) override;

private:
    std::optional<std::string> status_;
    std::optional<std::string> type_;
    std::optional<std::string> content_;
    std::optional<std::string> link_;
    std::optional<std::string> ratio_;
    std::optional<std::string> show_type_;
};
