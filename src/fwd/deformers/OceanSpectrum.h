#pragma once
// A statistical ocean surface: a Phillips spectrum on a 128 x 128
// frequency grid, built once on the CPU from Gaussian draws of a Mersenne
// Twister seeded with 4357 (so every spectrum shows the same sea), and
// advanced on the GPU on each Update: the spectrum at the time is made
// ("UpdateFFT"), turned into heights by an inverse 2D FFT (unscaled) and
// written as a displacement texture (minus the height) and a choppiness
// texture (the height times the choppy factor in both channels), both
// 128 x 128 and borrowed from the render-target cache until the next
// update. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

namespace Tessarine::D3D11 {
class FFT;
class RawBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

class OceanSpectrum {
public:
    static constexpr const char* kEffectName = "OceanWater.fx";
    static constexpr uint32_t kGridSize = 128;
    static constexpr uint32_t kLog2GridSize = 7;
    static constexpr uint32_t kTableSize = kGridSize + 1;
    static constexpr uint32_t kSeed = 4357;
    static constexpr float kGravity = 9.81f;
    static constexpr float kTimeScale = 0.1f;

    // The initial tables, kTableSize x kTableSize cells, row after row:
    // h0 two floats (re, im) per cell, the angular frequency and the
    // inverse wavenumber one each (their last row and column 0).
    struct Tables {
        std::vector<float> m_h0;
        std::vector<float> m_angularFrequency;
        std::vector<float> m_inverseWavenumber;
    };
    // The spectrum's tables for its wind and wave settings.
    Tables BuildTables() const;

    OceanSpectrum();
    ~OceanSpectrum();
    OceanSpectrum(const OceanSpectrum&) = delete;
    OceanSpectrum& operator=(const OceanSpectrum&) = delete;

    // Builds the tables and releases any textures and transform made from
    // earlier ones; the GPU side is made again on the next Update.
    void Initialise();
    // Advances the sea to the context's time x 0.1. False (the previous
    // textures kept, a record on the first failure) when the effect, the
    // transform or a borrowed resource is missing or the transform fails.
    bool Update(RenderContext* context);
    // Gives the output textures and the height result back to the cache.
    void ReleaseOutputs();

    D3D11::Texture* GetDisplacementTexture() const { return m_displacement; }
    D3D11::Texture* GetChoppyTexture() const { return m_choppy; }
    // This update's inverse transform (N x N complex floats); null before.
    D3D11::RawBuffer* GetHeightResult() const { return m_heightResult; }
    const Tables& GetTables() const { return m_tables; }
    // The transform, made on the first update; tests may replace it.
    D3D11::FFT* GetFFT() const { return m_fft.get(); }
    uint32_t GetFailureCount() const { return m_failures; }

    float m_windAngle = 1.5707964f;
    float m_windSpeed = 16.0f;
    float m_amplitude = 256.0f;
    float m_directionExponent = 2.0f;
    float m_choppyFactor = 0.07f;
    float m_smallWaveFactor = 0.00005f;

private:
    bool EnsureGpuResources();
    void ReleaseGpuResources();
    bool Fail(const char* what);

    Tables m_tables;
    D3D11::Texture* m_h0Texture = nullptr;
    D3D11::Texture* m_frequencyTexture = nullptr;
    D3D11::Texture* m_wavenumberTexture = nullptr;
    std::unique_ptr<D3D11::FFT> m_fft;
    D3D11::RawBuffer* m_heightResult = nullptr; // borrowed
    D3D11::Texture* m_displacement = nullptr;   // borrowed
    D3D11::Texture* m_choppy = nullptr;         // borrowed
    BaseShader* m_effect = nullptr;             // one reference on the shared effect
    uint32_t m_failures = 0;
};

} // namespace Tessarine::Fwd
