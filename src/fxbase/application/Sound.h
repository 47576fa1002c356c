#pragma once
// The playable sound of a sound resource: a streamed file or a tracker
// module. "Play Sound" nodes play, seek and stop it; the one that plays it
// is its owner.

#include <cstdint>
#include <string>

namespace Tessarine::Core {
class AudioAnalysisBuffer;
}

namespace Tessarine::FXBase {

class Node;

class Sound {
public:
    enum Type { TYPE_STREAM = 0, TYPE_MOD = 1 };

    Sound() = default;
    virtual ~Sound() = default;

    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    virtual int32_t GetType() const = 0;
    virtual bool Play() = 0;
    virtual float GetVolume() = 0;
    virtual void SetVolume(float volume) = 0;
    // Seconds.
    virtual float GetPosition() = 0;
    virtual void SetPosition(float seconds) = 0;
    virtual bool IsPaused() = 0;
    virtual bool IsPlaying() = 0;
    virtual void ResumeOrPause() = 0;
    virtual void Stop() = 0;
    // Interleaved 16-bit stereo frames of the span that starts at position +
    // frameDuration x frameOffset seconds, for a video export with sound:
    // outputRate x frameDuration + 10 frames. Does nothing by default.
    virtual int32_t WriteExportSamples(int16_t* /*buffer*/, int32_t /*outputRate*/, double /*position*/,
                                       double /*frameDuration*/, double /*frameOffset*/, bool /*loop*/)
    {
        return 0;
    }
    virtual Core::AudioAnalysisBuffer* GetAnalysis() { return nullptr; }
    virtual bool Reload() { return true; }

    Node* GetOwner() const { return m_owner; }
    void SetOwner(Node* node) { m_owner = node; }
    const std::string& GetFilePath() const { return m_filePath; }
    void SetFilePath(const std::string& path) { m_filePath = path; }
    // Hundredths of a second.
    double GetStartOffset() const { return m_startOffset; }
    void SetStartOffset(double offset) { m_startOffset = offset; }

private:
    Node* m_owner = nullptr;
    std::string m_filePath;
    double m_startOffset = 0.0;
};

} // namespace Tessarine::FXBase
