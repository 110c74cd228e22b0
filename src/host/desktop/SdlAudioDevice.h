// The sound card, through SDL: 44.1 kHz interleaved stereo in 32-bit floats, filled from the
// mixer on SDL's audio thread. The device opens (paused, silent) when this object is made, so a
// machine without sound is found out before the program starts; open() then connects the mixer.
#pragma once

#include "platform/media/AudioDevice.h"

#include <SDL.h>

namespace host {

class SdlAudioDevice : public platform::AudioDevice {
public:
    // Throws HostError when SDL has no audio output here.
    SdlAudioDevice();
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    void open(platform::SoundMixer& mixer) override;
    void close() override;

    // What SDL called the driver ("pulseaudio", "alsa", ...).
    const char* driverName() const { return SDL_GetCurrentAudioDriver(); }

private:
    static void SDLCALL fill(void* self, Uint8* stream, int length);

    SDL_AudioDeviceID _device = 0;
    // Read on the audio thread under SDL's device lock.
    platform::SoundMixer* _mixer = nullptr;
};

}  // namespace host
