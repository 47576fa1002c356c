#pragma once
// A sound file played through the sound device: the device holds the file
// in memory and plays it on its channel; the stream keeps the spectrum
// analysis that sound-reactive nodes read and, for video export, a decoded
// copy of its samples. Without a sound device every operation does nothing
// and the getters answer 0.

#include "core/sound/BaseSoundDevice.h"
#include "fxbase/application/Sound.h"

#include <vector>

namespace Tessarine::Core {
class SoundSpectrumData;
}

namespace Tessarine::FXBase {

class SoundStream : public Sound {
public:
    SoundStream() = default;
    ~SoundStream() override;

    int32_t GetType() const override { return TYPE_STREAM; }
    bool Play() override;
    float GetVolume() override;
    void SetVolume(float volume) override;
    float GetPosition() override;
    void SetPosition(float seconds) override;
    bool IsPaused() override;
    bool IsPlaying() override;
    void ResumeOrPause() override;
    void Stop() override;
    int32_t WriteExportSamples(int16_t* buffer, int32_t outputRate, double position, double frameDuration,
                               double frameOffset, bool loop) override;
    Core::AudioAnalysisBuffer* GetAnalysis() override { return m_analysis; }
    bool Reload() override;

    bool Load(const std::string& path, bool loop);
    void Unload();
    // True when decoded samples exist or could be made now.
    bool EnsureDecoded();
    // Decodes the file and hands the samples to the analysis and the
    // summary (either may be null). False without a device or when the
    // file does not decode or the analysis refuses it.
    bool Analyse(Core::AudioAnalysisBuffer* analysis, Core::SoundSpectrumData* summary);

    // Takes ownership (deleting one held before).
    void SetAnalysis(Core::AudioAnalysisBuffer* analysis);
    void SetSummary(Core::SoundSpectrumData* summary);
    Core::SoundSpectrumData* GetSummary() const { return m_summary; }
    Core::SoundHandle& GetHandle() { return m_stream; }
    bool HasChannel() const { return m_stream.m_handle != 0; }
    int64_t GetDecodedFrames() const { return m_decodedFrames; }

protected:
    bool LoadFromDevice(const std::string& path, bool loop);

private:

    Core::SoundHandle m_stream;
    Core::AudioAnalysisBuffer* m_analysis = nullptr;
    Core::SoundSpectrumData* m_summary = nullptr;
    std::vector<float> m_decoded;
    int64_t m_decodedFrames = 0;
};

} // namespace Tessarine::FXBase
