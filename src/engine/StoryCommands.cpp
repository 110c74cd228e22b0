/*
 * Keeps one table of the commands a story can call, each with its parameters, defaults, guide text
 * and a body that calls a PlayView method. The helper command() fills a row from one argument
 * list, so the types, the argument kinds and the place of the first picture or sound agree. all()
 * builds the table on first use; the lookups, the search for asset paths and the wording of errors
 * read from it. Bodies index their arguments unchecked, so the list must be completed with
 * defaults and match the declared types before one is called.
 */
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
    // No value at all makes the argument required, while an empty Value() makes it optional with
    // that as its default: compare the key of getValue with the options of changeBg.
    std::optional<Value> byDefault;
};

// Fills params and kinds in step, so one index serves both. It also records the first picture or
// sound: for show, whose second argument is a picture, asset is Picture and assetAt is 1.
StoryCommands::Signature command(const char* name, std::vector<Argument> arguments, StoryCommands::Guide guide,
                                 StoryCommands::Body body) {
    StoryCommands::Signature signature{name, {}, {}, StoryCommands::Asset::None, 0, guide, std::move(body)};
    for (const Argument& argument : arguments) {
        const ParamType type = StoryCommands::typeOf(argument.kind);
        // The bodies index their arguments in this order, so reordering a row means changing its
        // body too.
        signature.params.push_back(argument.byDefault
                                       ? CommandParameter::optional(argument.name, type, *argument.byDefault)
                                       : CommandParameter::required(argument.name, type));
        signature.kinds.push_back(argument.kind);
        // The first picture or sound wins; a later one would still get its type and kind but not
        // be recorded.
        if (signature.asset != StoryCommands::Asset::None) continue;
        if (argument.kind == Kind::Picture || argument.kind == Kind::Sound) {
            signature.asset =
                argument.kind == Kind::Picture ? StoryCommands::Asset::Picture : StoryCommands::Asset::Sound;
            // The parameter has been pushed already, so its index is one less than the size.
            signature.assetAt = signature.params.size() - 1;
        }
    }
    return signature;
}

// Bodies of the commands that give nothing back and take their arguments as they come.
StoryCommands::Body none(void (PlayView::*fn)()) {
    // The member pointer is captured by value, so the body stays usable after this function
    // returns.
    return [fn](PlayView& view, const ValueList&) {
        (view.*fn)();
        return Value();
    };
}

// Reads the first argument without a length check, so it suits only rows that declare one.
StoryCommands::Body oneValue(void (PlayView::*fn)(const Value&)) {
    return [fn](PlayView& view, const ValueList& a) {
        (view.*fn)(a[0]);
        return Value();
    };
}

// Like oneValue, but unpacks a double, so the row must declare the argument as Number or Seconds.
StoryCommands::Body oneNumber(void (PlayView::*fn)(double)) {
    return [fn](PlayView& view, const ValueList& a) {
        (view.*fn)(a[0].asNumber());
        return Value();
    };
}

}  // namespace

// Folds the finer kinds into the types a parameter is declared with: a picture path, a sound path
// and a value key are all Text. Signature::kinds keeps the distinction for takesFirst.
ParamType StoryCommands::typeOf(Kind kind) {
    switch (kind) {
        case Kind::Text:
        case Kind::Picture:
        case Kind::Sound:
        case Kind::ValueKey: return ParamType::Text;
        case Kind::Number:
        case Kind::Seconds: return ParamType::Number;
        case Kind::Flag: return ParamType::Flag;
        // No single type fits these, as a place may be a word or a fraction. They are declared Any
        // and reach PlayView as they come.
        case Kind::Value:
        case Kind::Choices:
        case Kind::Options:
        // Without a default label, a compiler that checks enum switches can point out a kind added
        // later; until it is listed here, it counts as Any.
        case Kind::Place: break;
    }
    return ParamType::Any;
}

