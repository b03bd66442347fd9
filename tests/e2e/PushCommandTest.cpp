// `folia-reader --push JSON` run as a program against a listener of the same home, as the window host
// runs one; the headless host does not listen, so its absence is the failing case.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "device/Push.h"
#include "foundation/PlistValue.h"
#include "tests/support/Spin.h"
#include "tests/support/TempHome.h"

extern char** environ;

namespace folia::test {
namespace {

// The status stays -1 when the pipe or the program could not be started, or when a signal ended
// the program, so it never matches the exit codes expected below.
struct Outcome {
    int status = -1;
    std::string errors;
};

// Runs the reader to its end with args and collects what it writes to standard error through a
// pipe.
Outcome runReader(const std::vector<std::string>& args) {
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the program, apart from the copy made as its
    // standard error below: dup2 does not carry the flag over.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    std::vector<std::string> all{FOLIA_READER};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of all, which must not be changed or resized until the
    // program has been spawned.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, FOLIA_READER, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // The parent's write end is closed by now. While it was open, read would never report the end
    // of the output. Reading comes before waiting, because a program that fills the pipe would
    // block and never exit.
    Outcome out;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) out.errors.append(buffer, size_t(n));
    ::close(pipeFds[0]);
    // Without a child there is nothing to wait for, and the read loop ended at once for want of a
    // writer.
    if (spawned != 0) return out;
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) out.status = WEXITSTATUS(status);
    return out;
}

class PushCommandTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so got still exists while listening stops and the
    // handler that captures this is dropped.
    ~PushCommandTest() override {
        dev::Push::shared().stopListening();
        dev::Push::shared().setDeliveryHandler(nullptr);
    }

    // Listens the way the window host does, recording each payload that arrives.
    void listen() {
        dev::Push::shared().setDeliveryHandler(
            [this](const fnd::PlistValue& payload) { got.push_back(payload); });
        ASSERT_TRUE(dev::Push::shared().startListening());
    }

    TempHome home;
    std::vector<fnd::PlistValue> got;
};

TEST_F(PushCommandTest, WithNoInstanceListeningItExitsWithOneAndSaysSo) {
    // The command is given the same home as the fixture, which is how it would find a listener
    // there.
    const Outcome out = runReader({"--home", home.path().string(), "--push", R"({"aps":{"badge":3}})"});
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.errors.find("no running instance"), std::string::npos) << out.errors;
}

TEST_F(PushCommandTest, AListeningInstanceGetsThePayloadAndTheCommandExitsWithZero) {
    listen();
    const Outcome out =
        runReader({"--home", home.path().string(), "--push", R"({"aps":{"alert":"新书上架","badge":3}})"});
    EXPECT_EQ(out.status, 0) << out.errors;
    // The command's exit does not prove that the handler has run here, so the test waits for the
    // payload to arrive.
    ASSERT_TRUE(spinUntil([&] { return !got.empty(); }));
    ASSERT_EQ(got.size(), 1u);
    const fnd::PlistValue* aps = got[0].find("aps");
    ASSERT_TRUE(aps);
    ASSERT_TRUE(aps->find("alert") && aps->find("badge"));
    EXPECT_EQ(*aps->find("alert")->string(), "新书上架");
    EXPECT_EQ(*aps->find("badge")->integer(), 3);
}

TEST_F(PushCommandTest, APayloadThatIsNotAJsonObjectIsRefusedBeforeSending) {
    listen();
    // In turn: nothing, no JSON, JSON that is an array, and an object cut short.
    for (const char* payload : {"", "nope", "[1,2]", R"({"aps":)"}) {
        const Outcome out = runReader({"--home", home.path().string(), "--push", payload});
        EXPECT_EQ(out.status, 2) << payload;
        EXPECT_NE(out.errors.find("not a JSON object"), std::string::npos) << out.errors;
    }
    // Leaves time for a payload sent by mistake to arrive, without which the emptiness checked
    // next would prove little.
    spinFor(0.1);
    EXPECT_TRUE(got.empty());
}

TEST_F(PushCommandTest, APushMixedWithAnotherRunIsAUsageError) {
    // The payload itself is a valid object, so status 2 comes from combining --push with
    // --headless and --script.
    const Outcome out =
        runReader({"--home", home.path().string(), "--headless", "--script", "x", "--push", R"({"aps":{}})"});
    EXPECT_EQ(out.status, 2);
}

}  // namespace
}  // namespace folia::test
