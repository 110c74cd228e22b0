/*
 * Keeps a list of named characters, each with its own box and a dissolve that changes the picture
 * inside it. The list and the boxes run back to front in the same order, so every change to one
 * must be made to the other. show() adds or reorders an entry, lays out its box and starts the
 * picture change; hide() only marks the entry as leaving and lets the end of its dissolve call
 * discard(), which removes it. Until then the name counts as free, though the fading box is still
 * laid out.
 */
#include "engine/view/CharacterStage.h"

#include "ui/components/Component.h"

#include <algorithm>
#include <cmath>

namespace engine {

const platform::ClassInfo& CharacterStage::staticClassInfo() {
    static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
        static platform::ClassInfo i("engine.view::CharacterStage", &ui::Container::staticClassInfo());
        platform::ClassRegistry::instance().add(i);
        return i;
    }();
    return info;
}

// Names match exactly, and a numeric string such as "0.5" gives none, since strings are compared
// with the three names only. Both ends count: 0 and 1 are valid places.
std::optional<double> CharacterStage::fractionOf(const platform::Value& place) {
    if (place.isString()) {
        const std::string& name = place.asString();
        if (name == "left") return LEFT;
        if (name == "center") return CENTER;
        if (name == "right") return RIGHT;
        return std::nullopt;
    }
    if (place.isNumber()) {
        const double fraction = place.toNumber();
        if (std::isfinite(fraction) && fraction >= 0 && fraction <= 1) return fraction;
    }
    return std::nullopt;
}

CharacterStage::CharacterStage(platform::MapPtr dataSource) : ui::Container(std::move(dataSource)) {}

void CharacterStage::preinitialize() {
    ui::Container::preinitialize();
    // The characters never take the clicks meant for the background beneath.
    setMouseEnabled(false);
    setMouseChildren(false);
}

// Skips leaving entries, so a name shown again during its fade gets a fresh character beside the
// fading one. The pointer survives reordering, which moves only the owning pointers, but not
// discard() or clear().
CharacterStage::Character* CharacterStage::find(const std::string& name) {
    for (const auto& c : _characters)
        if (c->name == name && !c->leaving) return c.get();
    return nullptr;
}

const CharacterStage::Character* CharacterStage::find(const std::string& name) const {
    for (const auto& c : _characters)
        if (c->name == name && !c->leaving) return c.get();
    return nullptr;
}

void CharacterStage::show(const std::string& name, platform::DisplayNodePtr picture, std::optional<double> place,
                          double dissolve) {
    Character* character = find(name);
    if (!character) {
        auto made = std::make_unique<Character>();
        made->id = _nextId++;
        made->name = name;
        made->place = place.value_or(CENTER);
        made->leaving = false;
        made->box = ui::Component::create<ui::DisplayResizer>();
        made->box->setContentScaleMode("showAll");
        made->box->setContentAlign("B");
        made->box->setMouseEnabled(false);
        made->box->setMouseChildren(false);
        // The dissolve is built on a reference to the box. Character declares it after the box, so
        // it is destroyed first.
        made->dissolve = std::make_unique<PictureDissolve>(*made->box);
        addChild(made->box);
        _characters.push_back(std::move(made));
        character = _characters.back().get();
    } else {
        if (place) character->place = *place;
        // To the front, among the children and in the list.
        setChildIndex(character->box.get(), numChildren() - 1);
        const auto at =
            std::find_if(_characters.begin(), _characters.end(), [&](const auto& c) { return c.get() == character; });
        // Moves this entry to the end and keeps the others in order: showing A in [A, B, C] gives
        // [B, C, A].
        std::rotate(at, at + 1, _characters.end());
    }
    // Qualified because the parameter `place` hides the method.
    this->place(*character);
    character->dissolve->change(std::move(picture), dissolve, PictureDissolve::Mode::Cross);
}

void CharacterStage::hide(const std::string& name, double dissolve) {
    Character* character = find(name);
    if (!character) return;
    character->leaving = true;
    // The callback carries the id, not the name, as a new character may bear the same name by the
    // time the fade ends. The entry is not touched after change(), since the callback destroys it.
    const uint64_t id = character->id;
    character->dissolve->change(nullptr, dissolve, PictureDissolve::Mode::Cross, [this, id] { discard(id); });
}

// An id no longer in the list, as after clear(), is ignored.
void CharacterStage::discard(uint64_t id) {
    const auto at = std::find_if(_characters.begin(), _characters.end(), [&](const auto& c) { return c->id == id; });
    if (at == _characters.end()) return;
    // Its dissolve may be what calls here, as the last thing it does.
    if ((*at)->box->parent() == this) removeChild((*at)->box.get());
    _characters.erase(at);
}

void CharacterStage::clear() {
    for (const auto& c : _characters) {
        if (c->box->parent() == this) removeChild(c->box.get());
    }
    // The list is already empty when the characters and their dissolves are destroyed at the end
    // of this scope.
    std::vector<std::unique_ptr<Character>> gone;
    gone.swap(_characters);
}

std::vector<std::string> CharacterStage::names() const {
    std::vector<std::string> names;
    for (auto c = _characters.rbegin(); c != _characters.rend(); ++c)
        if (!(*c)->leaving) names.push_back((*c)->name);
    return names;
}

std::optional<double> CharacterStage::placeOf(const std::string& name) const {
    const Character* character = find(name);
    return character ? std::optional<double>(character->place) : std::nullopt;
}

ui::DisplayResizerPtr CharacterStage::boxOf(const std::string& name) const {
    const Character* character = find(name);
    return character ? character->box : nullptr;
}

// Counts leaving characters too, so this can be true while names() is empty.
bool CharacterStage::dissolving() const {
    return std::any_of(_characters.begin(), _characters.end(), [](const auto& c) { return c->dissolve->running(); });
}

void CharacterStage::completeDissolves() {
    // Collected first because complete() can reach discard() and erase from _characters, which
    // would break a loop over it.
    std::vector<PictureDissolve*> running;
    for (const auto& c : _characters)
        if (c->dissolve->running()) running.push_back(c->dissolve.get());
    // Completing a departure removes that character alone: the others' dissolves stay where they
    // are.
    for (PictureDissolve* dissolve : running) dissolve->complete();
}

// On a stage 1000 wide the box is 400 wide: LEFT gives x = 200 - 200 = 0 and RIGHT gives 800 - 200
// = 600, each touching its edge. Places nearer the edges, such as 0 with x = -200, put part of the
// box outside.
void CharacterStage::place(Character& character) {
    const double boxWidth = BOX_WIDTH * width();
    character.box->setWidth(boxWidth);
    character.box->setHeight(height());
    character.box->setX(character.place * width() - boxWidth / 2);
    character.box->setY(0);
}

void CharacterStage::resize() {
    for (const auto& c : _characters) place(*c);
    ui::Container::resize();
}

}  // namespace engine
