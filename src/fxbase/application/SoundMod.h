#pragma once
// A tracker module (".xm", ".it", ".mod", ".s3m"). This engine has no
// module player: loading reports "not available" and fails, and every
// playback operation does nothing.

#include "fxbase/application/Sound.h"

#include <cstdint>

namespace Tessarine::FXBase {

class SoundMod : public Sound {
public:
    SoundMod() = default;
    ~SoundMod() override;

    int32_t GetType() const override { return TYPE_MOD; }
    bool Play() override { return m_handle != 0; }
    float GetVolume() override { return 0.0f; }
    void SetVolume(float) override {}
    float GetPosition() override { return 0.0f; }
    void SetPosition(float) override {}
    bool IsPaused() override { return false; }
    bool IsPlaying() override { return false; }
    void ResumeOrPause() override {}
    void Stop() override {}

    // Remembers the path; always false (no module player).
    bool Load(const std::string& path, uint32_t flags);

private:
    uint32_t m_handle = 0;
    uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
};

} // namespace Tessarine::FXBase
