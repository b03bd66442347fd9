/*
 * Runs a script against the app through the driver, one command after another, and stops at the
 * first that fails. The whole text is parsed before anything runs, so a malformed line near the
 * end keeps even the first command from running. Each command then goes through one chain of name
 * comparisons, where its arguments are checked before the driver is called. A failure returns at
 * once with the line and a message, often with what is on screen added; a step that succeeds falls
 * out of the chain to the optional glyph check at the end of the loop.
 */
#include "host/ScriptRunner.h"

#include <algorithm>
#include <fstream>
#include <ostream>
#include <sstream>
#include <utility>

#include "gfx/MissingGlyphs.h"
#include "host/ScriptParser.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "ui/SmsComposer.h"

namespace host {

ScriptRunner::ScriptRunner(Driver& driver, std::filesystem::path shotsFolder, std::ostream& out)
    : driver_(driver), shots_(std::move(shotsFolder)), out_(out) {}

// Starts with a newline so that it can be put straight after a failure message. Each alert gets a
// line with its title, its message if it has one, and its buttons in brackets.
std::string ScriptRunner::onScreen() const {
    std::string out = "\n  on screen:";
    for (const auto& t : driver_.textsOnScreen()) out += " \"" + t + "\"";
    for (const auto& al : driver_.alerts()) {
        out += "\n  open alert: \"" + al.title + "\"";
        if (!al.message.empty()) out += " \"" + al.message + "\"";
        for (const auto& b : al.buttons) out += " [" + b + "]";
    }
    return out;
}

ScriptResult ScriptRunner::runFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {false, 0, "cannot read " + file.string()};
    std::stringstream ss;
    ss << in.rdbuf();
    return runText(ss.str());
}