// Built once and const from then on, so the pointers that find returns stay valid.
// StoryCommandGuide lists the commands in this order.
const std::vector<StoryCommands::Signature>& StoryCommands::all() {
    static const std::vector<Signature> commands = {
        command("talk",
                {{"charName", Kind::Text, Value("")},
                 {"content", Kind::Text, Value("")},
                 {"clickNext", Kind::Flag, Value(true)}},
                {"name (\"\"), line (\"\"), clickNext (true)",
                 "Shows the dialogue box and types the line; the name plate shows the name, or hides for \"\" "
                 "(narration). With clickNext false, clicks do not move the story on after this line."},
                [](PlayView& v, const ValueList& a) {
                    // A story's talk("Ann", "Hi") has to arrive here as three values, the third
                    // being the default true, or a[2] would read past the end.
                    v.talk(a[0], a[1], a[2].asBool());
                    return Value();
                }),
        command("changeBg", {{"name", Kind::Picture, Value("")}, {"options", Kind::Options, Value()}},
                {"path (\"\"), options",
                 "Shows the picture as the full-screen background; with `{dissolve: 0.5}` the old one dissolves into "
                 "it over 0.5 s."},
                [](PlayView& v, const ValueList& a) {
                    // The options are passed on unread; entries such as dissolve are left to
                    // PlayView.
                    v.changeBg(a[0], a[1]);
                    return Value();
                }),
        command("showChar", {{"name", Kind::Picture, Value("")}},
                {"path (\"\")",
                 "Shows the character picture standing on the dialogue box; with \"\" (or no path) shows the last "
                 "character again."},
                oneValue(&PlayView::showChar)),
        command("hideChar", {}, {"—", "Hides the character."}, none(&PlayView::hideChar)),
        command("showOptions", {{"opts", Kind::Choices, Value()}, {"clickNext", Kind::Flag, Value(false)}},
                {"options (a list of texts), clickNext (false)",
                 "Offers a choice of up to 8 options; the chosen text becomes `lastSelect` and the next motion runs."},
                [](PlayView& v, const ValueList& a) {
                    // clickNext is false unless given, the opposite of talk.
                    v.showOptions(a[0], a[1].asBool());
                    return Value();
                }),
        command("hideTalk", {}, {"—", "Hides the dialogue box and the name plate."}, none(&PlayView::hideTalk)),
        command("showPic", {{"name", Kind::Picture, Value("")}, {"options", Kind::Options, Value()}},
                {"path (\"\"), options",
                 "Shows a picture in the middle of the screen; `{dissolve: seconds}` as for `changeBg`."},
                [](PlayView& v, const ValueList& a) {
                    v.showPic(a[0], a[1]);
                    return Value();
                }),
        command("hidePic", {}, {"—", "Hides that picture."}, none(&PlayView::hidePic)),
        command("fadeIn", {{"duration", Kind::Seconds, Value(0.5)}},
                {"seconds (0.5)", "From black to the scene; the next motion runs when it ends."},
                oneNumber(&PlayView::fadeIn)),
        command("fadeOut", {{"duration", Kind::Seconds, Value(0.5)}},
                {"seconds (0.5)", "From the scene to black; the next motion runs when it ends."},
                oneNumber(&PlayView::fadeOut)),
        command("fadeOutIn", {{"duration", Kind::Seconds, Value(1.0)}},
                {"seconds (1)", "To black at half time, back at the end; the next motion runs when it ends."},
                oneNumber(&PlayView::fadeOutIn)),
        command("startShake",
                {{"value", Kind::Number, Value(10.0)},
                 {"delay", Kind::Number, Value(50.0)},
                 {"repeatCount", Kind::Number, Value(5.0)}},
                {"pixels (10), interval in ms (50), jumps (5)", "Shakes the whole screen."},
                [](PlayView& v, const ValueList& a) {
                    // The second value is in milliseconds, whereas the fades above take seconds.
                    v.startShake(a[0].asNumber(), a[1].asNumber(), a[2].asNumber());
                    return Value();
                }),
        command("playMusic",
                {{"url", Kind::Sound, Value("")},
                 {"volume", Kind::Number, Value(1.0)},
                 {"startTime", Kind::Number, Value(0.0)}},
                {"path (\"\"), volume (1), start in ms (0)",
                 "Plays music in a loop. It does not stop other music: call `stopMusic` or `stopAllSounds` first."},
                [](PlayView& v, const ValueList& a) {
                    // The start is in milliseconds. The url is of kind Sound here but Text in
                    // stopMusic, so literalAsset finds a path in a playMusic call and none in a
                    // stopMusic call.
                    v.playMusic(a[0], a[1].asNumber(), a[2].asNumber());
                    return Value();
                }),
        command("playSound", {{"url", Kind::Sound, Value("")}}, {"path (\"\")", "Plays a sound once."},
                oneValue(&PlayView::playSound)),
        command("stopMusic", {{"url", Kind::Text, Value("")}}, {"path (\"\")", "Stops that music."},
                oneValue(&PlayView::stopMusic)),
        command("stopAllSounds", {}, {"—", "Stops every sound."}, none(&PlayView::stopAllSounds)),
        command("getValue", {{"key", Kind::ValueKey, std::nullopt}},
                {"key", "Gives the value kept under the key, or null."},
                [](PlayView& v, const ValueList& a) { return v.getValue(a[0]); }),
        command("setValue", {{"key", Kind::ValueKey, std::nullopt}, {"value", Kind::Value, std::nullopt}},
                {"key, value", "Keeps a value (a number, text, flag, list) under the key; it is saved with the game."},
                [](PlayView& v, const ValueList& a) {
                    // Neither argument has a default, so a forgotten value is not silently taken
                    // as an empty one.
                    v.setValue(a[0], a[1]);
                    return Value();
                }),
        command("gameOver", {}, {"—", "Stops every sound and goes back to the home screen."},
                none(&PlayView::gameOver)),
        // Staging beyond the one character view: characters by name, and a line's voice.
        command("show",
                {{"name", Kind::Text, std::nullopt},
                 {"picture", Kind::Picture, Value("")},
                 {"place", Kind::Place, Value()},
                 {"options", Kind::Options, Value()}},
                {"name, picture (\"\"), place, options",
                 "Shows a character under a name of your choosing, several at once, standing on the dialogue box and "
                 "scaled as `showChar`'s; the last one shown is in front. `place` is `\"left\"`, `\"center\"`, "
                 "`\"right\"` or a fraction of the screen's width for the character's centre. Showing a name again "
                 "changes its picture where it stands (an expression) unless a new place is given; picture \"\" keeps "
                 "its picture (to move it). `{dissolve: seconds}` dissolves the change."},
                [](PlayView& v, const ValueList& a) {
                    // Only the name is required. The default picture "" has a meaning of its own,
                    // to keep the present picture, and literalAsset does not report it as a path.
                    v.show(a[0], a[1], a[2], a[3]);
                    return Value();
                }),
        command("hide", {{"name", Kind::Text, std::nullopt}, {"options", Kind::Options, Value()}},
                {"name, options",
                 "Takes that character away (`{dissolve: seconds}` fades it out). `hideChar` still hides only "
                 "`showChar`'s character."},
                [](PlayView& v, const ValueList& a) {
                    v.hide(a[0], a[1]);
                    return Value();
                }),
        command("voice", {{"url", Kind::Sound, Value("")}},
                {"path (\"\")",
                 "Plays the line's voice once; it stops when the story moves on, and auto waits for it to end."},
                oneValue(&PlayView::voice)),
    };
    return commands;
}

