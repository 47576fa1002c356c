#pragma once
// The silent output: renders and discards.

#include "platform/audio/AudioOutput.h"

#include <vector>

namespace Tessarine::Platform {

class NullAudioOutput : public AudioOutput {
public:
    ~NullAudioOutput() override { Close(); }

    bool Open(AudioMixer* mixer, int32_t sampleRate, int32_t channels) override;
    void Close() override;
    bool Start() override;
    bool Pause() override;
    bool IsStarted() const override { return m_started; }
    int32_t Render(int32_t frames) override;
    std::string GetName() const override { return "No Sound"; }

protected:
    // The rendered frames, valid until the next Render.
    const std::vector<float>& GetBuffer() const { return m_buffer; }

private:
    std::vector<float> m_buffer;
    bool m_started = false;
};

} // namespace Tessarine::Platform
