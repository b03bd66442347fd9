#include "shelf/SubscribeService.h"

#include "foundation/TextValue.h"
#include "shelf/ShelfRequestParams.h"
#include "util/Utils.h"
#include "xml/XmlDocument.h"

namespace {

std::string remindUrl() {
    return "http://" + Utils::getDefaultPathOfIndex(1) + "/reader/bc_reader_update_remind.php?";
}

}  // namespace

SubscribeService::SubscribeService() {
    setHandle(kHandle);
}

void SubscribeService::send(int which, const std::string& url) {
    which_ = which;
    InitOptionURL(url);
    sendPost();
}

void SubscribeService::addSubscribeWithBookId(const std::string& bookId) {
    send(kAdd, remindUrl() + "act=add&bid=" + bookId + "&user_id=" + ShelfRequestParams::userId() +
                   "&session=" + ShelfRequestParams::session());
}

void SubscribeService::delSubscribeWithBookId(const std::string& subscriptionId) {
    send(kDel, remindUrl() + "act=minus&user_id=" + ShelfRequestParams::userId() + "&id=" + subscriptionId +
                   "&session=" + ShelfRequestParams::session());
}

void SubscribeService::getAllSubscribeBooks() {
    send(kList, remindUrl() + "act=list&user_id=" + ShelfRequestParams::userId() +
                    "&session=" + ShelfRequestParams::session());
}

void SubscribeService::cancleUpdateWithBookId(const std::string& bookId) {
    send(kSeen, remindUrl() + "act=ilook&user_id=" + ShelfRequestParams::userId() + "&bid=" + bookId +
                    "&session=" + ShelfRequestParams::session());
}

void SubscribeService::parseXML(const std::string& text) {
    const xml::Element root = xml::Document::parse(text).root();
    if (!root) return;
    switch (which_) {
        case kAdd:
            if (const xml::Element state = root.child("state")) addResult_ = state.text();
            if (const xml::Element id = root.child("SubscriptionId")) subId_ = id.text();
            break;
        case kDel:
            if (const xml::Element state = root.child("state")) delResult_ = state.text();
            break;
        case kList: {
            dataArray_.clear();
            updater_number_ = 0;
            std::vector<std::shared_ptr<Item>> updated;
            std::vector<std::shared_ptr<Item>> others;
            for (const xml::Element& entry : root.children("Item")) {
                auto item = std::make_shared<Item>();
                item->setBagid(entry.optionalAttribute("id"));
                item->setItemId(entry.optionalAttribute("bookid"));
                item->setItemTitle(entry.optionalAttribute("bookTitle"));
                item->setBagname(entry.optionalAttribute("updateChapter"));
                item->setIslook(fnd::intValue32(entry.attribute("isUpdate")));
                if (item->islook() == 1) {
                    ++updater_number_;
                    updated.push_back(std::move(item));
                } else {
                    others.push_back(std::move(item));
                }
            }
            dataArray_ = std::move(updated);
            dataArray_.insert(dataArray_.end(), others.begin(), others.end());
            break;
        }
        default:
            break;
    }
}
