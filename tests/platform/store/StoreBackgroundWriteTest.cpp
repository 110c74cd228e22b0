#include "StoreFixture.h"

#include "platform/time/EventLoop.h"

#include <condition_variable>
#include <functional>
#include <mutex>

namespace store_test {
namespace {

// Holds every background write at the disk until open() is called, as a slow disk would.
class Gate {
public:
    void pass() {
        std::unique_lock<std::mutex> lock(_mutex);
        _opened.wait(lock, [this] { return _open; });
    }
    void open() {
        std::lock_guard<std::mutex> lock(_mutex);
        _open = true;
        _opened.notify_all();
    }
    void close() {
        std::lock_guard<std::mutex> lock(_mutex);
        _open = false;
    }

private:
    std::mutex _mutex;
    std::condition_variable _opened;
    bool _open = false;
};

class StoreBackgroundWriteTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        auto clock = std::make_shared<VirtualClock>();
        Clock::setCurrent(clock);
        loop = std::make_shared<EventLoop>(clock);
        loop->makeCurrent();
    }
    void TearDown() override {
        gate.open();
        loop->waitForBackgroundWork();
        store.reset();
        loop.reset();
        StoreFixture::TearDown();
    }
    // Writes `count` = 1 into `name`, then holds every later write at the gate.
    std::shared_ptr<StoreRecord> openGatedRecord(const std::string& name) {
        store = openStore();
        auto record = store->record(name);
        record->set("count", 1);
        store->setWriteHook([this] { gate.pass(); });
        return record;
    }
    // Records each outcome handed to a `done`.
    std::function<void(const std::string&)> outcome() {
        return [this](const std::string& error) { outcomes.push_back(error.empty() ? "saved" : error); };
    }

    std::shared_ptr<EventLoop> loop;
    std::shared_ptr<Store> store;
    Gate gate;
    std::vector<std::string> outcomes;
};

TEST_F(StoreBackgroundWriteTest, TheCallerGoesOnWhileTheDiskIsSlowAndTheOutcomeArrivesOnTheLoop) {
    auto record = openGatedRecord("slot2");

    record->updateInBackground([](Map& next) { next.set("count", 2); }, outcome());
    // The write waits at the gate; nothing has changed yet for the caller.
    EXPECT_EQ(record->get("count").asInt(), 1);
    EXPECT_EQ(onDisk("slot2")->get("count").asInt(), 1);
    EXPECT_TRUE(outcomes.empty());

    gate.open();
    loop->waitForBackgroundWork();
    EXPECT_EQ(outcomes, std::vector<std::string>{"saved"});
    EXPECT_EQ(record->get("count").asInt(), 2);
    EXPECT_EQ(onDisk("slot2")->get("count").asInt(), 2);
}

TEST_F(StoreBackgroundWriteTest, WritesLandInOrderAndAnOlderOneNeverHidesANewerWrite) {
    auto record = openGatedRecord("auto");
    // The second write builds on the first, not yet landed; a synchronous write after both waits
    // for them and wins on disk and in the map.
    record->updateInBackground([](Map& next) { next.set("a", 1); }, outcome());
    record->updateInBackground([](Map& next) { next.set("b", 2); }, outcome());
    gate.open();
    record->set("c", 3);
    loop->waitForBackgroundWork();

    EXPECT_EQ(outcomes, (std::vector<std::string>{"saved", "saved"}));
    for (const MapPtr& map : {record->data(), onDisk("auto")}) {
        EXPECT_EQ(map->get("a").asInt(), 1);
        EXPECT_EQ(map->get("b").asInt(), 2);
        EXPECT_EQ(map->get("c").asInt(), 3);
    }
}

// A synchronous write asked for after a background one, whose landing the loop has not yet
// delivered, writes the record as the program last left it: the content handed to the
// background and what was changed through latest() since. Writing the map of the last landed
// write instead put older content over the newer on disk, and the landing then left it there.
TEST_F(StoreBackgroundWriteTest, ASynchronousWriteAfterABackgroundOneKeepsItAndWinsOnDisk) {
    struct Case {
        const char* name;
        std::function<void(Store&, StoreRecord&)> write;
        bool countKept;
    };
    const Case cases[] = {
        {"flush", [](Store&, StoreRecord& r) { r.flush(); }, true},
        {"remove", [](Store&, StoreRecord& r) { EXPECT_TRUE(r.remove("count")); }, false},
        {"close", [](Store&, StoreRecord& r) { r.close(); }, true},
        {"closing the store", [](Store& s, StoreRecord&) { s.close(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        const std::string name = std::string("after ") + c.name;
        auto record = openGatedRecord(name);
        record->updateInBackground([](Map& next) { next.set("saved", "game"); }, outcome());
        record->latest()->set("note", "after the save");
        // The worker may write now; the record hears of it only when the loop delivers it.
        gate.open();
        c.write(*store, *record);
        loop->waitForBackgroundWork();

        EXPECT_EQ(outcomes, std::vector<std::string>{"saved"});
        const MapPtr disk = onDisk(name);
        ASSERT_TRUE(disk);
        EXPECT_EQ(disk->get("saved").toString(), "game");
        EXPECT_EQ(disk->get("note").toString(), "after the save");
        EXPECT_EQ(disk->get("count").isUndefined(), !c.countKept);
        if (!record->isClosed()) {
            EXPECT_EQ(record->data()->get("saved").toString(), "game");
            EXPECT_EQ(record->data()->get("note").toString(), "after the save");
        }
        store->setWriteHook({});
        store.reset();
        record.reset();
        gate.close();
    }
}

TEST_F(StoreBackgroundWriteTest, AFailedWriteLeavesMapAndDiskAsTheyWere) {
    store = openStore();
    auto record = store->record("default");
    record->set("count", 1);
    store->setWriteHook([] { throw StoreError("disk full"); });

    record->updateInBackground([](Map& next) { next.set("count", 2); }, outcome());
    loop->waitForBackgroundWork();
    EXPECT_EQ(outcomes, std::vector<std::string>{"disk full"});
    EXPECT_EQ(record->get("count").asInt(), 1);
    EXPECT_EQ(onDisk("default")->get("count").asInt(), 1);
}

TEST_F(StoreBackgroundWriteTest, ClosingTheStoreWaitsForTheWritesInFlight) {
    auto record = openGatedRecord("auto");
    record->updateInBackground([](Map& next) { next.set("kept", true); }, outcome());
    gate.open();
    store->close();
    EXPECT_TRUE(onDisk("auto")->get("kept").asBool());
    loop->waitForBackgroundWork();
    EXPECT_EQ(outcomes, std::vector<std::string>{"saved"});
}

TEST_F(StoreBackgroundWriteTest, AWriteOutlivesTheStoreItsCallerDropped) {
    openGatedRecord("auto")->updateInBackground([](Map& next) { next.set("kept", true); }, {});
    store.reset();
    gate.open();
    loop->waitForBackgroundWork();
    EXPECT_TRUE(onDisk("auto")->get("kept").asBool());
}

TEST_F(StoreBackgroundWriteTest, AnUnwritableStoreRefusesAtOnce) {
    store = Store::openUnwritable(_directory, "read-only medium");
    auto record = store->record("default");
    EXPECT_THROW(record->updateInBackground([](Map& next) { next.set("count", 2); }, outcome()), StoreError);
    EXPECT_TRUE(record->data()->empty());
    EXPECT_TRUE(outcomes.empty());
}

}  // namespace
}  // namespace store_test
