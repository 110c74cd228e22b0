// A device without sound for tests and headless runs: playback follows the event loop's clock
// exactly, one frame of sound per 1/44100 s of loop time since open(), so on a virtual clock a
// position is known to the frame.
//
// It advances the mixer on every loop frame that runs and whenever the library asks it to catch
// up, which the library does before each start and read; it never keeps a sleeping loop awake. It
// belongs to the loop's thread, and the loop must outlive its open period.
#pragma once

#include "platform/media/AudioDevice.h"
#include "platform/time/EventLoop.h"

#include <cstdint>
#include <memory>

namespace platform {

class SilentAudioDevice : public AudioDevice {
public:
    explicit SilentAudioDevice(EventLoop& loop);
    ~SilentAudioDevice() override;
    SilentAudioDevice(const SilentAudioDevice&) = delete;
    SilentAudioDevice& operator=(const SilentAudioDevice&) = delete;

    // Throws std::logic_error when the device is open already.
    void open(SoundMixer& mixer) override;
    void close() override;
    void catchUp() override;

private:
    // Frames of sound from the opening to the loop time `ms`.
    uint64_t framesAt(double ms) const;

    std::weak_ptr<EventLoop> _loop;
    SoundMixer* _mixer = nullptr;
    double _openedMs = 0;
    uint64_t _framesPlayed = 0;
    EventLoop::FrameHandlerId _frameHandler = 0;
};

}  // namespace platform
