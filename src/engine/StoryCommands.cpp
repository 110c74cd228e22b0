#include "engine/StoryCommands.h"

namespace engine {

using platform::CommandParameter;
using platform::ParamType;
using platform::Value;

const std::vector<StoryCommands::Signature>& StoryCommands::all() {
    static const std::vector<Signature> commands = [] {
        const auto text = [](const char* name, const char* byDefault) {
            return CommandParameter::optional(name, ParamType::Text, Value(byDefault));
        };
        const auto number = [](const char* name, double byDefault) {
            return CommandParameter::optional(name, ParamType::Number, Value(byDefault));
        };
        const auto flag = [](const char* name, bool byDefault) {
            return CommandParameter::optional(name, ParamType::Flag, Value(byDefault));
        };
        const auto any = [](const char* name) { return CommandParameter::optional(name, ParamType::Any, Value()); };
        const auto required = [](const char* name) { return CommandParameter::required(name, ParamType::Text); };
        return std::vector<Signature>{
            {"talk", {text("charName", ""), text("content", ""), flag("clickNext", true)}},
            {"changeBg", {text("name", ""), any("options")}, Asset::Picture},
            {"showChar", {text("name", "")}, Asset::Picture},
            {"hideChar", {}},
            {"showOptions", {CommandParameter::optional("opts", ParamType::Any, Value()), flag("clickNext", false)}},
            {"hideTalk", {}},
            {"showPic", {text("name", ""), any("options")}, Asset::Picture},
            {"hidePic", {}},
            {"fadeIn", {number("duration", 0.5)}},
            {"fadeOut", {number("duration", 0.5)}},
            {"fadeOutIn", {number("duration", 1)}},
            {"startShake", {number("value", 10), number("delay", 50), number("repeatCount", 5)}},
            {"playMusic", {text("url", ""), number("volume", 1), number("startTime", 0)}, Asset::Sound},
            {"playSound", {text("url", "")}, Asset::Sound},
            {"stopMusic", {text("url", "")}},
            {"stopAllSounds", {}},
            {"getValue", {CommandParameter::required("key", ParamType::Text)}},
            {"setValue",
             {CommandParameter::required("key", ParamType::Text), CommandParameter::required("value", ParamType::Any)}},
            {"gameOver", {}},
            // Staging beyond the one character view: characters by name, and a line's voice.
            {"show", {required("name"), text("picture", ""), any("place"), any("options")}, Asset::Picture, 1},
            {"hide", {required("name"), any("options")}},
            {"voice", {text("url", "")}, Asset::Sound},
        };
    }();
    return commands;
}

const StoryCommands::Signature* StoryCommands::find(std::string_view name) {
    for (const Signature& command : all()) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

std::optional<std::string> StoryCommands::literalAsset(std::string_view name,
                                                       const std::vector<std::optional<platform::Value>>& arguments,
                                                       Asset kind) {
    const Signature* command = find(name);
    if (!command || command->asset != kind || arguments.size() <= command->assetAt || !arguments[command->assetAt])
        return std::nullopt;
    const platform::Value& path = *arguments[command->assetAt];
    if (!path.isString() || path.asString().empty()) return std::nullopt;
    return path.asString();
}

}  // namespace engine
