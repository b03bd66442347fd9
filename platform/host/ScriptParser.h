#pragma once
// Reads driver scripts: one command a line, words separated by white space, texts in double quotes
// (with \" and \\ escapes), "#" starting a comment line. The last word of a `push` line is the rest of
// the line (a JSON payload).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/KeyboardInput.h"

namespace host {

struct ScriptCommand {
    int line = 0;
    std::string name;               // "tap", "drag", "wait", ...
    std::vector<std::string> args;  // words and unquoted texts
    std::vector<bool> quoted;       // whether each argument was quoted
};

struct ScriptParseError {
    int line = 0;
    std::string message;
};

// Parses a whole script; on the first malformed line returns the error instead.
std::vector<ScriptCommand> parseScript(std::string_view text, std::optional<ScriptParseError>& error);

// A `key` command's key: "return", "backspace", "left", "right", "home", "end", each of those four
// with "shift+" before it (extending the selection), "ctrl+a", "ctrl+c", "ctrl+x", "ctrl+v".
struct ScriptKey {
    enum class Kind { Return, Backspace, Edit };
    Kind kind = Kind::Edit;
    ui::EditKey editKey = ui::EditKey::Left;
    bool shift = false;
};
std::optional<ScriptKey> parseKey(const std::string& word);

// A number argument, or nothing when the word is not a number.
std::optional<double> numberArg(const std::string& word);

}  // namespace host