// Compares whole names, case included. Names are unique in the table, so the first match is the
// only one; runScript is not in it and gives null.
const StoryCommands::Signature* StoryCommands::find(std::string_view name) {
    for (const Signature& command : all()) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

// False for an unknown name and for a command without arguments. It compares kinds, not types:
// getValue starts with a ValueKey, so asking for Text gives false although both are typed as Text.
bool StoryCommands::takesFirst(std::string_view name, Kind kind) {
    const Signature* command = find(name);
    return command && !command->kinds.empty() && command->kinds.front() == kind;
}

namespace {

// An argument as a story would write it, cut short when long.
std::string written(const Value& value) {
    // Counted in bytes, not characters, and applied to each string by itself, also inside a list.
    constexpr size_t MOST = 40;
    std::string text;
    if (value.isString()) {
        text = value.asString();
        if (text.size() > MOST) {
            // text[40] is the first byte to be dropped. While it is a UTF-8 continuation byte, the
            // cut moves back to the start of its character: with a two-byte character at bytes 39
            // and 40 the cut lands on 39, and no half character is left.
            size_t cut = MOST;
            while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
            text = text.substr(0, cut) + "...";
        }
        return "\"" + text + "\"";
    }
    if (value.isArray()) {
        std::string list = "[";
        const auto& items = value.asArray()->elements;
        // Writes at most three elements, each by these same rules, so a list of 1, 2, 3 and 4
        // becomes [1, 2, 3, ...].
        for (size_t i = 0; i < items.size() && i < 3; ++i) list += (i ? ", " : "") + written(items[i]);
        return list + (items.size() > 3 ? ", ...]" : "]");
    }
    if (value.isUndefined()) return "undefined";
    return value.toString();
}

}  // namespace

// Words an error for the story's author: the call as a story would write it, then the message
// without its code prefix. For show with the argument "Ann", "PlayView::show: no place" becomes
// show("Ann"): no place.
std::string StoryCommands::inStoryWords(const std::string& name, const platform::ValueList& arguments,
                                        std::string_view message) {
    // "Class::operation: " and "name: " name the code, not the story.
    if (const size_t colons = message.find("::"); colons != std::string_view::npos) {
        // Searched from the double colon on. In "PlayView::show: no place" that colon is at 8 and
        // the end at 14, so 16 characters are removed.
        const size_t end = message.find(": ", colons);
        const std::string_view owner = message.substr(0, colons);
        // A space before the double colon means a sentence that merely mentions a qualified name,
        // so it is left whole.
        if (end != std::string_view::npos && owner.find(' ') == std::string_view::npos) message.remove_prefix(end + 2);
    }
    // Tested after the prefix above is gone, so one message can lose both. Only the view's start
    // moves; the text is copied at the return.
    if (message.starts_with(name + ": ")) message.remove_prefix(name.size() + 2);
    // Trailing arguments the story left out are the defaults it did not write.
    const Signature* command = find(name);
    size_t shown = arguments.size();
    // Works back from the end and stops at an argument that is required or differs from its
    // default: talk("Ann", "", true) loses true, then "", and is written talk("Ann"). A default in
    // front of a written argument stays, because dropping it would shift the others. Unknown
    // commands and lists longer than params are shown in full.
    while (command && shown > 0 && shown <= command->params.size() && command->params[shown - 1].hasDefault &&
           arguments[shown - 1].strictEquals(command->params[shown - 1].defaultValue))
        --shown;
    std::string call = name + "(";
    for (size_t i = 0; i < shown; ++i) call += (i ? ", " : "") + written(arguments[i]);
    return call + "): " + std::string(message);
}

// Gives the picture or sound path of a call when its value is known; an entry without a value
// gives none.
std::optional<std::string> StoryCommands::literalAsset(std::string_view name,
                                                       const std::vector<std::optional<platform::Value>>& arguments,
                                                       Asset kind) {
    const Signature* command = find(name);
    // The length is checked before the entry is read, since a call may leave out trailing
    // arguments: show("Ann") has nothing at assetAt 1.
    if (!command || command->asset != kind || arguments.size() <= command->assetAt || !arguments[command->assetAt])
        return std::nullopt;
    const platform::Value& path = *arguments[command->assetAt];
    // An empty path names no file; showChar, for one, takes it as the last character again.
    if (!path.isString() || path.asString().empty()) return std::nullopt;
    return path.asString();
}

}  // namespace engine
