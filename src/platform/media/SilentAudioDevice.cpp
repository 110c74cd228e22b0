#include "platform/media/SilentAudioDevice.h"

#include "platform/media/SoundBuffer.h"
#include "platform/media/SoundMixer.h"

#include <cmath>
#include <stdexcept>

namespace platform {

SilentAudioDevice::SilentAudioDevice(EventLoop& loop) : _loop(loop.weakRef()) {}

SilentAudioDevice::~SilentAudioDevice() { close(); }

void SilentAudioDevice::open(SoundMixer& mixer) {
    if (_mixer) throw std::logic_error("SilentAudioDevice::open: the device is open already");
    auto loop = _loop.lock();
    if (!loop) throw std::logic_error("SilentAudioDevice::open: its event loop is gone");
    _mixer = &mixer;
    _openedMs = loop->now();
    _framesPlayed = 0;
    // The library catches the device up before every start and every read, so frames are only
    // a convenience: the loop need not wake for them while sounds play on in silence.
    _frameHandler = loop->addFrameHandler([this] { catchUp(); }, [] { return false; });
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
    if (target <= _framesPlayed) return;
    _mixer->advance(static_cast<size_t>(target - _framesPlayed));
    _framesPlayed = target;
}

}  // namespace platform
