// The commands of the play screen as a story calls them: each name with its parameters (type
// and default), in the order the play screen registers them. The play screen builds its commands
// from this table and the story check reads the same table, so the two cannot disagree.
#pragma once

#include "platform/core/Value.h"
#include "platform/script/CommandParameter.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class StoryCommands {
public:
    enum class Asset { None, Picture, Sound };

    struct Signature {
        std::string name;
        std::vector<platform::CommandParameter> params;
        Asset asset = Asset::None;  // what the argument at `assetAt` names, when it is an asset path
        size_t assetAt = 0;
    };

    StoryCommands() = delete;

    static const std::vector<Signature>& all();
    // The command of that name; null when there is none.
    static const Signature* find(std::string_view name);
    // The asset path of kind `kind` that a call of `name` names by a literal argument at the
    // command's `assetAt` (a non-empty text); none for any other call. Literal arguments carry their value, others none.
    static std::optional<std::string> literalAsset(std::string_view name,
                                                   const std::vector<std::optional<platform::Value>>& arguments,
                                                   Asset kind);
};

}  // namespace engine
