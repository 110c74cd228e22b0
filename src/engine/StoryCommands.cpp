#include "engine/StoryCommands.h"

#include "engine/view/PlayView.h"

#include <utility>

namespace engine {

using platform::CommandParameter;
using platform::ParamType;
using platform::Value;
using platform::ValueList;

namespace {

using Kind = StoryCommands::Kind;

// One argument of the table: its name, what it is, and its default; none for an argument that
// must be given.
struct Argument {
    const char* name;
    Kind kind;
    std::optional<Value> byDefault;
};

StoryCommands::Signature command(const char* name, std::vector<Argument> arguments, StoryCommands::Body body) {
    StoryCommands::Signature signature{name, {}, {}, StoryCommands::Asset::None, 0, std::move(body)};
    for (const Argument& argument : arguments) {
        const ParamType type = StoryCommands::typeOf(argument.kind);
        signature.params.push_back(argument.byDefault
                                       ? CommandParameter::optional(argument.name, type, *argument.byDefault)
                                       : CommandParameter::required(argument.name, type));
        signature.kinds.push_back(argument.kind);
        if (signature.asset != StoryCommands::Asset::None) continue;
        if (argument.kind == Kind::Picture || argument.kind == Kind::Sound) {
            signature.asset =
                argument.kind == Kind::Picture ? StoryCommands::Asset::Picture : StoryCommands::Asset::Sound;
            signature.assetAt = signature.params.size() - 1;
        }
    }
    return signature;
}

// Bodies of the commands that give nothing back and take their arguments as they come.
StoryCommands::Body none(void (PlayView::*fn)()) {
    return [fn](PlayView& view, const ValueList&) {
        (view.*fn)();
        return Value();
    };
}

StoryCommands::Body oneValue(void (PlayView::*fn)(const Value&)) {
    return [fn](PlayView& view, const ValueList& a) {
        (view.*fn)(a[0]);
        return Value();
    };
}

StoryCommands::Body oneNumber(void (PlayView::*fn)(double)) {
    return [fn](PlayView& view, const ValueList& a) {
        (view.*fn)(a[0].asNumber());
        return Value();
    };
}

}  // namespace

ParamType StoryCommands::typeOf(Kind kind) {
    switch (kind) {
        case Kind::Text:
        case Kind::Picture:
        case Kind::Sound:
        case Kind::ValueKey: return ParamType::Text;
        case Kind::Number:
        case Kind::Seconds: return ParamType::Number;
        case Kind::Flag: return ParamType::Flag;
        case Kind::Value:
        case Kind::Choices:
        case Kind::Options:
        case Kind::Place: break;
    }
    return ParamType::Any;
}

const std::vector<StoryCommands::Signature>& StoryCommands::all() {
    static const std::vector<Signature> commands = {
        command("talk",
                {{"charName", Kind::Text, Value("")},
                 {"content", Kind::Text, Value("")},
                 {"clickNext", Kind::Flag, Value(true)}},
                [](PlayView& v, const ValueList& a) {
                    v.talk(a[0], a[1], a[2].asBool());
                    return Value();
                }),
        command("changeBg", {{"name", Kind::Picture, Value("")}, {"options", Kind::Options, Value()}},
                [](PlayView& v, const ValueList& a) {
                    v.changeBg(a[0], a[1]);
                    return Value();
                }),
        command("showChar", {{"name", Kind::Picture, Value("")}}, oneValue(&PlayView::showChar)),
        command("hideChar", {}, none(&PlayView::hideChar)),
        command("showOptions", {{"opts", Kind::Choices, Value()}, {"clickNext", Kind::Flag, Value(false)}},
                [](PlayView& v, const ValueList& a) {
                    v.showOptions(a[0], a[1].asBool());
                    return Value();
                }),
        command("hideTalk", {}, none(&PlayView::hideTalk)),
        command("showPic", {{"name", Kind::Picture, Value("")}, {"options", Kind::Options, Value()}},
                [](PlayView& v, const ValueList& a) {
                    v.showPic(a[0], a[1]);
                    return Value();
                }),
        command("hidePic", {}, none(&PlayView::hidePic)),
        command("fadeIn", {{"duration", Kind::Seconds, Value(0.5)}}, oneNumber(&PlayView::fadeIn)),
        command("fadeOut", {{"duration", Kind::Seconds, Value(0.5)}}, oneNumber(&PlayView::fadeOut)),
        command("fadeOutIn", {{"duration", Kind::Seconds, Value(1.0)}}, oneNumber(&PlayView::fadeOutIn)),
        command("startShake",
                {{"value", Kind::Number, Value(10.0)},
                 {"delay", Kind::Number, Value(50.0)},
                 {"repeatCount", Kind::Number, Value(5.0)}},
                [](PlayView& v, const ValueList& a) {
                    v.startShake(a[0].asNumber(), a[1].asNumber(), a[2].asNumber());
                    return Value();
                }),
        command("playMusic",
                {{"url", Kind::Sound, Value("")},
                 {"volume", Kind::Number, Value(1.0)},
                 {"startTime", Kind::Number, Value(0.0)}},
                [](PlayView& v, const ValueList& a) {
                    v.playMusic(a[0], a[1].asNumber(), a[2].asNumber());
                    return Value();
                }),
        command("playSound", {{"url", Kind::Sound, Value("")}}, oneValue(&PlayView::playSound)),
        command("stopMusic", {{"url", Kind::Text, Value("")}}, oneValue(&PlayView::stopMusic)),
        command("stopAllSounds", {}, none(&PlayView::stopAllSounds)),
        command("getValue", {{"key", Kind::ValueKey, std::nullopt}},
                [](PlayView& v, const ValueList& a) { return v.getValue(a[0]); }),
        command("setValue", {{"key", Kind::ValueKey, std::nullopt}, {"value", Kind::Value, std::nullopt}},
                [](PlayView& v, const ValueList& a) {
                    v.setValue(a[0], a[1]);
                    return Value();
                }),
        command("gameOver", {}, none(&PlayView::gameOver)),
        // Staging beyond the one character view: characters by name, and a line's voice.
        command("show",
                {{"name", Kind::Text, std::nullopt},
                 {"picture", Kind::Picture, Value("")},
                 {"place", Kind::Place, Value()},
                 {"options", Kind::Options, Value()}},
                [](PlayView& v, const ValueList& a) {
                    v.show(a[0], a[1], a[2], a[3]);
                    return Value();
                }),
        command("hide", {{"name", Kind::Text, std::nullopt}, {"options", Kind::Options, Value()}},
                [](PlayView& v, const ValueList& a) {
                    v.hide(a[0], a[1]);
                    return Value();
                }),
        command("voice", {{"url", Kind::Sound, Value("")}}, oneValue(&PlayView::voice)),
    };
    return commands;
}

const StoryCommands::Signature* StoryCommands::find(std::string_view name) {
    for (const Signature& command : all()) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

bool StoryCommands::takesFirst(std::string_view name, Kind kind) {
    const Signature* command = find(name);
    return command && !command->kinds.empty() && command->kinds.front() == kind;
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
