/*
 * Checks three ways a script's text is read: a whole script into commands, one word into a number,
 * and one word into a key. Each takes a plain string, so no host or screen is started. A failed
 * parse reports through the optional passed in, while a bad number or key comes back as an empty
 * result.
 */
#include <gtest/gtest.h>

#include "host/ScriptParser.h"

namespace {

TEST(ScriptParserTest, ReadsWordsTextsCommentsAndPushPayloads) {
    std::optional<host::ScriptParseError> err;
    auto cmds = host::parseScript(
        "# first start\n"
        "tap \"书架\"\n"
        "\n"
        "  drag 300 240 20 240 0.3\r\n"
        "type \"say \\\"hi\\\" \\\\ ok\"\n"
        "push {\"aps\":{\"badge\":3}}  \n"
        "expect no text \"加载中...\"",
        err);
    ASSERT_FALSE(err);
    ASSERT_EQ(cmds.size(), 5u);
    EXPECT_EQ(cmds[0].line, 2);
    EXPECT_EQ(cmds[0].name, "tap");
    EXPECT_EQ(cmds[0].args, std::vector<std::string>{"书架"});
    EXPECT_TRUE(cmds[0].quoted[0]);
    EXPECT_EQ(cmds[1].line, 4);
    EXPECT_EQ(cmds[1].args, (std::vector<std::string>{"300", "240", "20", "240", "0.3"}));
    EXPECT_EQ(cmds[2].args, std::vector<std::string>{"say \"hi\" \\ ok"});
    // The payload is one argument with its own quotes kept, and the spaces after it are dropped.
    EXPECT_EQ(cmds[3].args, std::vector<std::string>{"{\"aps\":{\"badge\":3}}"});
    EXPECT_EQ(cmds[4].line, 7);
    EXPECT_EQ(cmds[4].args, (std::vector<std::string>{"no", "text", "加载中..."}));
}

TEST(ScriptParserTest, UnterminatedTextNamesItsLine) {
    std::optional<host::ScriptParseError> err;
    auto cmds = host::parseScript("wait 1\ntap \"open\n", err);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->line, 2);
    EXPECT_TRUE(cmds.empty());
}

TEST(ScriptParserTest, NumbersAreWholeWordsOnly) {
    EXPECT_EQ(host::numberArg("1.5"), 1.5);
    EXPECT_EQ(host::numberArg("-20"), -20);
    EXPECT_FALSE(host::numberArg("1.5s"));
    EXPECT_FALSE(host::numberArg(""));
}

TEST(ScriptParserTest, KeyNamesMapToEditingKeys) {
    using K = ui::EditKey;
    using Kind = host::ScriptKey::Kind;
    struct Case {
        const char* word;
        Kind kind;
        K key;
        bool shift;
    } cases[] = {{"return", Kind::Return, K::Left, false},    {"backspace", Kind::Backspace, K::Left, false},
                 {"left", Kind::Edit, K::Left, false},        {"shift+left", Kind::Edit, K::Left, true},
                 {"right", Kind::Edit, K::Right, false},      {"shift+right", Kind::Edit, K::Right, true},
                 {"home", Kind::Edit, K::Home, false},        {"shift+end", Kind::Edit, K::End, true},
                 {"ctrl+a", Kind::Edit, K::SelectAll, false}, {"ctrl+c", Kind::Edit, K::Copy, false},
                 {"ctrl+x", Kind::Edit, K::Cut, false},       {"ctrl+v", Kind::Edit, K::Paste, false}};
    for (const auto& c : cases) {
        auto k = host::parseKey(c.word);
        ASSERT_TRUE(k) << c.word;
        EXPECT_EQ(k->kind, c.kind) << c.word;
        // Return and Backspace carry no editing key, so the Left in their rows only fills the
        // field and is not compared.
        if (c.kind == Kind::Edit) {
            EXPECT_EQ(k->editKey, c.key) << c.word;
            EXPECT_EQ(k->shift, c.shift) << c.word;
        }
    }
    // Shift goes with neither ctrl nor return, and names are matched by case.
    for (const char* bad : {"shift+ctrl+a", "shift+return", "ctrl+z", "Left", ""})
        EXPECT_FALSE(host::parseKey(bad)) << bad;
}

}  // namespace
