#pragma once
// Ken Perlin's classic gradient noise in one to four dimensions over tables
// built from a seed with the shared linear congruential generator, and its
// fractal sum over octaves.

#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"

#include <cstdint>

namespace Tessarine::Core {

class PerlinNoise {
public:
    static constexpr int TableSize = 256;
    static constexpr int TableEntries = TableSize + TableSize + 2;

    // Sets alpha, beta and the octaves; the tables exist after Init.
    PerlinNoise();

    // Seeds the shared generator and builds the tables from its draws (main
    // thread only); the generator's state stays where the drawing left it.
    void Init(int seed);

    void SetAlpha(float alpha) { m_alpha = alpha; }
    void SetBeta(float beta) { m_beta = beta; }
    // Kept only for 1 to 32 octaves.
    void SetOctaves(unsigned octaves);
    float GetAlpha() const { return m_alpha; }
    float GetBeta() const { return m_beta; }
    int32_t GetOctaves() const { return m_octaves; }

    float Noise1(float x) const;
    float Noise2(float x, float y) const;
    float Noise3(float x, float y, float z) const;
    // The w coordinate is blended but not hashed.
    float Noise4(float x, float y, float z, float w) const;

    // Sum of the octaves: each divides the amplitude by alpha and multiplies
    // the frequency by beta.
    float Fractal1(float x) const;
    float Fractal2(float x, float y) const;
    float Fractal3(float x, float y, float z) const;
    float Fractal4(float x, float y, float z, float w) const;

    const int32_t* GetPermutation() const { return m_p; }
    const float* GetGradients1() const { return m_g1; }
    const Vector2* GetGradients2() const { return m_g2; }
    const Vector3* GetGradients3() const { return m_g3; }
    const Vector4* GetGradients4() const { return m_g4; }

private:
    float m_alpha;
    float m_beta;
    int32_t m_octaves;
    int32_t m_p[TableEntries] = {};
    Vector4 m_g4[TableEntries];
    Vector3 m_g3[TableEntries];
    Vector2 m_g2[TableEntries];
    float m_g1[TableEntries] = {};
};

// The math modifier nodes' shared instance: it exists before the program's
// entry, with the constructor's defaults; Init builds its tables.
extern PerlinNoise g_perlinNoise;

} // namespace Tessarine::Core
