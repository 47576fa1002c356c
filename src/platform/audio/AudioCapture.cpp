/*
 * Captures audio behind one pull interface, either from an SDL device or from a sound file. Open
 * first closes what was open, then sets the channel count and rate, which a caller needs to size
 * the buffer for Read. Read answers 0 until Open has succeeded.
 */
#include "platform/audio/AudioCapture.h"

#include <SDL.h>
#include <sndfile.h>

namespace Tessarine::Platform {

SdlAudioCapture::~SdlAudioCapture()
{
    SdlAudioCapture::Close();
}

bool SdlAudioCapture::ListDevices(std::vector<std::string>& names)
{
    names.clear();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    const int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 1);
        // A nameless device keeps its place as an empty string, so positions in the list match the
        // index Open takes.
        names.push_back(name ? name : "");
    }
    // SDL counts these starts and stops, so listing does not shut down a capture that is open.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return true;
}

bool SdlAudioCapture::Open()
{
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // Set before anything else can fail, so Close gives the subsystem back on every later error
    // path.
    m_subsystemStarted = true;
    const int count = SDL_GetNumAudioDevices(1);
    if (count <= 0) {
        Close();
        return false;
    }
    // The replacement is stored: index 5 with two devices becomes 0, and GetIndex then answers 0.
    if (m_index < 0 || m_index >= count) m_index = 0;
    const char* name = SDL_GetAudioDeviceName(m_index, 1);
    m_name = name ? name : "";
    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    // No callback is set, so SDL queues the captured audio for Read to fetch.
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = 512;
    SDL_AudioSpec obtained{};
    // Rate and channel count follow the device; the format stays float, SDL
    // converting from whatever the device captures.
    m_device = SDL_OpenAudioDevice(name, 1, &wanted, &obtained,
                                   SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (m_device == 0 || obtained.channels == 0 || obtained.freq <= 0) {
        Close();
        return false;
    }
    m_channels = obtained.channels;
    m_sampleRate = obtained.freq;
    // SDL opens devices paused; nothing is captured before this call.
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void SdlAudioCapture::Close()
{
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
    if (m_subsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_subsystemStarted = false;
    }
}

int32_t SdlAudioCapture::Read(float* out, int32_t maxFrames)
{
    if (m_device == 0 || !out || maxFrames <= 0) return 0;
    const uint32_t frameBytes = uint32_t(m_channels) * sizeof(float);
    const uint32_t bytes = SDL_DequeueAudio(m_device, out, uint32_t(maxFrames) * frameBytes);
    // Bytes back to frames: in stereo a frame is 8 bytes, so 1024 bytes are 128 frames.
    return int32_t(bytes / frameBytes);
}

WavFileAudioCapture::~WavFileAudioCapture()
{
    WavFileAudioCapture::Close();
}

bool WavFileAudioCapture::Open()
{
    Close();
    SF_INFO info{};
    m_file = sf_open(m_path.c_str(), SFM_READ, &info);
    if (!m_file) return false;
    if (info.channels <= 0 || info.samplerate <= 0) {
        Close();
        return false;
    }
    m_channels = info.channels;
    m_sampleRate = info.samplerate;
    m_exhausted = false;
    return true;
}

void WavFileAudioCapture::Close()
{
    if (m_file) {
        sf_close(m_file);
        m_file = nullptr;
    }
}

int32_t WavFileAudioCapture::Read(float* out, int32_t maxFrames)
{
    if (!m_file || !out || maxFrames <= 0) return 0;
    // Integer samples arrive scaled into [-1, 1].
    const sf_count_t frames = sf_readf_float(m_file, out, maxFrames);
    // Only an empty read marks the end: 1000 frames read 400 at a time give 400, 400, 200, then 0
    // and exhausted.
    if (frames <= 0) {
        m_exhausted = true;
        return 0;
    }
    return int32_t(frames);
}

} // namespace Tessarine::Platform
