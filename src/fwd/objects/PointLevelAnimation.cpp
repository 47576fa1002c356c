/*
 * Replaces the animation's GPU position buffer on each upload and releases it with the object.
 */
#include "fwd/objects/PointLevelAnimation.h"

#include "d3d11/StructuredBuffer.h"

#include <cstddef>
#include <cstdint>

namespace Tessarine::Fwd {

PointLevelAnimation::~PointLevelAnimation()
{
    if (m_positionBuffer) m_positionBuffer->Release();
}

void PointLevelAnimation::CreateGPUData()
{
    if (m_positionBuffer) m_positionBuffer->Release();
    m_positionBuffer = nullptr;
    if (m_numFrames <= 0 || m_numPoints <= 0) return;
    // Ten frames of 100 points make 1000 elements and need 3000 floats. The upper limit keeps the
    // size in bytes within 32 bits.
    const size_t elements = size_t(m_numFrames) * size_t(m_numPoints);
    // Only as many elements as the CPU data holds are uploaded.
    if (m_positions.size() < elements * 3 || elements > UINT32_MAX / 12) return;
    m_positionBuffer = new D3D11::StructuredBuffer();
    m_positionBuffer->Create(uint32_t(elements), 12, false, false, m_positions.data());
}

} // namespace Tessarine::Fwd
