/*
 * Registers callbacks with a NotificationCenter, posts to it and checks who was called and in what
 * order. Most tests go through listen, which records each delivery in heard, so one vector
 * comparison covers both the receivers and their sequence. Observers are held by the tests' own
 * shared pointers: resetting one ends its registrations, which the later tests use to change the
 * set of receivers between posts and in the middle of one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/NotificationCenter.h"

namespace {

using fnd::Notification;
using fnd::NotificationCenter;

struct Observer {
    std::string name;
};

class NotificationCenterTest : public ::testing::Test {
protected:
    std::shared_ptr<Observer> observer(const std::string& name) {
        return std::make_shared<Observer>(Observer{name});
    }
    // Observes `note` and records "<observer>:<note>" in heard.
    void listen(const std::shared_ptr<Observer>& o, const std::string& note) {
        // Copies the name instead of capturing o: a callback stored in the center that held the
        // shared pointer would keep its own observer alive, and the tests that reset an observer
        // would fail.
        center.addObserver(
            o, note, [this, name = o->name](const Notification& n) { heard.push_back(name + ":" + n.name); });
    }

    NotificationCenter center;
    std::vector<std::string> heard;
};

TEST_F(NotificationCenterTest, DeliversByNameInTheOrderObserversWereAdded) {
    auto a = observer("a"), b = observer("b"), all = observer("all");
    listen(b, "UIKeyboardWillShow");
    listen(a, "UIKeyboardWillShow");
    listen(a, "UIKeyboardWillHide");
    // An empty name matches every post, which is why "Other" reaches this observer alone.
    listen(all, "");
    center.post("UIKeyboardWillShow");
    center.post("Other");
    EXPECT_EQ(heard, (std::vector<std::string>{"b:UIKeyboardWillShow", "a:UIKeyboardWillShow",
                                               "all:UIKeyboardWillShow", "all:Other"}));
}

TEST_F(NotificationCenterTest, PassesObjectAndUserInfo) {
    auto o = observer("o");
    auto sender = std::make_shared<int>(1);
    std::string got;
    const void* from = nullptr;
    center.addObserver(o, "login", [&](const Notification& n) {
        got = n.info("userid") + "/" + n.info("nickname") + "/" + n.info("missing");
        from = n.object.get();
    });
    center.post("login", sender, std::map<std::string, std::string>{{"userid", "42"}, {"nickname", "读者"}});
    // A key that is absent reads as empty text, hence the trailing slash.
    EXPECT_EQ(got, "42/读者/");
    EXPECT_EQ(from, sender.get());

    fnd::PlistValue info = fnd::PlistValue::dict();
    info.set("badge", fnd::PlistValue(3));
    center.post("login", nullptr, info);
    // None of the three keys is in this payload, so only the two separators remain.
    EXPECT_EQ(got, "//");
}

TEST_F(NotificationCenterTest, SenderFilterLetsOnlyThatSendersPostsThrough) {
    auto o = observer("o");
    // Both senders hold 0, so the filter can tell them apart by address only. A post without a
    // sender does not pass it either.
    auto mine = std::make_shared<int>(0), other = std::make_shared<int>(0);
    int calls = 0;
    center.addObserver(
        o, "changed", [&](const Notification&) { ++calls; }, mine.get());
    center.post("changed", other);
    center.post("changed");
    center.post("changed", mine);
    EXPECT_EQ(calls, 1);
}

TEST_F(NotificationCenterTest, ObserverThatIsGoneIsSkippedAndForgotten) {
    auto a = observer("a"), b = observer("b");
    listen(a, "n");
    listen(b, "n");
    EXPECT_EQ(center.observerCount(), 2u);
    a.reset();
    center.post("n");
    EXPECT_EQ(heard, (std::vector<std::string>{"b:n"}));
    // The post itself dropped the expired registration; nobody called removeObserver.
    EXPECT_EQ(center.observerCount(), 1u);
}

TEST_F(NotificationCenterTest, RemoveObserverByNameOrAltogether) {
    auto a = observer("a");
    listen(a, "x");
    listen(a, "y");
    // With a name, only that registration goes and "y" stays; the call without a name below
    // removes what is left.
    center.removeObserver(a.get(), "x");
    center.post("x");
    center.post("y");
    center.removeObserver(a.get());
    center.post("y");
    EXPECT_EQ(heard, (std::vector<std::string>{"a:y"}));
}

TEST_F(NotificationCenterTest, ObserversMayChangeTheRegistrationsDuringAPost) {
    auto first = observer("first"), second = observer("second"), third = observer("third");
    auto late = observer("late");
    // first removes itself and third; second adds late. Only first and second hear the first post.
    center.addObserver(first, "n", [&](const Notification& n) {
        heard.push_back("first:" + n.name);
        center.removeObserver(first.get());
        center.removeObserver(third.get());
    });
    center.addObserver(second, "n", [&](const Notification& n) {
        heard.push_back("second:" + n.name);
        // In the first post heard has 2 entries here, so late is added but has to wait for the
        // next post. In the second it has 3, so late is not registered twice.
        if (heard.size() < 3) listen(late, "n");
    });
    listen(third, "n");
    center.post("n");
    EXPECT_EQ(heard, (std::vector<std::string>{"first:n", "second:n"}));
    center.post("n");
    EXPECT_EQ(heard, (std::vector<std::string>{"first:n", "second:n", "second:n", "late:n"}));
}

TEST_F(NotificationCenterTest, ObserverReleasedByAnEarlierCallbackIsNotCalled) {
    auto a = observer("a");
    auto b = observer("b");
    center.addObserver(a, "n", [&](const Notification&) {
        heard.push_back("a");
        // b was alive when the post began, so the center has to check each observer just before
        // calling it, not once at the start.
        b.reset();
    });
    listen(b, "n");
    center.post("n");
    EXPECT_EQ(heard, (std::vector<std::string>{"a"}));
}

TEST(NotificationCenterDefaultTest, DefaultCenterIsShared) {
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

}  // namespace
