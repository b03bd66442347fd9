/*
 * Splits script text into commands, each a name with its arguments, and turns single argument
 * words into keys or numbers. parseScript goes line by line and checks only that quoted texts are
 * closed; whether a command exists or has the right arguments is left to the code that runs it.
 * That code can pass an argument to parseKey or numberArg, which give nothing when the word does
 * not fit.
 */
#include "host/ScriptParser.h"

#include <cstdlib>
#include <utility>

namespace host {

namespace {
// Counting '\r' as space lets a script with CRLF line ends parse like any other.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}
}  // namespace

std::optional<ScriptKey> parseKey(const std::string& word) {
    if (word == "return") return ScriptKey{ScriptKey::Kind::Return};
    if (word == "backspace") return ScriptKey{ScriptKey::Kind::Backspace};
    static const std::pair<const char*, ui::EditKey> kMoves[] = {{"left", ui::EditKey::Left},
                                                                 {"right", ui::EditKey::Right},
                                                                 {"home", ui::EditKey::Home},
                                                                 {"end", ui::EditKey::End}};
    static const std::pair<const char*, ui::EditKey> kCommands[] = {{"ctrl+a", ui::EditKey::SelectAll},
                                                                    {"ctrl+c", ui::EditKey::Copy},
                                                                    {"ctrl+x", ui::EditKey::Cut},
                                                                    {"ctrl+v", ui::EditKey::Paste}};
    // Compared with the whole word before any prefix is cut, so shift+ctrl+a matches nothing.
    for (const auto& [name, key] : kCommands)
        if (word == name) return ScriptKey{ScriptKey::Kind::Edit, key, false};
    // For shift+left, rest becomes "left" and shift is true; shift+return finds no match, as only
    // the moves are tried with the prefix cut.
    bool shift = word.starts_with("shift+");
    std::string rest = shift ? word.substr(6) : word;
    for (const auto& [name, key] : kMoves)
        if (rest == name) return ScriptKey{ScriptKey::Kind::Edit, key, shift};
    return std::nullopt;
}

std::optional<double> numberArg(const std::string& word) {
    if (word.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(word.c_str(), &end);
    // strtod stops at the first character it cannot use, so 2.5 passes and 2.5s gives nothing.
    if (end != word.c_str() + word.size()) return std::nullopt;
    return v;
}

std::vector<ScriptCommand> parseScript(std::string_view text, std::optional<ScriptParseError>& error) {
    std::vector<ScriptCommand> out;
    error.reset();
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        size_t i = 0;
        while (i < line.size() && isSpace(line[i])) ++i;
        if (i == line.size() || line[i] == '#') {
            if (nl == text.size()) break;
            continue;
        }
        ScriptCommand cmd;
        cmd.line = lineNo;
        while (i < line.size() && !isSpace(line[i])) cmd.name.push_back(line[i++]);
        while (i < line.size()) {
            while (i < line.size() && isSpace(line[i])) ++i;
            if (i == line.size()) break;
            // The payload stays raw, with its quotes and inner spaces, and only trailing space is
            // cut. A bare push gets no argument.
            if (cmd.name == "push") {
                std::string rest(line.substr(i));
                while (!rest.empty() && isSpace(rest.back())) rest.pop_back();
                cmd.args.push_back(rest);
                cmd.quoted.push_back(false);
                break;
            }
            std::string word;
            bool quoted = false;
            if (line[i] == '"') {
                quoted = true;
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    char c = line[i++];
                    // The next character is taken as it is, so \n in a text gives a plain n.
                    if (c == '\\' && i < line.size()) {
                        word.push_back(line[i++]);
                    } else if (c == '"') {
                        closed = true;
                        break;
                    } else {
                        word.push_back(c);
                    }
                }
                // A text cannot run on to the next line. The commands parsed so far are dropped as
                // well, so a script with an error yields none.
                if (!closed) {
                    error = ScriptParseError{lineNo, "unterminated text"};
                    return {};
                }
            } else {
                while (i < line.size() && !isSpace(line[i])) word.push_back(line[i++]);
            }
            // args and quoted grow together, so quoted[i] belongs to args[i].
            cmd.args.push_back(std::move(word));
            cmd.quoted.push_back(quoted);
        }
        out.push_back(std::move(cmd));
        if (nl == text.size()) break;
    }
    return out;
}

}  // namespace host
