#include "platform/store/StoreRecord.h"

#include "platform/core/CycleCollector.h"

#include "platform/core/Amf3.h"
#include "platform/store/Store.h"
#include "platform/time/EventLoop.h"

#include <stdexcept>

namespace platform {

StoreRecord::StoreRecord(Token, std::shared_ptr<Store> store, std::string name, MapPtr data,
                         std::optional<std::vector<uint8_t>> stored)
    : _store(std::move(store)), _name(std::move(name)), _data(std::move(data)), _stored(std::move(stored)) {}

StoreRecord::~StoreRecord() {
    if (_store) _store->forget(_name, this);
    // A damaged or crafted saved game may decode with cycles; they go with the record.
    const Value dropped(std::move(_data));
    CycleCollector::release(dropped);
}

const MapPtr& StoreRecord::data() const {
    requireOpen();
    return _data;
}

MapPtr StoreRecord::latest() const {
    requireOpen();
    return _queued ? _queued : _data;
}

Value StoreRecord::get(const std::string& key) const {
    requireOpen();
    return _data->get(key);
}

void StoreRecord::set(const std::string& key, const Value& value) {
    update([&](Map& next) { next.set(key, value); });
}

void StoreRecord::update(const std::function<void(Map& next)>& change) {
    requireOpen();
    // The live map may be held by callers; it changes only once the new content is on disk. A
    // background write not yet landed is part of what this change builds on.
    MapPtr next = std::make_shared<Map>(_queued ? *_queued : *_data);
    change(*next);
    std::vector<uint8_t> bytes = encode(next);
    _store->writeRow(_name, bytes);
    *_data = std::move(*next);
    _stored = std::move(bytes);
    _landedGeneration = ++_generation;
    _queued.reset();
}

void StoreRecord::updateInBackground(const std::function<void(Map& next)>& change,
                                     std::function<void(const std::string& error)> done) {
    requireOpen();
    MapPtr next = std::make_shared<Map>(_queued ? *_queued : *_data);
    change(*next);
    std::vector<uint8_t> bytes = encode(next);
    const uint64_t generation = ++_generation;
    EventLoop* loop = &EventLoop::current();
    loop->beginBackgroundTask();
    // Runs on the worker: the record and the map are handed on to the loop, so that nothing of
    // them is released on the worker's thread.
    auto finished = [loop, self = shared_from_this(), next, bytes, generation,
                     done = std::move(done)](const std::string& error) mutable {
        loop->post([self = std::move(self), next = std::move(next), bytes = std::move(bytes), generation, error,
                    done = std::move(done)]() mutable {
            self->landed(generation, error.empty() ? next : nullptr, std::move(bytes));
            if (done) done(error);
        });
        loop->endBackgroundTask();
    };
    try {
        _store->queueWrite(_name, bytes, std::move(finished));
    } catch (...) {
        loop->endBackgroundTask();
        throw;
    }
    _queued = std::move(next);
    _queuedGeneration = generation;
}

void StoreRecord::landed(uint64_t generation, const MapPtr& written, std::vector<uint8_t> bytes) {
    if (generation == _queuedGeneration) _queued.reset();
    if (_closed || !written || generation < _landedGeneration) return;
    *_data = *written;
    _stored = std::move(bytes);
    _landedGeneration = generation;
}

bool StoreRecord::remove(const std::string& key) {
    bool had = false;
    update([&](Map& next) { had = next.remove(key); });
    return had;
}

void StoreRecord::flush() {
    requireOpen();
    // While a background write is in flight the record's latest content is the one handed to it,
    // with what was changed through latest() since; the live map is older, and writing it would
    // put it over the newer content on disk.
    if (_queued) return update([](Map&) {});
    write(encode(_data));
}

void StoreRecord::clear() {
    requireOpen();
    _store->deleteRow(_name);
    _data->clear();
    _stored.reset();
    _landedGeneration = ++_generation;
    _queued.reset();
}

void StoreRecord::close() {
    if (_closed) return;
    if (_queued) {
        // What landed is not known until the loop delivers it: the latest content is written.
        update([](Map&) {});
    } else {
        std::vector<uint8_t> bytes = encode(_data);
        bool changed = _stored ? bytes != *_stored : !_data->empty();
        if (changed) write(std::move(bytes));
    }
    _store->forget(_name, this);
    detach();
}

void StoreRecord::requireOpen() const {
    if (_closed) throw std::logic_error("store record '" + _name + "' is closed");
}

std::vector<uint8_t> StoreRecord::encode(const MapPtr& data) const {
    try {
        return encodeAmf3(Value(data));
    } catch (const Amf3Error& error) {
        throw StoreError("store record '" + _name + "': cannot encode its values: " + error.what());
    }
}

void StoreRecord::write(std::vector<uint8_t> bytes) {
    _store->writeRow(_name, bytes);
    _stored = std::move(bytes);
    _landedGeneration = ++_generation;
}

void StoreRecord::detach() {
    _closed = true;
    _store.reset();
}

}  // namespace platform
