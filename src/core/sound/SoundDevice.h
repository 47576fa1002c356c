#pragma once
// The sound device over the platform's audio outputs: files are decoded in
// full when loaded and played by the platform mixer through one output (the
// sound card through SDL, a WAV file, or nothing). Without Create the device
// keeps file copies but plays and decodes nothing.

#include "core/sound/BaseSoundDevice.h"

#include <memory>
#include <string>
#include <vector>

namespace Tessarine::Platform {
class AudioCapture;
class AudioMixer;
class AudioOutput;
}

namespace Tessarine::Core {

class SoundWaveIn;

class SoundDevice : public BaseSoundDevice {
public:
    SoundDevice();
    ~SoundDevice() override;

    // Opens output `device` at the rate, stereo, and starts it: 0 is the
    // silent output, n the sound card's output n of EnumerateDevices. When
    // it cannot be opened (a number past the list too) the silent output
    // takes its place ("unable to init soundDevice: "). Then opens capture
    // device `captureDevice` as SetCaptureDevice does; the capture's result
    // does not change the answer, false only when no output opens at all.
    bool Create(int32_t device, int32_t frequency, int32_t captureDevice);
    // As above with an output of the caller's (taken over; null for the
    // sound card's default output) and no capture.
    bool Create(Platform::AudioOutput* output, int32_t frequency);
    void Close();
    bool IsCreated() const;
    // The output's number as Create took it (0: silent).
    int32_t GetOutputDeviceId() const { return m_outputDeviceId; }
    // The output in use, or null: outputs without their own thread are
    // rendered through it.
    Platform::AudioOutput* GetOutput() const { return m_output.get(); }

    // The names of the sound card's outputs and capture devices; false when
    // the audio system cannot be reached.
    static bool EnumerateDevices(std::vector<std::string>& names);
    static bool EnumerateCaptureDevices(std::vector<std::string>& names);

    // Id 0 closes the input; id n opens capture device n - 1 (a number past
    // the list opens the first). An input already open stays as it is.
    bool SetCaptureDevice(int32_t id) override;
    // As SetCaptureDevice with a capture of the caller's (taken over).
    bool OpenCapture(Platform::AudioCapture* capture, int32_t id);
    // The open input, or null.
    SoundWaveIn* GetCapture() const { return m_capture.get(); }
    int32_t GetCaptureDeviceId() const { return m_captureDeviceId; }
    const std::string& GetCaptureDeviceName() const { return m_captureDeviceName; }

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
    // Opens the output (null: nothing wanted) as output `id` named `name`,
    // falling back to the silent output.
    bool OpenOutput(std::unique_ptr<Platform::AudioOutput> wanted, int32_t id, const std::string& name,
                    int32_t frequency);
    bool HasChannel(const SoundHandle* sound) const;

    std::unique_ptr<Platform::AudioMixer> m_mixer;
    std::unique_ptr<Platform::AudioOutput> m_output;
    std::unique_ptr<SoundWaveIn> m_capture;
};

} // namespace Tessarine::Core
