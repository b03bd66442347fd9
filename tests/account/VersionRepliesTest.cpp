// The about screen's version check, reached from the user centre, answered by replies that do not parse
// and by an empty document: each is a failed check shown with the network's error, never the word that
// the app is up to date; "检测更新" asks again, and a reply that names the app's own version says so.
#include "tests/account/AccountOnScreen.h"
#include "tests/support/SpoiltReply.h"

namespace {

using namespace accounttest;
using folia::test::Spoil;

constexpr const char* kVersionPath = "/android/appinfo.php";
constexpr const char* kOwnVersionReply =
    "<root version=\"130312\" intro=\"新版\" url=\"http://example.com/d\"/>";

class VersionRepliesTest : public AccountOnScreen {
protected:
    void SetUp() override {
        server_.setHandler(kVersionPath, [this](const FixtureRequest&) {
            if (spoiling) return folia::test::spoilt(kOwnVersionReply, spoil);
            return FixtureReply{200, kOwnVersionReply};
        });
        start();
        tapText("关于");
        ASSERT_EQ(topClass(), "AboutViewController");
    }
    // Taps "检测更新" and lets the reply, or its failure, come.
    void check() {
        const size_t before = requestsTo(kVersionPath).size();
        tapText("检测更新", 0.1);
        // A short body holds its reply open until the clock passes its stall.
        ASSERT_TRUE(driver().waitFor([&] { return requestsTo(kVersionPath).size() > before; }));
        advance(folia::test::kShortBodyStall + 0.1);
    }
    bool shows(const char* text) {
        auto view = driver().findByText(text);
        return view && driver().isOnScreen(*view);
    }

    std::atomic<bool> spoiling = false;
    std::atomic<Spoil> spoil = Spoil::NotXml;
};

TEST_F(VersionRepliesTest, AReplyThatNamesNoVersionIsAFailedCheckAndTheButtonAsksAgain) {
    spoiling = true;
    for (Spoil broken : folia::test::kSpoils) {
        SCOPED_TRACE(folia::test::nameOf(broken));
        spoil = broken;
        check();
        EXPECT_TRUE(shows("哎呀，网络好像有问题"));
        EXPECT_EQ(alertMessage(), "<none>") << "no word of being up to date";
        ui::AlertView::dismissAll();
        advance(1.5);
    }
    spoiling = false;
    check();
    EXPECT_EQ(alertMessage(), "当前为最新版本");
    EXPECT_FALSE(shows("哎呀，网络好像有问题"));
}

}  // namespace
