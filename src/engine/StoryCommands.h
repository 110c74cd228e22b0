// The commands of the play screen as a story calls them, in one table: each name with its
// arguments (the evaluator's parameter, its default, and what the argument is to the story), what
// the authors' guide says of it, and the play screen's body, in the order the play screen
// registers them. The play screen binds the evaluator's functions from it, the story check, the
// picture lookahead and the editor's hover read it, and the guide is tested against it, so none
// of them can disagree.
#pragma once

#include "platform/core/Value.h"
#include "platform/script/CommandParameter.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class PlayView;

class StoryCommands {
public:
    // What an argument is to the story, beyond its type.
    enum class Kind {
        Text,      // a text as given
        Number,    // any number
        Flag,      // true or false
        Value,     // any value, kept as it is
        Picture,   // the asset key of a picture ("assets/...")
        Sound,     // the asset key of a sound
        Seconds,   // a duration in seconds
        Choices,   // the list of texts a choice offers
        ValueKey,  // the key of a user value
        Options,   // a record of options, such as {dissolve: 0.5}
        Place,     // where a character stands: "left", "center", "right" or a fraction of the width
    };
    // What the command's first asset argument names.
    enum class Asset { None, Picture, Sound };

    using Body = std::function<platform::Value(PlayView&, const platform::ValueList&)>;

    // What the authors' guide says of a command, in its table of commands: the arguments as the
    // guide names them, with their defaults ("—" for none), and what the command does.
    struct Guide {
        std::string_view arguments;
        std::string_view effect;
    };

    struct Signature {
        std::string name;
        // The evaluator's parameters, one per argument: their types follow from `kinds`.
        std::vector<platform::CommandParameter> params;
        std::vector<Kind> kinds;
        // The first argument that is a picture or a sound: what it names and where it is.
        Asset asset = Asset::None;
        size_t assetAt = 0;
        Guide guide;
        // The play screen's command, given the arguments as the parameters accepted them.
        Body body;
    };

    StoryCommands() = delete;

    static const std::vector<Signature>& all();
    // The command of that name; null when there is none.
    static const Signature* find(std::string_view name);
    // Whether the command `name` takes an argument of kind `kind` first.
    static bool takesFirst(std::string_view name, Kind kind);
    // The evaluator's type of an argument of that kind.
    static platform::ParamType typeOf(Kind kind);
    // The asset path of kind `kind` that a call of `name` names by a literal argument at the
    // command's `assetAt` (a non-empty text); none for any other call. Literal arguments carry
    // their value, others none.
    // `message`, from the code behind command `name`, as a story's author reads it: after the
    // call as written with the arguments it was given, `showOptions("a"): ...`, and without the
    // name of the code it came from.
    static std::string inStoryWords(const std::string& name, const platform::ValueList& arguments,
                                    std::string_view message);
    static std::optional<std::string> literalAsset(std::string_view name,
                                                   const std::vector<std::optional<platform::Value>>& arguments,
                                                   Asset kind);
};

}  // namespace engine
