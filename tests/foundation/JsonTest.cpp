/*
 * Feeds text to fnd::parseJson and checks both outcomes: a tree read through find and arrayItems,
 * or an empty result for malformed input.
 */
#include <gtest/gtest.h>

#include "foundation/Json.h"

namespace {

TEST(JsonTest, ReadsAPushPayloadIntoDictionaries) {
    auto v = fnd::parseJson(R"( {"aps": {"badge": 3, "alert": "更新\u4e86", "sound": null},
                                 "ids": [1, 2.5, true, "x"]} )");
    ASSERT_TRUE(v);
    auto* aps = v->find("aps");
    ASSERT_TRUE(aps && aps->isDict());
    EXPECT_EQ(*aps->find("badge")->integer(), 3);
    EXPECT_EQ(*aps->find("alert")->string(), "更新了");
    // A JSON null still answers string(), with empty text.
    EXPECT_EQ(*aps->find("sound")->string(), "");
    auto* ids = v->find("ids")->arrayItems();
    ASSERT_EQ(ids->size(), 4u);
    EXPECT_DOUBLE_EQ(*(*ids)[1].real(), 2.5);
    EXPECT_TRUE(*(*ids)[2].boolean());
}

TEST(JsonTest, MalformedTextGivesNothing) {
    for (const char* bad :
         {"", "{", "{\"a\":}", "[1,]", "{\"a\":1} x", "\"\\q\"", "tru", "-", "\"unterminated", "{\"a\" 1}"}) {
        EXPECT_FALSE(fnd::parseJson(bad)) << bad;
    }
    // The brackets balance, so the nesting of 200 levels is the only reason to refuse this.
    std::string deep(200, '[');
    EXPECT_FALSE(fnd::parseJson(deep + std::string(200, ']')));
}

}  // namespace
