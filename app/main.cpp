// folia-reader: the app in an SDL window, or headless running a driver script on the manual clock.
//
//   folia-reader [--home DIR] [--config FILE] [--tall]
//   folia-reader [--home DIR] [--config FILE] [--tall] --headless --script FILE --shots DIR [--check-glyphs]
//     --check-glyphs draws the screen after every step and fails the step after which it shows a
//     character none of the app's fonts has (the end-to-end runs use it)
//   folia-reader [--home DIR] --push JSON   hands a remote notification to the window running on DIR
#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "bookstore/ColorLabel.h"
#include "device/Device.h"
#include "device/Push.h"
#include "foundation/Defaults.h"
#include "foundation/Json.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "gfx/TextMeasurer.h"
#include "host/Driver.h"
#include "host/Headless.h"
#include "host/ScriptRunner.h"
#include "host/Services.h"
#include "host/WindowHost.h"
#include "net/NetworkLibrary.h"
#include "service/OperatorConfig.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace {

struct Options {
    std::string home;
    std::string config;
    bool tall = false;
    bool headless = false;
    bool checkGlyphs = false;
    std::string script;
    std::string shots;
    std::string push;
    bool pushGiven = false;
};

int usage() {
    std::fprintf(stderr,
                 "usage: folia-reader [--home DIR] [--config FILE] [--tall] "
                 "[--headless --script FILE --shots DIR [--check-glyphs]]\n"
                 "       folia-reader [--home DIR] --push JSON\n");
    return 2;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        if (a == "--home") {
            if (!value(o.home)) return false;
        } else if (a == "--config") {
            if (!value(o.config)) return false;
        } else if (a == "--script") {
            if (!value(o.script)) return false;
        } else if (a == "--shots") {
            if (!value(o.shots)) return false;
        } else if (a == "--push") {
            if (!value(o.push)) return false;
            o.pushGiven = true;
        } else if (a == "--tall") {
            o.tall = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--check-glyphs") {
            o.checkGlyphs = true;
        } else {
            return false;
        }
    }
    if (o.headless && o.script.empty()) return false;
    if (o.checkGlyphs && !o.headless) return false;
    if (o.pushGiven && (o.headless || o.tall || !o.config.empty())) return false;
    return true;
}

std::string defaultHome() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome) return std::string(dataHome) + "/folia-reader";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/folia-reader";
}

// Launches the app the way the phone's application main does: the delegate class named, then launch.
void launchApp() {
    auto& app = ui::Application::shared();
    app.setDelegate(std::make_shared<AppDelegate>());
    app.launch();
}

// What the text system measured in earlier runs, taken back so that a returning reader's start measures
// only what it has not met before; kept again at the end of a run that measured anything new. The file
// is a cache: lost or damaged, it is measured again.
class KeptMeasures {
public:
    KeptMeasures() {
        std::string bytes;
        if (fnd::Paths::readFile(file(), bytes) && !gfx::TextMeasurer::shared().takeKept(bytes))
            fnd::Paths::removeFile(file());
    }
    ~KeptMeasures() {
        auto& measurer = gfx::TextMeasurer::shared();
        if (!measurer.measuredSinceKept()) return;
        const std::string bytes = measurer.kept();
        if (!bytes.empty()) fnd::Paths::atomicWrite(file(), bytes, 0600, fnd::Paths::Durability::Unsynced);
    }
    KeptMeasures(const KeptMeasures&) = delete;
    KeptMeasures& operator=(const KeptMeasures&) = delete;

private:
    static std::filesystem::path file() { return AppDelegate::keptMeasuresFile(); }
};

// Ctrl+C or a polite kill during a script: the run stops at the next command and the app quits the way
// it always does, so that what it saves on leaving is saved.
volatile std::sig_atomic_t interruptSignal = 0;

void noteInterrupt(int signal) {
    interruptSignal = signal;
}