ScriptResult ScriptRunner::runText(const std::string& script) {
    std::optional<ScriptParseError> perr;
    auto commands = parseScript(script, perr);
    if (perr) return {false, perr->line, perr->message};
    // Only what this run's screens draw counts.
    gfx::missingglyphs::take();

    for (const auto& c : commands) {
        // Puts the command's name before the reason, as in "wait: expects SECONDS".
        auto fail = [&](const std::string& why) { return ScriptResult{false, c.line, c.name + ": " + why}; };
        // Without a query set, the run is never interrupted. The query is asked only between
        // commands, so a long wait is not cut short from here.
        if (interrupted_ && interrupted_()) return ScriptResult{false, c.line, "interrupted"};
        // Gives nothing both for a missing argument and for one that is not a number, so callers
        // may ask for an index past the end. It ignores quotes: wait "2" is the same as wait 2.
        auto num = [&](size_t i) -> std::optional<double> {
            return i < c.args.size() ? numberArg(c.args[i]) : std::nullopt;
        };
        const auto& a = c.args;
        if (c.name == "tap") {
            // Only a quoted text counts here. An unquoted single word, as in tap OK, matches no
            // form and ends in the usage message below.
            if (a.size() == 1 && c.quoted[0]) {
                const auto matches = driver_.findDistinctByText(a[0]);
                if (matches.empty()) {
                    // A link of a web page is text on screen too, though no view of its own shows it.
                    if (!driver_.tapWebLink(a[0]))
                        return fail("no text \"" + a[0] + "\" on screen" + onScreen());
                } else if (matches.size() > 1) {
                    std::string which;
                    for (const auto& v : matches) which += "\n  " + driver_.describe(*v);
                    // Several matches fail the step rather than tapping the first, and each view
                    // is described so that the script can name one.
                    return fail("\"" + a[0] + "\" is shown by " + std::to_string(matches.size()) +
                                " views; tap one by label, tag or point:" + which);
                } else {
                    driver_.tap(matches.front());
                }
            } else if (a.size() == 2 && a[0] == "tag" && num(1)) {
                if (!driver_.tap(driver_.findByTag(int(*num(1))))) return fail("no view with tag " + a[1]);
            } else if (a.size() == 2 && a[0] == "label" && c.quoted[1]) {
                if (!driver_.tap(driver_.findByAccessibilityLabel(a[1])))
                    return fail("no view labelled \"" + a[1] + "\" on screen" + onScreen());
            } else if (a.size() == 2 && num(0) && num(1)) {
                const gfx::Point p{*num(0), *num(1)};
                // Checked before the tap, so a mistyped point is reported instead of going to the
                // driver.
                if (!ui::Screen::main().bounds().contains(p))
                    return fail("the point " + a[0] + " " + a[1] + " lies outside the screen");
                driver_.tap(p);
            } else {
                return fail("expects a text, label \"L\", tag N or two coordinates");
            }
        } else if (c.name == "drag") {
            if (a.size() != 5 || !num(0) || !num(1) || !num(2) || !num(3) || !num(4))
                return fail("expects X1 Y1 X2 Y2 SECONDS");
            driver_.drag({*num(0), *num(1)}, {*num(2), *num(3)}, *num(4));
        } else if (c.name == "type") {
            if (a.size() != 1) return fail("expects one text");
            driver_.type(a[0]);
        } else if (c.name == "key") {
            if (a.size() != 1) return fail("expects a key name");
            auto key = parseKey(a[0]);
            if (!key) return fail("unknown key " + a[0]);
            if (key->kind == ScriptKey::Kind::Return)
                driver_.pressReturn();
            else if (key->kind == ScriptKey::Kind::Backspace)
                driver_.deleteBackward();
            else
                driver_.pressEditKey(key->editKey, key->shift);
        } else if (c.name == "compose") {
            if (a.size() != 1) return fail("expects the pre-edit text");
            driver_.setMarkedText(a[0]);
        } else if (c.name == "wait") {
            if (a.size() != 1 || !num(0) || *num(0) < 0) return fail("expects SECONDS");
            driver_.advance(*num(0));
        } else if (c.name == "alert") {
            if (a.size() != 1) return fail("expects a button title or index");
            // Quotes decide between the two forms: alert 1 presses the button at index 1, while
            // alert "1" presses the one titled 1. An unquoted word that is not a number is still
            // taken as a title, and a fraction is cut off, so 1.9 means index 1.
            bool ok = (!c.quoted[0] && num(0)) ? driver_.pressAlertButtonAtIndex(int(*num(0)))
                                               : driver_.pressAlertButton(a[0]);
            if (!ok) return fail("no open alert with button " + a[0]);
        } else if (c.name == "sms") {
            static const std::pair<const char*, dev::MessageComposeResult> kAnswers[] = {
                {"sent", dev::MessageComposeResult::Sent},
                {"failed", dev::MessageComposeResult::Failed},
                {"cancelled", dev::MessageComposeResult::Cancelled}};
            const dev::MessageComposeResult* answer = nullptr;
            // The argument count is tested inside the loop, so a missing or extra argument leaves
            // answer null just as an unknown word does. The pointer goes into the static table and
            // stays valid after the loop.
            for (const auto& [name, result] : kAnswers)
                if (a.size() == 1 && a[0] == name) answer = &result;
            if (!answer) return fail("expects sent, failed or cancelled");
            if (!driver_.answerSms(*answer)) return fail("no text-message composer on screen");
        } else if (c.name == "background") {
            driver_.background();
        } else if (c.name == "foreground") {
            driver_.foreground();
        } else if (c.name == "push") {
            if (a.size() != 1 || !driver_.push(a[0])) return fail("expects a JSON payload");
        } else if (c.name == "shot") {
            if (a.size() != 1) return fail("expects a name");
            // Keeps the picture inside the shots folder: joining an absolute path to shots_ would
            // replace the folder, and ".." could lead out of it. Two dots anywhere are refused,
            // even in a name such as a..b.
            if (a[0].find('/') != std::string::npos || a[0].find("..") != std::string::npos)
                return fail("a shot name is a plain file name");
            // The error code keeps create_directories from throwing. It is not looked at, as the
            // screenshot's own result decides whether the step fails.
            std::error_code ec;
            std::filesystem::create_directories(shots_, ec);
            auto file = shots_ / (a[0] + ".png");
            if (!driver_.screenshot(file.string())) return fail("cannot write " + file.string());
        } else if (c.name == "dump") {
            out_ << driver_.dump();
        } else if (c.name == "expect") {
            bool negate = !a.empty() && a[0] == "no";
            // k is the index of the word saying what to look for, so the checks below serve both
            // forms: in expect no text "X" it is 1 and X is a[2], without "no" it is 0 and X is
            // a[1].
            size_t k = negate ? 1 : 0;
            if (a.size() <= k) return fail("expects what to look for");
            const std::string& what = a[k];
            if (what == "text") {
                if (a.size() != k + 2) return fail("expects a text");
                bool found = driver_.findByText(a[k + 1]) != nullptr;
                // The two are equal in both failing cases: found although "no" was given, or not
                // found although it was expected.
                if (found == negate)
                    return fail((negate ? "text \"" + a[k + 1] + "\" is on screen"
                                        : "text \"" + a[k + 1] + "\" is not on screen") +
                                onScreen());
            } else if (what == "label") {
                if (a.size() != k + 2) return fail("expects a label");
                bool found = driver_.findByAccessibilityLabel(a[k + 1]) != nullptr;
                if (found == negate)
                    return fail((negate ? "a view labelled \"" + a[k + 1] + "\" is on screen"
                                        : "no view labelled \"" + a[k + 1] + "\" on screen") +
                                onScreen());
            } else if (what == "alert") {
                auto open = driver_.alerts();
                // A bare expect no alert demands that none is open. With a title after it, other
                // alerts may stay open and only that one counts.
                if (negate && a.size() == k + 1) {
                    if (!open.empty())
                        return fail("an alert \"" + open.back().title + "\" is open" + onScreen());
                } else {
                    if (a.size() != k + 2) return fail("expects an alert title");
                    bool found = false;
                    // An alert's message matches as well as its title, each compared as a whole.
                    for (auto& al : open) found = found || al.title == a[k + 1] || al.message == a[k + 1];
                    if (found == negate)
                        return fail((negate ? "alert \"" + a[k + 1] + "\" is open"
                                            : "no alert \"" + a[k + 1] + "\"") +
                                    onScreen());
                }
            } else if (what == "opened") {
                if (a.size() != k + 2) return fail("expects a URL");
                const auto& opened = ui::Application::shared().openedURLs();
                // The URL must match exactly; part of an address is not enough.
                bool found = std::find(opened.begin(), opened.end(), a[k + 1]) != opened.end();
                if (found == negate)
                    return fail(negate ? "\"" + a[k + 1] + "\" was opened"
                                       : "\"" + a[k + 1] + "\" was not opened");
            } else {
                return fail("unknown expectation " + what);
            }
        } else {
            return fail("unknown command");
        }
        // The screen after each step is drawn, as a window would show it: a character that none of the
        // app's fonts has would be a box of its code there.
        if (!checksGlyphs_) continue;
        // Reached only by steps that succeeded, so a failed command keeps its own message. Drawing
        // comes first because it is what records the missing characters that are then taken.
        driver_.drawScreen();
        if (const auto missing = gfx::missingglyphs::take(); !missing.empty())
            return fail("the screen draws characters none of the app's fonts has: " +
                        gfx::missingglyphs::describe(missing) + onScreen());
    }
    // A default result means success, so a script with no commands passes too.
    return {};
}

}  // namespace host
