/*
 * Uploads a point cache's positions into one GPU buffer and finds the pair of frames to blend for
 * a given time. The upload replaces the earlier buffer, while the frame search reads the CPU frame
 * times alone and works without a device.
 */
#include "fwd/objects/MDDFile.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"

#include <cstddef>
#include <cstdint>

namespace Tessarine::Fwd {

MDDFile::~MDDFile()
{
    if (m_positionBuffer) m_positionBuffer->Release();
}

bool MDDFile::CreateGPUData()
{
    if (m_positionBuffer) m_positionBuffer->Release();
    m_positionBuffer = nullptr;
    // Negative counts are taken as zero. An element is three floats, 12 bytes, so the limit below
    // keeps the buffer's byte size within 32 bits.
    const uint64_t elements = uint64_t(m_numFrames > 0 ? m_numFrames : 0) * uint64_t(m_numPoints > 0 ? m_numPoints : 0);
    TESS_GUARD_FALSE(m_positions.size() >= elements * 3 && elements <= UINT32_MAX / 12, Error, "MDDFile",
                     "positions >= frames * points * 3",
                     "Error: point cache " << m_path << " holds fewer positions than its counts say.");
    // Without a device the cache stays on the CPU; an empty one has nothing
    // to upload.
    if (!D3D11::RenderDevice::GetInstance() || elements == 0) return true;
    m_positionBuffer = new D3D11::StructuredBuffer();
    if (m_positionBuffer->Create(uint32_t(elements), 12, false, false, m_positions.data())) return true;
    m_positionBuffer->Release();
    m_positionBuffer = nullptr;
    return false;
}

bool MDDFile::FindFrames(float time, int32_t& a, int32_t& b, float& factor) const
{
    const int32_t count = int32_t(m_frames.size()) < m_numFrames ? int32_t(m_frames.size()) : m_numFrames;
    if (count <= 0) return false;
    a = b = 0;
    factor = 0.0f;
    // Written as a negation so that a NaN time also takes the first frame.
    if (count == 1 || !(time > m_frames[0].m_time)) return true;
    for (int32_t i = 1; i < count; ++i) {
        if (time <= m_frames[size_t(i)].m_time) {
            a = i - 1;
            b = i;
            const float span = m_frames[size_t(b)].m_time - m_frames[size_t(a)].m_time;
            // With frames at 1.0 and 1.5 seconds, time 1.25 gives 0.25 / 0.5 = 0.5.
            factor = span > 0.0f ? (time - m_frames[size_t(a)].m_time) / span : 0.0f;
            return true;
        }
    }
    a = b = count - 1;
    return true;
}

} // namespace Tessarine::Fwd
