#include "engine/utils/ShakeManager.h"

#include "platform/events/Event.h"
#include "platform/system/SystemInfo.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace engine {

namespace {

std::string number(double v) { return platform::numberToString(v); }

}  // namespace

ShakeManager::ShakeManager(platform::DisplayNodePtr target)
    : _target(target), _timer(std::make_shared<platform::Timer>(50, 0)) {
    _timer->onTick([this] { onTick(); });
    _timer->onComplete([this] { onComplete(); });
}

ShakeManager::~ShakeManager() {
    _timer->stop();
    _timer->onTick({});
    _timer->onComplete({});
}

void ShakeManager::startShake(double value, double delay, double repeatCount) {
    platform::DisplayNodePtr node = target();
    if (!node) return;
    if (!std::isfinite(value))
        throw std::invalid_argument("ShakeManager::startShake: the amplitude must be a finite number of pixels, not " +
                                    number(value));
    if (!std::isfinite(delay) || delay < 0)
        throw std::invalid_argument(
            "ShakeManager::startShake: the delay must be a finite number of milliseconds of at least 0, not " +
            number(delay));
    if (!(repeatCount >= 0 && repeatCount < static_cast<double>(std::numeric_limits<int32_t>::max()) + 1))
        throw std::invalid_argument(
            "ShakeManager::startShake: the repeat count must be between 0 and 2147483647, not " + number(repeatCount));

    // Back to the origin first, so that a jump is never taken for the resting place. The first
    // shake's origin is (0, 0): a screen caught mid-slide (a restore that shakes while the play
    // screen still waits below the stage) comes to rest on the stage, not where the slide was.
    endShake();
    _timer->reset();
    _amplitude = value;
    _originX = node->x();
    _originY = node->y();
    _timer->setDelay(delay);
    _timer->setRepeatCount(static_cast<int>(repeatCount));
    _timer->start();
}

void ShakeManager::endShake() {
    platform::DisplayNodePtr node = target();
    if (!node) return;
    node->setX(_originX);
    node->setY(_originY);
}

void ShakeManager::onTick() {
    platform::DisplayNodePtr node = target();
    if (!node) return;
    // Two independent draws, each offset uniform in [-A, A).
    const double dx = platform::SystemInfo::random() * 2 * _amplitude - _amplitude;
    const double dy = platform::SystemInfo::random() * 2 * _amplitude - _amplitude;
    node->setX(_originX + dx);
    node->setY(_originY + dy);
}

void ShakeManager::onComplete() {
    // Listeners still see the target at its last offset. One of them may drop this manager.
    std::weak_ptr<int> alive = _lifetime;
    dispatchEvent(std::make_shared<platform::Event>(SHAKE_COMPLETE));
    if (!alive.expired()) endShake();
}

}  // namespace engine
