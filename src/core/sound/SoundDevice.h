#pragma once
// The sound device over the platform's audio outputs: files are decoded in
// full when loaded and played by the platform mixer through one output (the
// sound card through SDL, a WAV file, or nothing). Without Create the device
// keeps file copies but plays and decodes nothing.

#include "core/sound/BaseSoundDevice.h"

#include <memory>

namespace Tessarine::Platform {
class AudioMixer;
class AudioOutput;
}

namespace Tessarine::Core {

class SoundDevice : public BaseSoundDevice {
public:
    SoundDevice();
    ~SoundDevice() override;

    // Opens the output (taken over; null for the SDL sound card) at the
    // rate, stereo, and starts it. When the output cannot be opened, the
    // silent output takes its place ("unable to init soundDevice: "); false
    // only when even that fails.
    bool Create(Platform::AudioOutput* output, int32_t frequency);
    void Close();
    bool IsCreated() const;
    // The output in use, or null: outputs without their own thread are
    // rendered through it.
    Platform::AudioOutput* GetOutput() const { return m_output.get(); }

    bool Start() override;
    bool Stop() override;
    bool Pause() override;
    float GetVolume() override;
    void SetVolume(float volume) override;
    bool LoadSound(SoundHandle* sound, const std::string& path, bool loop) override;
    bool UnloadSound(SoundHandle* sound) override;
    void ControlSound(SoundHandle* sound, int32_t action, bool restart) override;
    int32_t GetSoundState(SoundHandle* sound) override;
    void SetSoundVolume(SoundHandle* sound, float volume) override;
    float GetSoundVolume(SoundHandle* sound) override;
    float GetSoundPosition(SoundHandle* sound) override;
    void SetSoundPosition(SoundHandle* sound, float seconds) override;
    int32_t DecodeSound(SoundHandle* sound, float** samples, int32_t* sizeBytes, int32_t* channels,
                        int32_t* frequency) override;

private:
    bool HasChannel(const SoundHandle* sound) const;

    std::unique_ptr<Platform::AudioMixer> m_mixer;
    std::unique_ptr<Platform::AudioOutput> m_output;
};

} // namespace Tessarine::Core
