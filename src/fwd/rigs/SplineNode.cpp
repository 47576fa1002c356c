/*
 * Turns the spline's knots into flat float records and keeps a GPU buffer in step with them. Each
 * request rebuilds the records on the CPU and compares them with the last uploaded copy, so an
 * unchanged spline costs no upload.
 */
#include "fwd/rigs/SplineNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/shaders/cloners/CloneSourceRecords.h"

#include <cstring>

namespace Tessarine::Fwd {

namespace {

void CopyVector(float out[3], const Core::Vector3& v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

} // namespace

SplineNode::SplineNode() = default;

SplineNode::~SplineNode() = default;

void SplineNode::BuildPointRecords(std::vector<SplineStruct>& out) const
{
    out.resize(size_t(GetNumKnots()));
    for (int32_t i = 0; i < GetNumKnots(); ++i) {
        const Scenegraph::SplineKnot& knot = GetKnot(i);
        SplineStruct& r = out[size_t(i)];
        CopyVector(r.m_position, knot.position);
        CopyVector(r.m_nextPosition, knot.nextPosition);
        // The incoming tangent belongs to the segment's far end, hence the next knot's value; the
        // outgoing one is this knot's own.
        CopyVector(r.m_incomingTangent, knot.nextTangent);
        CopyVector(r.m_outgoingTangent, knot.tangent);
        CopyVector(r.m_up, knot.up);
        CopyVector(r.m_scale, knot.scale);
        r.m_time = knot.startTime;
        r.m_nextTime = knot.endTime;
        r.m_lengthTime = knot.startLength;
        r.m_nextLengthTime = knot.endLength;
    }
}

D3D11::StructuredBuffer* SplineNode::GetPointBuffer()
{
    if (GetNumKnots() == 0 || !D3D11::RenderDevice::GetInstance()) return nullptr;
    std::vector<SplineStruct> records;
    BuildPointRecords(records);
    // The records are 22 floats without padding, so a byte comparison is exact: 5 knots compare
    // 440 bytes.
    const size_t bytes = records.size() * sizeof(SplineStruct);
    // Any change in knot count, even a smaller one, makes a new buffer, so its element count
    // equals the number of knots.
    if (m_pointBuffer && m_pointBuffer->GetElementCount() != records.size()) m_pointBuffer.Reset();
    if (!m_pointBuffer) {
        Core::Ref<D3D11::StructuredBuffer> buffer(new D3D11::StructuredBuffer());
        if (!buffer->Create(uint32_t(records.size()), sizeof(SplineStruct), true, false, records.data()))
            return nullptr;
        m_pointBuffer = buffer;
        m_uploaded = records;
    } else if (m_uploaded.size() != records.size() || std::memcmp(m_uploaded.data(), records.data(), bytes) != 0) {
        void* mapped = m_pointBuffer->Lock();
        if (!mapped) return nullptr;
        std::memcpy(mapped, records.data(), bytes);
        m_pointBuffer->Unlock();
        // Recorded only after the copy. A failed lock returns earlier and leaves the old records
        // here, so the next call sees the difference and tries again.
        m_uploaded = records;
    }
    return m_pointBuffer.Get();
}

} // namespace Tessarine::Fwd
