/*
 * Exercises the stage as the source of application-wide events: frames and rendering, size and
 * window state, orientation, and keyboard input. Tests subscribe through listen, call the stage
 * directly and compare the log of received events. Keyboard events start at the focused node and
 * bubble to the stage, or go straight to the stage when nothing has focus.
 */
#include "platform/display/Stage.h"
#include "platform/events/KeyEvent.h"
#include "platform/events/TextInputEvent.h"

#include "TestNodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using namespace displaytest;

namespace {

struct StageEvents : ::testing::Test {
    StagePtr stage = named(Stage::make(640, 480), "stage");
    std::vector<std::string> log;

    // Logs "<node>:<type>", with the key code or text in parentheses where the event has one. The
    // listener keeps a reference to the node, so the node must outlive its dispatches.
    void listen(DisplayNode& node, const char* type) {
        node.addEventListener(type, [this, &node](Event& e) {
            std::string entry = node.name() + ":" + e.type();
            if (auto* k = dynamic_cast<KeyEvent*>(&e)) entry += "(" + std::to_string(k->keyCode()) + ")";
            if (auto* t = dynamic_cast<TextInputEvent*>(&e)) entry += "(" + t->text() + ")";
            log.push_back(entry);
        });
    }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
};

TEST_F(StageEvents, FramesSendRenderOnlyWhenInvalidated) {
    listen(*stage, Event::ENTER_FRAME);
    listen(*stage, Event::RENDER);
    stage->advanceFrame();
    EXPECT_EQ(take(), (std::vector<std::string>{"stage:enterFrame"}));
    stage->invalidate();
    stage->advanceFrame();
    // One invalidate pays for one render: the first frame uses the request up and this second
    // frame sends none.
    stage->advanceFrame();
    EXPECT_EQ(take(), (std::vector<std::string>{"stage:enterFrame", "stage:render", "stage:enterFrame"}));
    // A render listener that asks again gets the next frame's render.
    stage->addEventListener(Event::RENDER, [this](Event&) { stage->invalidate(); });
    stage->invalidate();
    stage->advanceFrame();
    // The request made inside the listener has to survive the frame that ran it. Clearing the flag
    // after the listeners had run would lose it.
    EXPECT_TRUE(stage->renderRequested());
}

TEST_F(StageEvents, SizeAndStates) {
    for (const char* type :
         {Event::RESIZE, Event::FULL_SCREEN, Event::ACTIVATE, Event::DEACTIVATE, Event::ORIENTATION_CHANGE}) {
        listen(*stage, type);
    }
    stage->resize(640, 480);  // unchanged: no event
    stage->resize(800, 600);
    EXPECT_EQ(stage->stageWidth(), 800);
    stage->setDisplayState(Stage::FULL_SCREEN_INTERACTIVE);
    // Repeating the current state is silent, just like resizing to the current size, so the log
    // holds one fullScreen entry.
    stage->setDisplayState(Stage::FULL_SCREEN_INTERACTIVE);
    stage->deactivate();
    stage->activate();
    EXPECT_EQ(take(),
              (std::vector<std::string>{"stage:resize", "stage:fullScreen", "stage:deactivate", "stage:activate"}));

    EXPECT_THROW(stage->resize(-1, 10), std::invalid_argument);
    EXPECT_THROW(Stage::make(10, -10), std::invalid_argument);
    EXPECT_THROW(stage->setDisplayState("maximised"), std::invalid_argument);
    // The rejected state name must leave the previous state in place.
    EXPECT_EQ(stage->displayState(), Stage::FULL_SCREEN_INTERACTIVE);
    // Orientation changes are refused with a logic_error until the stage is told that it supports
    // them.
    EXPECT_THROW(stage->orientationChange("rotatedLeft"), std::logic_error);
    stage->setSupportsOrientationChange(true);
    std::string seen;
    stage->addEventListener(Event::ORIENTATION_CHANGE, [&](Event&) { seen = stage->orientation(); });
    stage->orientationChange("rotatedLeft");
    EXPECT_EQ(seen, "default");  // listeners run before the change
    EXPECT_EQ(stage->orientation(), "rotatedLeft");
    EXPECT_TRUE(stage->changed());
}

TEST_F(StageEvents, KeysGoToTheFocusAndBubble) {
    auto form = named(std::make_shared<DisplayContainer>(), "form");
    auto field = named(std::make_shared<TextBox>(100, 20), "field");
    form->addChild(field);
    stage->addChild(form);
    for (DisplayNode* n : {static_cast<DisplayNode*>(stage.get()), static_cast<DisplayNode*>(form.get()),
                           static_cast<DisplayNode*>(field.get())}) {
        for (const char* type :
             {KeyEvent::KEY_DOWN, KeyEvent::KEY_UP, TextInputEvent::TEXT_INPUT, Event::FOCUS_IN, Event::FOCUS_OUT}) {
            listen(*n, type);
        }
    }
    // Nothing has the focus yet, so the key goes to the stage and appears once.
    stage->keyDown(KeyEvent::SPACE);
    EXPECT_EQ(take(), (std::vector<std::string>{"stage:keyDown(32)"}));

    stage->setFocus(field.get());
    EXPECT_EQ(take(), (std::vector<std::string>{"field:focusIn", "form:focusIn", "stage:focusIn"}));
    stage->keyDown(65);
    // The text is a single character of several bytes, and it must arrive whole.
    stage->textInput("话");
    stage->keyUp(65);
    EXPECT_EQ(take(), (std::vector<std::string>{"field:keyDown(65)", "form:keyDown(65)", "stage:keyDown(65)",
                                                "field:textInput(话)", "form:textInput(话)", "stage:textInput(话)",
                                                "field:keyUp(65)", "form:keyUp(65)", "stage:keyUp(65)"}));

    // A focused node that leaves the stage loses the focus first, while it can still tell the stage.
    stage->removeChild(form);
    EXPECT_EQ(take(), (std::vector<std::string>{"field:focusOut", "form:focusOut", "stage:focusOut"}));
    // The focus falls back to none and not to the form or another node, which is why the next key
    // reaches the stage alone.
    EXPECT_EQ(stage->focus(), nullptr);
    stage->keyDown(KeyEvent::ENTER);
    EXPECT_EQ(take(), (std::vector<std::string>{"stage:keyDown(13)"}));

    // The local pointers still keep the field alive here, so it is refused for being off the stage
    // and not for being gone.
    EXPECT_THROW(stage->setFocus(field.get()), std::invalid_argument);  // not on this stage
}

}  // namespace
