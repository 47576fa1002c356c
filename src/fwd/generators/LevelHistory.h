#pragma once
// The scrolling history of the sound and MIDI texture generators: a
// 256 x 128 single-channel half-float texture, one column per sixtieth of a
// second (column 0 the newest), one row per point of the level curve. Each
// frame with time passing, the "UpdateHistory" compute pass of the
// generator's effect writes a fresh texture borrowed from the render-target
// cache from the previous one (scrolled by the whole sixtieths that passed
// and faded by the decay) and the newest levels; the previous one goes back
// to the cache. Time below a sixtieth is carried to the next frame, at most
// a sixth of a second of it.

#include <cstdint>
#include <functional>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

// The share of the history a "Falloff Range" shows: the range within 0..1,
// and nothing for NaN (the newest column alone).
inline float FalloffFraction(float range) { return range > 0.0f ? (range < 1.0f ? range : 1.0f) : 0.0f; }

class LevelHistory {
public:
    static constexpr uint32_t kWidth = 256;
    static constexpr uint32_t kHeight = 128;
    static constexpr double kStep = 1.0 / 60.0;
    static constexpr double kMaxCarry = 1.0 / 6.0;

    LevelHistory() = default;
    ~LevelHistory();
    LevelHistory(const LevelHistory&) = delete;
    LevelHistory& operator=(const LevelHistory&) = delete;

    // Adds the frame's time to the carried time (at most kMaxCarry) and
    // takes the whole steps out of it; the number of steps.
    static int32_t TakeSteps(double& carried, double dt);

    // The history update of a frame of dt seconds (nothing for dt <= 0 or
    // without a shader): borrows the new texture, lets setParameters set
    // the effect's parameters (which bind GetTexture(), the previous
    // history, as "HISTORYTEXTURE"), sets the steps and "DECAY" (240 x the
    // decay, at least 0.24) and runs "UpdateHistory" when the effect has it.
    void Update(RenderContext* context, BaseShader* shader, float dt, float decay,
                const std::function<void()>& setParameters);
    // Returns the texture to the cache and forgets the carried time: the
    // history starts empty.
    void Reset();

    D3D11::Texture* GetTexture() const { return m_texture; }
    double GetCarriedTime() const { return m_carried; }
    int32_t GetLastSteps() const { return m_lastSteps; }

private:
    D3D11::Texture* m_texture = nullptr; // borrowed from the render-target cache
    double m_carried = 0.0;
    int32_t m_lastSteps = 0;
};

} // namespace Tessarine::Fwd
