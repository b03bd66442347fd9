/*
 * Builds the four requests about followed books and stores what their answers bring. Each public
 * call gathers its parameters and goes through send(), which notes the kind of request in which_.
 * replyForm() and parseReply() later switch on that number, so a reply is read as the kind noted
 * last.
 */
#include "shelf/SubscribeService.h"

#include "foundation/TextValue.h"
#include "shelf/ShelfRequestParams.h"
#include "util/Utils.h"
#include "xml/XmlElement.h"

namespace {

std::string remindUrl() {
    return "http://" + Utils::getDefaultPathOfIndex(1) + "/reader/bc_reader_update_remind.php";
}

}  // namespace

SubscribeService::SubscribeService() {
    setHandle(kHandle);
}

// which_ is set before the post goes out, so that a reply finds its kind already in place however
// soon it comes.
void SubscribeService::send(int which, const QueryParams& query) {
    which_ = which;
    InitOptionURL(remindUrl(), query);
    sendPost();
}

void SubscribeService::addSubscribeWithBookId(const std::string& bookId) {
    send(kAdd, QueryParams()
                   .add("act", "add")
                   .add("bid", bookId)
                   .add("user_id", ShelfRequestParams::userId())
                   .add("session", ShelfRequestParams::session()));
}

void SubscribeService::delSubscribeWithBookId(const std::string& subscriptionId) {
    send(kDel, QueryParams()
                   .add("act", "minus")
                   .add("user_id", ShelfRequestParams::userId())
                   .add("id", subscriptionId)
                   .add("session", ShelfRequestParams::session()));
}

void SubscribeService::getAllSubscribeBooks() {
    send(kList, QueryParams()
                    .add("act", "list")
                    .add("user_id", ShelfRequestParams::userId())
                    .add("session", ShelfRequestParams::session()));
}

void SubscribeService::cancleUpdateWithBookId(const std::string& bookId) {
    send(kSeen, QueryParams()
                    .add("act", "ilook")
                    .add("user_id", ShelfRequestParams::userId())
                    .add("bid", bookId)
                    .add("session", ShelfRequestParams::session()));
}

ServiceBase::ReplyForm SubscribeService::replyForm() const {
    // A follow and an unfollow answer with their state; the list is the root's items, and the answer to
    // a seen mark is not read.
    if (which_ == kAdd || which_ == kDel) return {"root", {}, {"state"}};
    return {"root", {}, {}};
}

void SubscribeService::parseReply(const xml::Element& root) {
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
            // The list is replaced, not added to: a reply without Item elements leaves it empty
            // and the count at 0.
            dataArray_.clear();
            updater_number_ = 0;
            // Two lists keep the reply's order inside each group. Books A, B, C, D with isUpdate
            // 0, 1, 0, 1 come out as B, D, A, C, and updater_number_ is 2.
            std::vector<std::shared_ptr<Item>> updated;
            std::vector<std::shared_ptr<Item>> others;
            for (const xml::Element& entry : root.children("Item")) {
                auto item = std::make_shared<Item>();
                // Item's fields are borrowed here: the entry's id lands in the bag id and
                // updateChapter in the bag name, so users of dataArray() must read them from
                // there.
                item->setBagid(entry.optionalAttribute("id"));
                item->setItemId(entry.optionalAttribute("bookid"));
                item->setItemTitle(entry.optionalAttribute("bookTitle"));
                item->setBagname(entry.optionalAttribute("updateChapter"));
                item->setIslook(fnd::intValue32(entry.attribute("isUpdate")));
                // Exactly 1 counts as updated; another number puts the book with the rest. The
                // test must come before the moves below, which empty item.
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
