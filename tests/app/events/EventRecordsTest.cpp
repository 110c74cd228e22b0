// The event records: their copies keep class and fields (the dispatcher relies on it when a
// delivered record is dispatched again), and their text forms.
#include "app/events/ApplicationEvent.h"
#include "app/events/DataEvent.h"
#include "app/events/GameEvent.h"
#include "app/events/ObjectEvent.h"
#include "app/events/ZuvelUIEvent.h"
#include "platform/core/Value.h"
#include "platform/events/EventDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

namespace event_records_test {

using platform::Value;

// Runs the event record classes through cloning, text output and repeated dispatch. A Maker pairs
// a class name with a function that builds a record from a payload, so one loop can put the same
// checks to all five classes while seeing only the Event base. The classes form two separate
// chains, one under DataEvent and one under ObjectEvent, and dataOf bridges them to reach the
// payload. The later tests dispatch records through real dispatchers, where the phase changes and
// a record already in delivery arrives as a clone.
struct Maker {
    const char* name;
    std::function<std::shared_ptr<platform::Event>(const Value& data)> make;
};

// Both flags are true because the constructors default them to false: a clone that forgot to pass
// one on would fall back to false and be noticed.
const Maker MAKERS[] = {
    {"DataEvent", [](const Value& d) { return std::make_shared<app::DataEvent>("t", d, true, true); }},
    {"ApplicationEvent", [](const Value& d) { return std::make_shared<app::ApplicationEvent>("t", d, true, true); }},
    {"GameEvent", [](const Value& d) { return std::make_shared<app::GameEvent>("t", d, true, true); }},
    {"ObjectEvent", [](const Value& d) { return std::make_shared<app::ObjectEvent>("t", d, true, true); }},
    {"ZuvelUIEvent", [](const Value& d) { return std::make_shared<app::ZuvelUIEvent>("t", d, true, true); }},
};

// Tries the DataEvent chain with a pointer cast, which yields null on a mismatch, then the
// ObjectEvent chain with a reference cast, which throws std::bad_cast if the record belongs to
// neither. The returned reference is valid only as long as the event.
const Value& dataOf(const platform::Event& e) {
    if (auto* d = dynamic_cast<const app::DataEvent*>(&e)) return d->data();
    return dynamic_cast<const app::ObjectEvent&>(e).data();
}

TEST(EventRecords, CloneKeepsClassFieldsAndTheSameData) {
    const Value data(platform::Map::make({{"text", Value("A")}}));
    for (const Maker& m : MAKERS) {
        auto original = m.make(data);
        auto copy = original->clone();
        // Applied to a reference to a polymorphic class, typeid gives the class of the actual
        // object. A clone() inherited without an override, which built its base class instead,
        // would therefore fail here.
        const auto& copied = *copy;
        const auto& made = *original;
        EXPECT_EQ(typeid(copied), typeid(made)) << m.name;
        EXPECT_EQ(copy->type(), "t") << m.name;
        EXPECT_TRUE(copy->bubbles()) << m.name;
        EXPECT_TRUE(copy->cancelable()) << m.name;
        EXPECT_EQ(dataOf(*copy).asMap(), data.asMap()) << m.name;
    }
}

TEST(EventRecords, ChainsAreSeparate) {
    const app::GameEvent game("load");
    const app::ZuvelUIEvent ui("move", nullptr);
    EXPECT_NE(dynamic_cast<const app::DataEvent*>(&game), nullptr);
    // The cast to Event first puts the question as a listener would meet it, from the common base
    // at run time. A listener that expects one chain gets null for a record of the other.
    EXPECT_EQ(dynamic_cast<const app::ObjectEvent*>(static_cast<const platform::Event*>(&game)), nullptr);
    EXPECT_EQ(dynamic_cast<const app::DataEvent*>(static_cast<const platform::Event*>(&ui)), nullptr);
}

TEST(EventRecords, TextForms) {
    struct Case {
        std::shared_ptr<platform::Event> event;
        const char* text;
    };
    auto dispatcher = std::make_shared<platform::EventDispatcher>();
    // GameEvent prints its data before its type, unlike the others, and ZuvelUIEvent prints under
    // the name ObjectEvent. Strings are quoted and numbers are not; omitted data reads as null.
    // The phase is 0 because none of these records has been dispatched.
    const Case cases[] = {
        {std::make_shared<app::GameEvent>("load", nullptr, true),
         "[GameEvent data=null type=\"load\" bubbles=true cancelable=false eventPhase=0]"},
        {std::make_shared<app::DataEvent>("d", Value("x"), false, true),
         "[DataEvent type=\"d\" data=\"x\" bubbles=false cancelable=true eventPhase=0]"},
        {std::make_shared<app::ApplicationEvent>(app::ApplicationEvent::LOGIN, Value(2.5)),
         "[ApplicationEvent type=\"Login\" data=2.5 bubbles=false cancelable=false eventPhase=0]"},
        {std::make_shared<app::ObjectEvent>("o", Value(true)),
         "[ObjectEvent type=\"o\" data=true bubbles=false cancelable=false eventPhase=0]"},
        {std::make_shared<app::ZuvelUIEvent>(app::ZuvelUIEvent::ITEM_RENDER, nullptr),
         "[ObjectEvent type=\"listRender\" data=null bubbles=false cancelable=false eventPhase=0]"},
        {std::make_shared<app::DataEvent>("m", Value(platform::Map::make())),
         "[DataEvent type=\"m\" data=[object Object] bubbles=false cancelable=false eventPhase=0]"},
        {std::make_shared<app::DataEvent>("o", Value(dispatcher)),
         "[DataEvent type=\"o\" data=[object EventDispatcher] bubbles=false cancelable=false eventPhase=0]"},
        {std::make_shared<app::ObjectEvent>("u"),
         "[ObjectEvent type=\"u\" data=null bubbles=false cancelable=false eventPhase=0]"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.event->toString(), c.text);
}

TEST(EventRecords, TextFormShowsThePhaseDuringDelivery) {
    auto target = std::make_shared<platform::EventDispatcher>();
    std::string seen;
    // The text is taken inside the listener because the phase belongs to the delivery. The
    // listener sits on the target itself, where the phase reads 2 rather than the 0 of an
    // undispatched record.
    target->addEventListener("load", [&](platform::Event& e) { seen = e.toString(); });
    target->dispatchEvent(std::make_shared<app::GameEvent>("load"));
    EXPECT_EQ(seen, "[GameEvent data=null type=\"load\" bubbles=false cancelable=false eventPhase=2]");
}

// The pause menu hears the choice panel's "select" and dispatches the very record again to its
// own listeners: they receive a clone of the same class with the same data.
TEST(EventRecords, RedispatchedSelectKeepsItsData) {
    auto panel = std::make_shared<platform::EventDispatcher>();
    auto menu = std::make_shared<platform::EventDispatcher>();
    // shared_from_this() needs an event already owned by a shared_ptr, which is why the record is
    // built with make_shared. This second dispatch begins while the panel is still delivering the
    // record.
    panel->addEventListener("select", [&](platform::Event& e) { menu->dispatchEvent(e.shared_from_this()); });
    std::shared_ptr<platform::Event> received;
    // Keeping a shared_ptr lets the record be examined after both dispatches have returned.
    menu->addEventListener("select", [&](platform::Event& e) { received = e.shared_from_this(); });

    const Value choice(platform::Map::make({{"text", Value("左")}, {"index", Value(1)}}));
    auto sent = std::make_shared<app::GameEvent>("select", choice);
    panel->dispatchEvent(sent);
    ASSERT_NE(received, nullptr);
    // A different object shows that the menu's listeners got a clone and that the panel's record
    // was not reused.
    EXPECT_NE(received, sent);
    // The cast gives null if the clone lost its class, and the assertion below then stops the test
    // before the pointer is used.
    auto game = std::dynamic_pointer_cast<app::GameEvent>(received);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->data().asMap(), choice.asMap());
    // Reading the values as well shows that the payload is still usable through the clone,
    // including text outside ASCII.
    EXPECT_EQ(game->data().get("text").toString(), "左");
    EXPECT_EQ(game->data().get("index").toNumber(), 1);
}

}  // namespace event_records_test
