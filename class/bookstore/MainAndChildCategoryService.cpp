/*
 * Requests the category table and turns the reply into two parallel lists, where the children at
 * an index of childArr_ belong to the main category at the same index of mainArr_. Rows of both
 * kinds share one item type, with the other kind's fields left unset.
 */
#include "bookstore/MainAndChildCategoryService.h"

#include "xml/XmlElement.h"

MainAndChildCategoryService::MainAndChildCategoryService() {
    setHandle(kHandle);
}

void MainAndChildCategoryService::getData() {
    InitCommonParamsWithURL("bc_category.php", QueryParams().add("dynamic", "true"));
    sendPost();
}

ServiceBase::ReplyForm MainAndChildCategoryService::replyForm() const {
    return {"root", {}, {"mainCategary"}};
}

void MainAndChildCategoryService::parseReply(const xml::Element& root) {
    if (!root) return;
    for (const xml::Element& main : root.children("mainCategary")) {
        auto row = std::make_shared<MainAndChildCategoryItem>();
        row->mainCategoryName = main.optionalAttribute("mainCategaryName");
        row->mainCategoryCid = main.optionalAttribute("mainCid");
        mainArr_.push_back(std::move(row));
        std::vector<std::shared_ptr<MainAndChildCategoryItem>> children;
        for (const xml::Element& child : main.children("childCatagary")) {
            auto item = std::make_shared<MainAndChildCategoryItem>();
            item->childCategoryName = child.optionalAttribute("childCatagaryName");
            item->childCategoryCid = child.optionalAttribute("childCid");
            children.push_back(std::move(item));
        }
        // Added even when it is empty: a main category without children still needs its place, or
        // later indexes would no longer match.
        childArr_.push_back(std::move(children));
    }
}
