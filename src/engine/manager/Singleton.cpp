#include "engine/manager/Singleton.h"

namespace engine {

namespace {

struct Instances {
    // Declared first so that it is released last: the runner holds the evaluator.
    std::shared_ptr<platform::ScriptEngine> engine;
    std::shared_ptr<ScriptManager> runner;
};

Instances& instances() {
    static Instances held;
    return held;
}

}  // namespace

std::shared_ptr<platform::ScriptEngine> Singleton::scriptEngine() {
    Instances& held = instances();
    if (!held.engine) held.engine = std::make_shared<platform::ScriptEngine>();
    return held.engine;
}

std::shared_ptr<ScriptManager> Singleton::scriptManager() {
    Instances& held = instances();
    if (!held.runner) held.runner = ScriptManager::make(scriptEngine());
    return held.runner;
}

void Singleton::shutdown() {
    Instances& held = instances();
    held.runner.reset();
    held.engine.reset();
}

}  // namespace engine
