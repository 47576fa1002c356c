#pragma once
// Animated gradient vectors for three-dimensional curl noise: each vector
// turns about its own random axis at its own speed.

#include "core/math/GradientNoise3D.h"

namespace Tessarine::Core {

class CurlNoiseVectorTable : public GradientNoise3D {
public:
    // Builds the vectors from the seed and keeps them as the bases; axes and
    // speeds are drawn from the counter seed + 2048.
    void Init(uint32_t seed, float speedVariation);
    // Turns each base about its axis by time * its speed.
    void Animate(float time);
    // The current vectors as the flow-noise texture the curl-noise shaders
    // read: TableSize rows of kFlowColumns float4 texels, row n holding
    // vector n, vector n + 37 as (y, z, x), vector n + 69 as (z, x, y) and
    // zero (w 0 throughout).
    static constexpr int kFlowColumns = 4;
    void FillFlowTexels(float* texels) const;

    const Vector3* GetBases() const { return m_bases; }
    const float* GetSpeeds() const { return m_speeds; }
    const Vector3* GetAxes() const { return m_axes; }

private:
    Vector3 m_bases[TableSize];
    float m_speeds[TableSize] = {};
    Vector3 m_axes[TableSize];
};

} // namespace Tessarine::Core
