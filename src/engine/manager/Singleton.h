// The program's one story runner and the one statement evaluator it runs motions with.
#pragma once

#include "engine/ScriptManager.h"
#include "platform/script/ScriptEngine.h"

#include <memory>

namespace engine {

class Singleton {
public:
    Singleton() = delete;

    // The story runner, made on first use and kept for the whole run, so its position, current
    // document, key index and context outlast every play screen.
    static std::shared_ptr<ScriptManager> scriptManager();
    // The evaluator of the runner's motions, with which the play screen registers its commands.
    static std::shared_ptr<platform::ScriptEngine> scriptEngine();

    // The end of a run, called by the host as it shuts the program down (and by tests between
    // runs): drops both, so that the next use makes a fresh runner and evaluator.
    static void shutdown();
};

}  // namespace engine
