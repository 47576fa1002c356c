#pragma once
// An output that writes what is played into a 16-bit PCM WAV file on disk,
// for tests and for recording. The file is complete once closed.

#include "platform/audio/NullAudioOutput.h"

#include <string>

struct sf_private_tag;

namespace Tessarine::Platform {

class WavFileAudioOutput : public NullAudioOutput {
public:
    // The disk path (POSIX) of the file to write; replaced when it exists.
    explicit WavFileAudioOutput(std::string path) : m_path(std::move(path)) {}
    ~WavFileAudioOutput() override;

    bool Open(AudioMixer* mixer, int32_t sampleRate, int32_t channels) override;
    void Close() override;
    int32_t Render(int32_t frames) override;
    std::string GetName() const override { return "WAV File"; }

    int64_t GetFramesWritten() const { return m_framesWritten; }

private:
    std::string m_path;
    sf_private_tag* m_file = nullptr;
    int64_t m_framesWritten = 0;
};

} // namespace Tessarine::Platform
