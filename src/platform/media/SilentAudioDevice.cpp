#include "platform/media/SilentAudioDevice.h"

#include "platform/media/SoundBuffer.h"
#include "platform/media/SoundMixer.h"

#include <cmath>
#include <stdexcept>

namespace platform {

SilentAudioDevice::SilentAudioDevice(EventLoop& loop) : _loop(loop.weakRef()) {}

SilentAudioDevice::~SilentAudioDevice() {
    close();
}

void SilentAudioDevice::open(SoundMixer& mixer) {
    if (_mixer) throw std::logic_error("SilentAudioDevice::open: the device is open already");
    auto loop = _loop.lock();
    if (!loop) throw std::logic_error("SilentAudioDevice::open: its event loop is gone");
    _mixer = &mixer;
    _openedMs = loop->now();
    _framesPlayed = 0;
    _wasIdle = true;
    // Silence needs no frames: the loop may sleep while nothing plays.
    _frameHandler = loop->addFrameHandler([this] { catchUp(); }, [this] { return _mixer && _mixer->activeCount() > 0; });
}

void SilentAudioDevice::close() {
    if (!_mixer) return;
    if (auto loop = _loop.lock()) loop->removeFrameHandler(_frameHandler);
    _mixer = nullptr;
    _frameHandler = 0;
}

uint64_t SilentAudioDevice::framesAt(double ms) const {
    double elapsed = ms - _openedMs;
    if (!(elapsed > 0)) return 0;
    return static_cast<uint64_t>(std::llround(elapsed * SoundBuffer::SAMPLE_RATE / 1000.0));
}

void SilentAudioDevice::catchUp() {
    if (!_mixer) return;
    auto loop = _loop.lock();
    if (!loop) return;
    uint64_t target = framesAt(loop->now());
    // After a rest the loop slept through, a sound that started meanwhile plays from at most
    // one frame ago instead of skipping the time nothing played.
    const uint64_t frame = framesAt(_openedMs + EventLoop::FRAME_INTERVAL_MS);
    if (_wasIdle && target > _framesPlayed + frame) _framesPlayed = target - frame;
    _wasIdle = _mixer->activeCount() == 0;
    if (target <= _framesPlayed) return;
    _mixer->advance(static_cast<size_t>(target - _framesPlayed));
    _framesPlayed = target;
    _wasIdle = _mixer->activeCount() == 0;
}

}  // namespace platform