int runHeadless(const Options& o) {
    host::Headless headless(host::HeadlessOptions{.tall = o.tall});
    host::connectDeviceServices();
    // Scripts read the search results' highlighted names like any label.
    host::Driver::addTextReader([](const ui::View& view) -> std::optional<std::string> {
        if (auto label = dynamic_cast<const ColorLabel*>(&view)) return label->text();
        return std::nullopt;
    });
    launchApp();
    std::filesystem::path shots =
        o.shots.empty() ? std::filesystem::current_path() : std::filesystem::path(o.shots);
    std::error_code ec;
    std::filesystem::create_directories(shots, ec);
    host::ScriptRunner runner(headless.driver(), shots, std::cout);
    std::signal(SIGINT, noteInterrupt);
    std::signal(SIGTERM, noteInterrupt);
    runner.setInterruptQuery([] { return interruptSignal != 0; });
    runner.setChecksGlyphs(o.checkGlyphs);
    auto result = runner.runFile(o.script);
    if (interruptSignal != 0) {
        std::fprintf(stderr, "folia-reader: interrupted at line %d\n", result.failedLine);
    } else if (!result.ok) {
        std::fprintf(stderr, "script failed at line %d: %s\n", result.failedLine, result.message.c_str());
    }
    ui::Application::shared().terminate();
    ui::Application::shared().reset();
    if (interruptSignal != 0) return 128 + interruptSignal;
    return result.ok ? 0 : 1;
}

// The payload goes to the window host listening on the same home; a headless run does not listen.
int sendPush(const Options& o) {
    auto payload = fnd::parseJson(o.push);
    if (!payload || !payload->isDict()) {
        std::fprintf(stderr, "folia-reader: the push payload is not a JSON object\n");
        return 2;
    }
    if (!dev::Push::sendToRunningInstance(o.push)) {
        std::fprintf(stderr, "folia-reader: no running instance listens on %s\n",
                     dev::Push::socketPath().c_str());
        return 1;
    }
    return 0;
}

int runWindow(const Options& o) {
    ui::Screen::main().setTall(o.tall);
    host::Driver driver;
    host::WindowHostOptions options;
    options.heightPoints = o.tall ? 568 : 480;
    host::WindowHost window(options, driver, [](gfx::Canvas& canvas) {
        if (auto key = ui::Window::keyWindow()) key->renderScreen(canvas);
    });
    if (!window.open()) return 1;
    window.setIdleTimerDisabledQuery([] { return ui::Application::shared().isIdleTimerDisabled(); });
    host::connectDeviceServices();
    ui::Application::shared().setDesktopOpenerEnabled(true);
    if (!dev::Push::shared().startListening())
        std::fprintf(stderr, "folia-reader: cannot listen for pushes on %s\n",
                     dev::Push::socketPath().c_str());
    launchApp();
    int status = window.run();
    dev::Push::shared().stopListening();
    ui::Application::shared().terminate();
    ui::Application::shared().reset();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread starts: the HTTP library's set-up is not for two threads at once, and its
    // clean-up, at exit, comes after every thread that sends requests has been joined.
    net::startNetworkLibrary();
    // Pictures and screen surfaces (megabytes each) come and go with the screens. Mapped on their own
    // they go back to the system when freed; the C library's rising threshold would put them in the heap
    // after the first is freed, and a heap keeps the freed middle it cannot give back.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    Options o;
    if (!parse(argc, argv, o)) return usage();
    std::error_code ec;
    std::filesystem::path home = o.home.empty() ? defaultHome() : o.home;
    std::filesystem::create_directories(home, ec);
    if (ec) {
        std::fprintf(stderr, "folia-reader: cannot use the home folder %s\n", home.c_str());
        return 1;
    }
    std::filesystem::permissions(home, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    fnd::Paths::setHome(home);
    if (o.pushGiven) return sendPush(o);
    fnd::Defaults::resetStandard();
    if (!o.config.empty()) {
        std::string error;
        if (!OperatorConfig::useFile(o.config, &error)) {
            std::fprintf(stderr, "folia-reader: cannot use the configuration %s: %s\n", o.config.c_str(),
                         error.c_str());
            return 1;
        }
    }
    // The device facts come from the same file's "device" dictionary.
    std::filesystem::path configFile =
        o.config.empty() ? fnd::Paths::resources() / "config.plist" : std::filesystem::path(o.config);
    std::string deviceError;
    if (!dev::Device::current().configureFromFile(configFile, &deviceError))
        std::fprintf(stderr, "folia-reader: device configuration: %s\n", deviceError.c_str());
    ui::Application::shared().setOpensURLs(dev::Device::current().opensURLs());
    KeptMeasures measures;
    return o.headless ? runHeadless(o) : runWindow(o);
}
