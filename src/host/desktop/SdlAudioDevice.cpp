#include "host/desktop/SdlAudioDevice.h"

#include "host/session/HostError.h"
#include "platform/media/SoundBuffer.h"
#include "platform/media/SoundMixer.h"

#include <cstring>
#include <string>

namespace host {

SdlAudioDevice::SdlAudioDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) throw HostError(std::string("no sound output: ") + SDL_GetError());
    SDL_AudioSpec wanted{};
    wanted.freq = platform::SoundBuffer::SAMPLE_RATE;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = platform::SoundBuffer::CHANNELS;
    // About 23 ms per callback: short enough that a sound starts without a noticeable delay.
    wanted.samples = 1024;
    wanted.callback = &SdlAudioDevice::fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the card wants.
    _device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (_device == 0) {
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw HostError("no sound output: " + why);
    }
}

SdlAudioDevice::~SdlAudioDevice() {
    SDL_CloseAudioDevice(_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::open(platform::SoundMixer& mixer) {
    SDL_LockAudioDevice(_device);
    _mixer = &mixer;
    SDL_UnlockAudioDevice(_device);
    SDL_PauseAudioDevice(_device, 0);
}

void SdlAudioDevice::close() {
    // Once the lock is given back the callback no longer reaches the mixer.
    SDL_LockAudioDevice(_device);
    _mixer = nullptr;
    SDL_UnlockAudioDevice(_device);
    SDL_PauseAudioDevice(_device, 1);
}

void SDLCALL SdlAudioDevice::fill(void* self, Uint8* stream, int length) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    const size_t frames = static_cast<size_t>(length) / (sizeof(float) * platform::SoundBuffer::CHANNELS);
    if (!device->_mixer) {
        std::memset(stream, 0, static_cast<size_t>(length));
        return;
    }
    device->_mixer->mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace host
