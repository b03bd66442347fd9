/*
 * Checks the services fnd::Object gives its subclasses, and the keep-alive registry beside it.
 * Class names come from the object's real type, and weakAs gives a weak reference to one of its
 * interfaces. keepAlive holds a shared pointer until releaseKept is called with the object's
 * address.
 */
#include <gtest/gtest.h>

#include "foundation/Object.h"

namespace reader {
class ChapterViewController : public fnd::Object {};
template <class T>
class Holder : public fnd::Object {};
}  // namespace reader

namespace {

struct Listener {
    virtual ~Listener() = default;
    virtual int heard() = 0;
};

// Listener is a second base, so a weak reference to it must point at that part of the object while
// sharing the ownership of the whole.
class Speaker : public fnd::Object, public Listener {
public:
    int heard() override { return 7; }
};

TEST(ObjectTest, ClassNameDropsNamespacesAndTemplateArguments) {
    auto screen = std::make_shared<reader::ChapterViewController>();
    EXPECT_EQ(screen->className(), "ChapterViewController");
    // Held through the base, yet the name is that of the derived type, cut from
    // reader::Holder<int> to Holder.
    std::shared_ptr<fnd::Object> base = std::make_shared<reader::Holder<int>>();
    EXPECT_EQ(base->className(), "Holder");
}

TEST(ObjectTest, WeakAsSeesTheObjectThroughAnInterfaceUntilItIsGone) {
    auto speaker = std::make_shared<Speaker>();
    std::weak_ptr<Listener> weak = speaker->weakAs<Listener>();
    ASSERT_TRUE(weak.lock());
    EXPECT_EQ(weak.lock()->heard(), 7);
    EXPECT_TRUE(speaker->isKindOf<Listener>());
    speaker.reset();
    EXPECT_FALSE(weak.lock());

    Speaker onStack;  // not owned by a shared_ptr: no weak reference can be made
    EXPECT_FALSE(onStack.weakAs<Listener>().lock());
}

TEST(ObjectTest, KeepAliveHoldsAnObjectUntilReleased) {
    auto object = std::make_shared<Speaker>();
    std::weak_ptr<Speaker> weak = object;
    // The address is taken before the reset, since it is the key for the later calls.
    const void* key = object.get();
    fnd::keepAlive(object);
    object.reset();
    ASSERT_TRUE(weak.lock());
    EXPECT_TRUE(fnd::isKeptAlive(key));

    fnd::releaseKept(key);
    EXPECT_FALSE(weak.lock());
    EXPECT_FALSE(fnd::isKeptAlive(key));
    fnd::releaseKept(key);  // a second release is harmless
}

TEST(ObjectTest, ReleaseFromTheKeptObjectsOwnDestructorPathIsSafe) {
    // A fire-and-forget object that releases another kept object while it is destroyed.
    struct Chain {
        const void* other = nullptr;
        ~Chain() {
            if (other) fnd::releaseKept(other);
        }
    };
    auto second = std::make_shared<Chain>();
    std::weak_ptr<Chain> weakSecond = second;
    auto first = std::make_shared<Chain>();
    // Both addresses must be read before the moves below, which leave the two pointers null.
    first->other = second.get();
    const void* firstKey = first.get();
    fnd::keepAlive(std::move(second));
    fnd::keepAlive(std::move(first));
    // Destroying first runs ~Chain, which calls releaseKept again for second before this call has
    // returned.
    fnd::releaseKept(firstKey);
    EXPECT_FALSE(weakSecond.lock());
}

}  // namespace
