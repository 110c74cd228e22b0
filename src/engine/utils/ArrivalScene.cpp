#include "engine/utils/ArrivalScene.h"

#include "engine/StoryCommands.h"
#include "engine/check/MotionGraph.h"
#include "engine/model/SceneRecord.h"
#include "platform/script/ScriptEngine.h"
#include "util/ObjectCore.h"

#include <optional>
#include <utility>

namespace engine {

namespace {

using platform::Map;
using platform::MapPtr;
using platform::Value;
using platform::ValueList;

// The story's state as the staging commands leave it, and the jumps a motion asked for.
struct Staging {
    SceneRecord scene;
    MapPtr values = Map::make();
    std::vector<Value> jumps;
    std::optional<Value> options;  // the list of the last showOptions
};

// An evaluator whose commands stage into `staging`, as the play screen's note what they show.
std::unique_ptr<platform::ScriptEngine> stagingEvaluator(Staging& staging) {
    auto evaluator = std::make_unique<platform::ScriptEngine>();
    using Body = std::function<void(const ValueList&)>;
    SceneRecord& scene = staging.scene;
    const std::vector<std::pair<std::string, Body>> bodies = {
        {"changeBg", [&](const ValueList& a) { scene.setBackground(a[0]); }},
        {"showChar", [&](const ValueList& a) { scene.showChar(a[0]); }},
        {"hideChar", [&](const ValueList&) { scene.hideChar(); }},
        {"showPic", [&](const ValueList& a) { scene.showPic(a[0]); }},
        {"hidePic", [&](const ValueList&) { scene.hidePic(); }},
        {"playMusic", [&](const ValueList& a) { scene.playMusic(a[0]); }},
        {"stopMusic", [&](const ValueList&) { scene.stopMusic(); }},
        {"stopAllSounds", [&](const ValueList&) { scene.stopMusic(); }},
        {"show",
         [&](const ValueList& a) {
             if (a[0].isString()) scene.showCharacter(a[0].asString(), a[1], a[2]);
         }},
        {"hide",
         [&](const ValueList& a) {
             if (a[0].isString()) scene.hideCharacter(a[0].asString());
         }},
        {"setValue", [&](const ValueList& a) { staging.values->set(a[0].toString(), util::ObjectCore::clone(a[1])); }},
        {"showOptions", [&](const ValueList& a) { staging.options = a[0]; }},
    };
    for (const StoryCommands::Signature& command : StoryCommands::all()) {
        Body body = [](const ValueList&) {};
        for (const auto& [name, staged] : bodies) {
            if (name == command.name) body = staged;
        }
        const std::string name = command.name;
        if (name == "getValue") {
            evaluator->registerFunction(
                name, platform::ScriptEngine::makeCommand(name, command.params, [&](const ValueList& a) {
                    const std::string key = a[0].toString();
                    return staging.values->has(key) ? staging.values->get(key) : Value::null();
                }));
            continue;
        }
        evaluator->registerFunction(
            name, platform::ScriptEngine::makeCommand(name, command.params, [body](const ValueList& a) {
                body(a);
                return Value();
            }));
    }
    // The runner's jumps are asked for, not made: the path decides where the story goes.
    const auto jump = [&](const ValueList& a) {
        staging.jumps.push_back(a.empty() ? Value() : a[0]);
        return Value();
    };
    evaluator->registerFunction(
        "runScript", platform::ScriptEngine::makeCommand(
                         "runScript",
                         {platform::CommandParameter::optional("line", platform::ParamType::Any, Value()),
                          platform::CommandParameter::optional("xmlName", platform::ParamType::Any, Value())},
                         jump));
    evaluator->registerFunction(
        "next", platform::ScriptEngine::makeCommand("next", {}, [](const ValueList&) { return Value(); }));
    return evaluator;
}

}  // namespace

ArrivalScene::Result ArrivalScene::reach(const StoryReading& reading, size_t target) {
    Staging staging;
    Result result;
    const auto& motions = reading.motions();
    if (target < motions.size() && target > 0) {
        result.path = MotionGraph(reading).shortestPath(target);
        result.reachable = !result.path.empty();
        if (!result.path.empty()) result.path.pop_back();
    }
    const std::unique_ptr<platform::ScriptEngine> evaluator = stagingEvaluator(staging);
    MapPtr context = Map::make({{"lastSelect", Value::null()}});
    Value lastSelect = Value::null();

    // Runs motion `index` against the staging, giving the jumps it asked for; `quiet` keeps its
    // problems to itself (a trial of one choice).
    const auto run = [&](size_t index, const MapPtr& in, bool quiet) {
        staging.jumps.clear();
        staging.options.reset();
        try {
            evaluator->evaluate(motions[index].motion.text, Value(in), Value::null(),
                                platform::ScriptSource{reading.path(), static_cast<int>(index)});
        } catch (const std::exception& error) {
            if (!quiet) {
                result.problems.push_back(reading.path() + ":" + std::to_string(motions[index].motion.line) + ": " +
                                          error.what());
            }
        }
    };
    // Whether the jumps asked for lead from motion `from` to `to`.
    const auto leadsTo = [&](size_t from, size_t to) {
        for (const Value& jump : staging.jumps) {
            if (jump.isNumber() && jump.toNumber() == static_cast<double>(to)) return true;
            if (jump.isString() && motions[to].motion.key == jump.asString()) return true;
        }
        return staging.jumps.empty() && to == from + 1;
    };

    for (size_t k = 0; k < result.path.size(); ++k) {
        const size_t index = result.path[k];
        run(index, context, false);
        if (!staging.options || !staging.options->isArray()) continue;
        // A choice: the option the path needs is the one whose motion after it goes on along the
        // path (the first option when none does, or the path ends at that motion).
        // A copy: the trials below ask for choices of their own.
        const std::vector<Value> options = staging.options->asArray()->elements;
        if (options.empty()) continue;
        Value chosen = options.front();
        const size_t after = k + 1 < result.path.size() ? result.path[k + 1] : target;
        const size_t further = k + 2 < result.path.size() ? result.path[k + 2] : target;
        if (after == index + 1 && further != after && after < motions.size()) {
            const Value savedScene = util::ObjectCore::clone(Value(staging.scene.record()));
            const Value savedValues = util::ObjectCore::clone(Value(staging.values));
            for (const Value& option : options) {
                run(after, Map::make({{"lastSelect", option}}), true);
                const bool found = leadsTo(after, further);
                staging.scene.replace(util::ObjectCore::clone(savedScene).asMap());
                staging.values = util::ObjectCore::clone(savedValues).asMap();
                if (found) {
                    chosen = option;
                    break;
                }
            }
        }
        lastSelect = chosen;
        // A choice starts a new context, as the play screen's does.
        context = Map::make({{"lastSelect", chosen}});
    }
    result.scene = staging.scene.record();
    result.values = staging.values;
    result.lastSelect = lastSelect;
    return result;
}

}  // namespace engine
