#pragma once
// Runs a driver script (see ScriptParser.h) against the app in the headless host:
//   tap "书架" | tap label "L" | tap tag N | tap X Y          drag X1 Y1 X2 Y2 SECONDS
//   type "abc"                            key return | key backspace
//   key left | right | home | end (each also shift+...) | ctrl+a | ctrl+c | ctrl+x | ctrl+v
//   compose "pre-edit text" (the input method's composition; compose "" ends it)
//   wait SECONDS                          alert "确定" | alert INDEX
//   background | foreground               push {"aps":{"badge":3}}
//   shot NAME                             dump
//   sms sent | sms failed | sms cancelled (answers the text-message composer on screen)
//   expect text "X" | expect no text "X" | expect label "L" | expect no label "L"
//   expect alert "TITLE" | expect no alert
//   expect opened "URL" | expect no opened "URL" (whether the app asked to open the URL)
// Coordinates are screen points, durations seconds. `tap "X"` needs exactly one view showing the text
// X as its whole text, as `expect text` does; a point off the screen fails. A failed command or
// expectation stops the run and reports its line, with the texts on screen and the open alerts. With
// the glyph check on, the screen is drawn after every step, as a window would show it, and a step after
// which it draws a character none of the app's fonts has (a box of the character's code) fails too,
// naming the characters. The check is for test runs: drawing every step costs a run its speed.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>

#include "host/Driver.h"

namespace host {

struct ScriptResult {
    bool ok = true;
    int failedLine = 0;
    std::string message;
};

class ScriptRunner {
public:
    ScriptRunner(Driver& driver, std::filesystem::path shotsFolder, std::ostream& out);
    ScriptResult runText(const std::string& script);
    ScriptResult runFile(const std::filesystem::path& file);
    // Asked before each command; when it answers true the run stops there as interrupted (Ctrl+C).
    void setInterruptQuery(std::function<bool()> query) { interrupted_ = std::move(query); }
    // Off by default.
    void setChecksGlyphs(bool on) { checksGlyphs_ = on; }

private:
    // What was on screen, for the message of a failed step.
    std::string onScreen() const;

    Driver& driver_;
    std::filesystem::path shots_;
    std::ostream& out_;
    std::function<bool()> interrupted_;
    bool checksGlyphs_ = false;
};

}  // namespace host
