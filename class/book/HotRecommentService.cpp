#include "book/HotRecommentService.h"

#include "codec/Escape.h"
#include "foundation/Defaults.h"
#include "util/Utils.h"
#include "xml/XmlDocument.h"

namespace {

std::optional<std::string> attributeOf(const xml::Element& element, const char* name) {
    if (!element.hasAttribute(name)) return std::nullopt;
    return element.attribute(name);
}

}  // namespace

HotRecommentService::HotRecommentService() {
    setHandle(kHandle);
}

void HotRecommentService::getDataPageSize(const std::string& startTime, const std::string& pageSize) {
    std::string user = fnd::Defaults::standard().stringForKey("userid").value_or("");
    if (user.empty()) user = "8000000";
    using codec::escapeQueryValue;
    InitOptionURL("http://" + Utils::getDefaultPathOfIndex(0) +
                  "/reader/comment/bc_reader_comment_wall.php?starttime=" + escapeQueryValue(startTime) +
                  "&pagesize=" + escapeQueryValue(pageSize) + "&user_id=" + escapeQueryValue(user));
    sendPost();
}

void HotRecommentService::parseXML(const std::string& text) {
    hotRecommentArr.clear();
    const xml::Element root = xml::Document::parse(text).root();
    replyParsed = static_cast<bool>(root);
    if (!root) return;
    for (const xml::Element& one : root.children("Comment")) {
        auto item = std::make_shared<HotRecommentItem>();
        item->bookId = attributeOf(one, "BookId");
        item->bookName = attributeOf(one, "BookName");
        item->userName = attributeOf(one, "UserName");
        item->userId = attributeOf(one, "UserId");
        item->content = attributeOf(one, "Content");
        item->time = attributeOf(one, "Time");
        hotRecommentArr.push_back(std::move(item));
    }
}
