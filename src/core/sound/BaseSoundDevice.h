#pragma once
// The engine-wide sound device: one instance at a time (g_soundDevice, null
// when there is none). Sound resources and audio-reactive nodes reach the
// audio back end only through this interface. Every operation does nothing,
// or answers 0, for a sound that has no channel.

#include <cstdint>
#include <string>

namespace Tessarine::Core {

// One loaded sound: the playback channel (0 = none), its rate and channel
// count, and the whole file in memory (owned; the channel plays from it).
struct SoundHandle {
    uint32_t m_handle = 0;
    int32_t m_frequency = 0;
    int32_t m_channels = 0;
    uint8_t* m_data = nullptr;
    int32_t m_dataSize = 0;
};

class BaseSoundDevice {
public:
    enum SoundAction { SOUND_STOP = 0, SOUND_PAUSE = 1, SOUND_PLAY = 2 };
    enum SoundState { STATE_STOPPED = 0, STATE_PAUSED = 1, STATE_PLAYING = 2 };

    // Becomes the singleton; one that already exists is logged and replaced.
    BaseSoundDevice();
    virtual ~BaseSoundDevice();

    BaseSoundDevice(const BaseSoundDevice&) = delete;
    BaseSoundDevice& operator=(const BaseSoundDevice&) = delete;

    virtual bool Start() { return true; }
    virtual bool Stop() { return true; }
    virtual bool Pause() { return true; }
    virtual float GetVolume() { return 0.0f; }
    virtual void SetVolume(float /*volume*/) {}
    // Reads the file into the record and makes a channel playing from it
    // (looping with the flag).
    virtual bool LoadSound(SoundHandle* /*sound*/, const std::string& /*path*/, bool /*loop*/) { return false; }
    // Frees the channel and the file copy.
    virtual bool UnloadSound(SoundHandle* /*sound*/) { return false; }
    // SOUND_PLAY (from the start with restart), SOUND_PAUSE or SOUND_STOP.
    virtual void ControlSound(SoundHandle* /*sound*/, int32_t /*action*/, bool /*restart*/) {}
    virtual int32_t GetSoundState(SoundHandle* /*sound*/) { return STATE_STOPPED; }
    virtual void SetSoundVolume(SoundHandle* /*sound*/, float /*volume*/) {}
    virtual float GetSoundVolume(SoundHandle* /*sound*/) { return 0.0f; }
    // Seconds.
    virtual float GetSoundPosition(SoundHandle* /*sound*/) { return 0.0f; }
    // Seconds, taken modulo the sound's length.
    virtual void SetSoundPosition(SoundHandle* /*sound*/, float /*seconds*/) {}
    virtual bool SetCaptureDevice(int32_t /*id*/) { return false; }
    // Decodes the record's file copy into new float samples in [-1, 1]
    // interleaved by channel (freed with delete[]); answers the frame count,
    // 0 on failure. The size is the samples' size in bytes.
    virtual int32_t DecodeSound(SoundHandle* /*sound*/, float** /*samples*/, int32_t* /*sizeBytes*/,
                                int32_t* /*channels*/, int32_t* /*frequency*/)
    {
        return 0;
    }

    float GetLatency() const { return m_latency; }
    const std::string& GetOutputDeviceName() const { return m_outputDeviceName; }

protected:
    int32_t m_outputDeviceId = 0;
    std::string m_outputDeviceName;
    int32_t m_asioDeviceId = 0;
    std::string m_asioDeviceName;
    int32_t m_captureDeviceId = 0;
    std::string m_captureDeviceName;
    float m_latency = 0.0f;
};

extern BaseSoundDevice* g_soundDevice;

} // namespace Tessarine::Core
