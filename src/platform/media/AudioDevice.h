// Where mixed sound goes. A device pulls from a SoundMixer between open() and close(): a device
// with a sound card calls SoundMixer::mix from its audio callback; the silent device moves
// playback on by the event loop's clock.
#pragma once

namespace platform {

class SoundMixer;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // Starts pulling from `mixer`, which stays alive until close().
    virtual void open(SoundMixer& mixer) = 0;
    // Stops pulling; afterwards the device no longer touches the mixer. Closing a closed device
    // does nothing.
    virtual void close() = 0;
    // Brings playback up to the present. The library calls it before it reads positions or
    // starts a channel, so that a device driven by the program's clock is exact at that moment;
    // a device that plays on its own thread is always current and keeps this default.
    virtual void catchUp() {}
};

}  // namespace platform
