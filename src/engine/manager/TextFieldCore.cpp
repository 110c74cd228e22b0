/*
 * Keeps one map from labels to their animations for the whole program, and the other calls go
 * through getAnimation(). A lookup that misses first clears out entries of dead labels, then makes
 * and stores a new animation.
 */
#include "engine/manager/TextFieldCore.h"

#include <map>
#include <memory>
#include <stdexcept>

namespace engine {

namespace {

// Keyed by the label's control block, so a new label at the address of a dead one is a new key.
using Registry = std::map<std::weak_ptr<ui::Label>, TextFieldAnimationPtr, std::owner_less<std::weak_ptr<ui::Label>>>;

Registry& registry() {
    static Registry animDic;
    return animDic;
}

void dropDeadLabels(Registry& animDic) {
    // Ordering by owner stays valid after a label dies, so expired keys can still be found and
    // erased.
    std::erase_if(animDic, [](const auto& entry) { return entry.first.expired(); });
}

}  // namespace

TextFieldAnimationPtr TextFieldCore::getAnimation(const ui::LabelPtr& label) {
    if (!label) throw std::invalid_argument("TextFieldCore::getAnimation: the label must not be null");
    Registry& animDic = registry();
    std::weak_ptr<ui::Label> key = label;
    if (auto found = animDic.find(key); found != animDic.end()) return found->second;
    dropDeadLabels(animDic);
    auto animation = std::make_shared<TextFieldAnimation>(label);
    animDic.emplace(std::move(key), animation);
    return animation;
}

void TextFieldCore::anim(const ui::LabelPtr& label, const platform::MapPtr& vars) { getAnimation(label)->reset(vars); }

// Asking about a label that has no animation registers one, and the answer is then false, since
// nothing was typed yet.
bool TextFieldCore::isFinished(const ui::LabelPtr& label) { return getAnimation(label)->isFinished(); }

void TextFieldCore::finish(const ui::LabelPtr& label) { getAnimation(label)->finish(); }

std::size_t TextFieldCore::size() {
    Registry& animDic = registry();
    dropDeadLabels(animDic);
    return animDic.size();
}

}  // namespace engine
