/*
 * Plays the mixer through an SDL device. Open prepares the device paused, Start and Pause switch
 * it, and while it runs SDL calls Callback on its own thread to have each buffer filled. Callback
 * reads the mixer, channel count and rate without a lock, so these are set before Start and the
 * mixer is dropped only after the device is closed.
 */
#include "platform/audio/SdlAudioOutput.h"

#include "platform/audio/AudioMixer.h"

#include <SDL.h>

namespace Tessarine::Platform {

SdlAudioOutput::~SdlAudioOutput()
{
    SdlAudioOutput::Close();
}

bool SdlAudioOutput::ListDevices(std::vector<std::string>& names)
{
    names.clear();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        names.push_back(name ? name : "");
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return true;
}

bool SdlAudioOutput::Open(AudioMixer* mixer, int32_t sampleRate, int32_t channels)
{
    Close();
    if (!mixer || sampleRate <= 0 || channels <= 0 || channels > 8) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // Lets Close undo the start if opening the device fails.
    m_subsystemStarted = true;
    m_mixer = mixer;
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = uint8_t(channels);
    wanted.samples = 1024;
    wanted.callback = &SdlAudioOutput::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // SDL converts whatever the device wants from the format we ask for.
    m_device = SDL_OpenAudioDevice(m_deviceName.empty() ? nullptr : m_deviceName.c_str(), 0, &wanted, &obtained, 0);
    if (m_device == 0) {
        Close();
        return false;
    }
    m_sampleRate = obtained.freq;
    m_channels = obtained.channels;
    // The length of one device buffer: 1024 samples at 48000 Hz is about 0.021 s.
    m_latency = obtained.freq > 0 ? float(obtained.samples) / float(obtained.freq) : 0.0f;
    const char* driver = SDL_GetCurrentAudioDriver();
    m_name = driver ? driver : "SDL";
    return true;
}

void SdlAudioOutput::Close()
{
    if (m_device != 0) {
        // SDL ends its audio thread here, so no callback can meet the null mixer set below.
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
    if (m_subsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_subsystemStarted = false;
    }
    m_mixer = nullptr;
    m_started = false;
}

bool SdlAudioOutput::Start()
{
    if (m_device == 0) return false;
    SDL_PauseAudioDevice(m_device, 0);
    m_started = true;
    return true;
}

bool SdlAudioOutput::Pause()
{
    if (m_device == 0) return false;
    SDL_PauseAudioDevice(m_device, 1);
    m_started = false;
    return true;
}

void SdlAudioOutput::Callback(void* user, uint8_t* stream, int length)
{
    auto* self = static_cast<SdlAudioOutput*>(user);
    // Length is in bytes: 8192 bytes of stereo floats are 1024 frames.
    const int32_t frames = length / int32_t(sizeof(float) * size_t(self->m_channels));
    self->m_mixer->Render(reinterpret_cast<float*>(stream), frames, self->m_channels, self->m_sampleRate);
}

} // namespace Tessarine::Platform
