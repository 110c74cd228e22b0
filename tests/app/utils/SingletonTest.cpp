// getSingleton and construct: one instance per class, made from the first request's parameters,
// the ten-parameter limit and the retry after a refused construction.
#include "app/manager/SingletonManager.h"
#include "app/utils/construct.h"
#include "app/utils/getSingleton.h"
#include "platform/core/Value.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace singleton_test {

using platform::Value;
using platform::ValueList;

// Counts constructions per class so a test can see that nothing was made.
template <int N>
struct Counted {
    // Each N gives its own counter, so Named, Listed and Plain count apart. No fixture resets it,
    // so a test that reads the counter sets it to 0 first.
    static inline int made = 0;
};

// Takes its parameters one by one (up to three).
class Named : public Counted<1> {
public:
    Named() : name("none") { ++made; }
    explicit Named(const Value& a) : name(a.toString()) { ++made; }
    // The default for c lets this constructor take two parameters as well as three: "x" and 2 give
    // "x2c".
    Named(const Value& a, const Value& b, const Value& c = Value("c"))
        : name(a.toString() + b.toString() + c.toString()) {
        ++made;
    }
    std::string name;
};

// Takes the whole list.
class Listed : public Counted<2> {
public:
    // There is no default constructor here, so a request without parameters can only succeed by
    // passing an empty list.
    explicit Listed(const ValueList& params) : count(params.size()) { ++made; }
    size_t count;
};

// Has only a default constructor, so even one parameter is more than it can take.
class Plain : public Counted<3> {
public:
    Plain() { ++made; }
};

// The manager is reached through static calls, so what it holds could outlast a test. Shutting it
// down on both sides of each test keeps an instance made in one from turning up in another.
class Singletons : public ::testing::Test {
protected:
    void SetUp() override { app::SingletonManager::shutdown(); }
    void TearDown() override { app::SingletonManager::shutdown(); }
};

TEST_F(Singletons, SecondRequestIgnoresItsParameters) {
    const ValueList first{Value("a")};
    const ValueList second{Value("b")};
    auto one = app::getSingleton<Named>(&first);
    auto two = app::getSingleton<Named>(&second);
    // Compares the pointers, not the names: both requests must give the very same object.
    EXPECT_EQ(one, two);
    EXPECT_EQ(one->name, "a");
    // Asking the manager directly must find that object too, so both ways in share one store.
    EXPECT_EQ(app::SingletonManager::getSingleton<Named>(), one);
}

TEST_F(Singletons, ConstructPassesTheElementsInOrder) {
    const ValueList empty;
    const ValueList two{Value("x"), Value(2)};
    const ValueList three{Value("x"), Value(2), Value(true)};
    EXPECT_EQ(app::construct<Named>()->name, "none");
    // A null list and an empty one are treated alike: both reach the default constructor.
    EXPECT_EQ(app::construct<Named>(&empty)->name, "none");
    EXPECT_EQ(app::construct<Named>(&two)->name, "x2c");
    EXPECT_EQ(app::construct<Named>(&three)->name, "x2true");
    EXPECT_EQ(app::construct<Listed>(&three)->count, 3u);
    // With no list given, Listed still receives one, of size 0.
    EXPECT_EQ(app::construct<Listed>()->count, 0u);
}

TEST_F(Singletons, MoreThanTenParametersMakeNothing) {
    // Ten sits exactly on the limit and must work; eleven is the first size refused.
    const ValueList ten(10, Value(1));
    const ValueList eleven(11, Value(1));
    // Other tests also build Listed, so the counter has to start from 0 here.
    Listed::made = 0;
    EXPECT_EQ(app::construct<Listed>(&eleven), nullptr);
    EXPECT_EQ(Listed::made, 0);
    EXPECT_EQ(app::construct<Listed>(&ten)->count, 10u);
}

TEST_F(Singletons, NullResultIsReplacedOnTheNextRequest) {
    const ValueList eleven(11, Value(1));
    const ValueList one{Value(1)};
    // The refusal gives null, and that null must not be kept as the instance, or the next request
    // could never succeed.
    EXPECT_EQ(app::getSingleton<Listed>(&eleven), nullptr);
    auto made = app::getSingleton<Listed>(&one);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->count, 1u);
    // Once an instance exists the parameters are no longer looked at, so even the list of eleven
    // gets it back.
    EXPECT_EQ(app::getSingleton<Listed>(&eleven), made);
}

TEST_F(Singletons, ParametersNoConstructorTakesAreRefused) {
    const ValueList one{Value(1)};
    Plain::made = 0;
    EXPECT_THROW(app::construct<Plain>(&one), std::invalid_argument);
    EXPECT_EQ(Plain::made, 0);
    // EXPECT_THROW checks only the type, so a second call is needed to read the message.
    try {
        app::construct<Plain>(&one);
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "construct: no constructor of singleton_test::Plain takes 1 parameter(s)");
    }
}

TEST_F(Singletons, EventBusIsOneDispatcher) {
    auto bus = app::SingletonManager::eventBus();
    EXPECT_EQ(app::SingletonManager::eventBus(), bus);
    int heard = 0;
    bus->addEventListener("ping", [&](platform::Event&) { ++heard; });
    // The listener was added through eventBus() and the event is sent through getSingleton, so it
    // is heard only if both give one object.
    app::getSingleton<app::EventBus>()->dispatchEvent(std::make_shared<platform::Event>("ping"));
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(Value(bus).toString(), "[object EventBus]");
}

}  // namespace singleton_test
