// The characters a story shows by name, several at once: each stands in a box of the character
// view's size (0.4 of the stage's width, its whole height) centred at its place, scaled to fit
// ("showAll") and standing on the stage's bottom edge, which the play screen keeps on the
// dialogue box's top edge. The last one shown is in front.
//
// A place is a fraction of the width for the character's centre; "left", "center" and "right"
// name LEFT, CENTER and RIGHT. Showing a name that is shown already changes its picture where it
// stands (an expression) unless a new place is given, and brings it to the front. Changes may
// dissolve (PictureDissolve, Cross); a character that dissolves away is no longer among names()
// while it fades.
#pragma once

#include "engine/view/PictureDissolve.h"
#include "platform/core/Value.h"
#include "platform/display/DisplayNode.h"
#include "ui/components/Container.h"
#include "ui/components/DisplayResizer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class CharacterStage : public ui::Container {
public:
    static constexpr double LEFT = 0.2;
    static constexpr double CENTER = 0.5;
    static constexpr double RIGHT = 0.8;
    // A character's box, as a share of the stage's width.
    static constexpr double BOX_WIDTH = 0.4;

    // The fraction that `place` stands for: a named place, or a finite number from 0 to 1; none
    // for anything else.
    static std::optional<double> fractionOf(const platform::Value& place);

    explicit CharacterStage(platform::MapPtr dataSource = nullptr);

    // Shows `picture` as the character `name`, at `place` (a fraction; none keeps the place of a
    // shown character, and puts a new one at CENTER), dissolving over `dissolve` seconds when
    // that is positive.
    void show(const std::string& name, platform::DisplayNodePtr picture, std::optional<double> place,
              double dissolve = 0);
    // Takes the character away, dissolving when `dissolve` is positive; an unknown name does
    // nothing.
    void hide(const std::string& name, double dissolve = 0);
    // Takes every character away at once.
    void clear();

    // The characters shown, front to back.
    std::vector<std::string> names() const;
    // The place of a shown character; none for a name not shown.
    std::optional<double> placeOf(const std::string& name) const;
    // The box a shown character stands in; null for a name not shown.
    ui::DisplayResizerPtr boxOf(const std::string& name) const;

    bool dissolving() const;
    // Ends every running dissolve where it would end.
    void completeDissolves();

    // Lays the boxes out on the stage's width and height.
    void resize() override;

    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    static const platform::ClassInfo& staticClassInfo();

protected:
    void preinitialize() override;

private:
    struct Character {
        uint64_t id;
        std::string name;
        double place;
        bool leaving;  // dissolving away
        ui::DisplayResizerPtr box;
        std::unique_ptr<PictureDissolve> dissolve;
    };

    Character* find(const std::string& name);
    const Character* find(const std::string& name) const;
    void place(Character& character);
    void discard(uint64_t id);

    // Back to front, as the boxes are among the children.
    std::vector<std::unique_ptr<Character>> _characters;
    uint64_t _nextId = 1;
};

using CharacterStagePtr = std::shared_ptr<CharacterStage>;

}  // namespace engine
