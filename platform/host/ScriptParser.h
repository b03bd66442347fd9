#pragma once
// Reads driver scripts: one command a line, words separated by white space, texts in double quotes
// (with \" and \\ escapes), "#" starting a comment line. The last word of a `push` line is the rest of
// the line (a JSON payload).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A number argument, or nothing when the word is not a number.
std::optional<double> numberArg(const std::string& word);

}  // namespace host
