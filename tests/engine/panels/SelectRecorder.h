// Helpers for the panels' tests: a click at the middle of a node through the stage's pointer
// input, and a recorder of the "select" events (GameEvents with {"text", "index"}) a dispatcher
// sends.
#pragma once

#include "app/events/GameEvent.h"
#include "platform/core/Value.h"
#include "platform/display/DisplayNode.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "platform/events/EventDispatcher.h"

#include <memory>
#include <string>
#include <vector>

namespace panelstest {

// Presses and releases at the node's centre, in stage coordinates.
inline void clickMiddleOf(platform::Stage& stage, const platform::DisplayNode& node) {
    platform::Point p = node.localToGlobal({node.width() / 2, node.height() / 2});
    stage.pointerDown(p.x, p.y);
    stage.pointerUp(p.x, p.y);
}

struct Selection {
    std::string text;
    int index;
    platform::EventDispatcher* target;
    bool bubbles;
};

class SelectRecorder {
public:
    explicit SelectRecorder(platform::EventDispatcher& source) {
        source.addEventListener("select", [this](platform::Event& e) {
            auto& event = dynamic_cast<app::GameEvent&>(e);
            const platform::Value& data = event.data();
            selections.push_back({data.get("text").asString(), data.get("index").asInt(), e.target(), e.bubbles()});
        });
    }
    SelectRecorder(const SelectRecorder&) = delete;
    SelectRecorder& operator=(const SelectRecorder&) = delete;

    std::vector<Selection> selections;
};

}  // namespace panelstest
