/*
 * Bends a buffer of points along a control spline on the GPU. DeformPoints picks an effect, has
 * Upload bring the spline data up to date, then binds the position buffer and the current ring
 * buffer and runs the technique. Upload asks the base whether the spline changed and, if so, lets
 * PackPoints write the records into the next ring buffer. m_ringIndex and m_uploaded tell the
 * other methods which buffer holds valid data.
 */
#include "fwd/deformers/SplineDeformerNode.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

namespace OC = ObjectCompute;
using TessarineResource::SplineRecord;

// Callers read three floats from this address, so the record must keep the two floats that belong
// with m_pitch directly behind it.
const float* RotationOf(const SplineRecord& r)
{
    return &r.m_pitch;
}

void Put(float* out, const float* v)
{
    std::memcpy(out, v, 3 * sizeof(float));
}

} // namespace

SplineDeformerNode::SplineDeformerNode() = default;

SplineDeformerNode::~SplineDeformerNode()
{
    for (D3D11::StructuredBuffer*& buffer : m_ring)
        if (buffer) buffer->Release(), buffer = nullptr;
    // The shared effect is acquired on first use, so a node that never needed it has nothing to
    // give back.
    if (m_effect) ReleaseObjectEffect(ObjectEffect::kSplineDeform);
}

// Fills the whole buffer whatever the record count. With 3 records, entries 0 to 2 are packed and
// entries 3 to 255 repeat entry 2; with 300 records, the first 256 are packed and no padding is
// needed. The out buffer must hold 256 x 40 floats.
bool SplineDeformerNode::PackPoints(float* out) const
{
    const int32_t n = GetNumRecords();
    if (n <= 0 || !out) return false;
    const SplineRecord* records = GetRecords();
    const uint32_t packed = std::min(uint32_t(n), kMaxGpuPoints);
    for (uint32_t i = 0; i < packed; ++i) {
        const SplineRecord& r = records[i];
        float* e = out + i * kGpuPointFloats;
        std::fill(e, e + kGpuPointFloats, 0.0f);
        Put(e + 0, r.m_position);
        Put(e + 3, r.m_scale);
        Put(e + 6, RotationOf(r));
        Put(e + 9, r.m_up);
        Put(e + 12, r.m_outgoingTangent);
        Put(e + 15, r.m_incomingTangent);
        Put(e + 18, r.m_outgoingScaleTangent);
        Put(e + 21, r.m_incomingScaleTangent);
        // Rotation tangents are computed here rather than copied from the record. The call gets
        // the full count n, not the packed one, so the cut at 256 does not pose as the spline's
        // end.
        ComputeTangents(records, n, int32_t(i), &RotationOf, e + 24, e + 27);
        Put(e + 30, r.m_outgoingUpTangent);
        Put(e + 33, r.m_incomingUpTangent);
        // Twelve triples fill floats 0 to 35 and this is float 36; floats 37 to 39 keep the zeros
        // of the fill.
        e[36] = r.m_parameter;
    }
    for (uint32_t i = packed; i < kMaxGpuPoints; ++i)
        std::memcpy(out + i * kGpuPointFloats, out + (packed - 1) * kGpuPointFloats, kGpuPointFloats * sizeof(float));
    return true;
}

void SplineDeformerNode::SetEffectOverride(BaseShader* effect)
{
    m_effectOverride = Core::Ref<BaseShader>::Share(effect);
}

// Null before the first upload and again once the spline has become empty.
D3D11::StructuredBuffer* SplineDeformerNode::GetCurrentBuffer() const
{
    return m_uploaded ? m_ring[m_ringIndex] : nullptr;
}

bool SplineDeformerNode::Upload()
{
    for (D3D11::StructuredBuffer*& buffer : m_ring) {
        if (buffer) continue;
        buffer = new D3D11::StructuredBuffer();
        if (!buffer->Create(kMaxGpuPoints, kGpuPointFloats * sizeof(float), true, false, nullptr)) {
            buffer->Release();
            buffer = nullptr;
            return false;
        }
    }
    // PrepareSpline comes first in the test so that it runs on each call; an unchanged spline that
    // is already uploaded needs no new copy.
    if (!PrepareSpline() && m_uploaded) return true;
    if (GetNumRecords() == 0) {
        // Nothing to bend along: the deformation leaves the points alone.
        m_uploaded = false;
        return false;
    }
    // The index moves before writing, so the first upload lands in buffer 1, and buffer 7 is
    // followed by 0.
    m_ringIndex = (m_ringIndex + 1) % kRingSize;
    auto* target = static_cast<float*>(m_ring[m_ringIndex]->Lock());
    if (!target) return false;
    PackPoints(target);
    m_ring[m_ringIndex]->Unlock();
    m_uploaded = true;
    return true;
}

void SplineDeformerNode::DeformPoints(RenderContext* context, D3D11::StructuredBuffer* positions,
                                      D3D11::StructuredBuffer*)
{
    if (!positions) return;
    BaseShader* effect = m_effectOverride.Get();
    if (!effect) {
        if (!m_effect) m_effect = AcquireObjectEffect(ObjectEffect::kSplineDeform);
        effect = m_effect;
    }
    // Upload can advance m_ringIndex, so it has to come before the ring buffer is bound below.
    if (!effect || !Upload()) return;
    const uint32_t count = positions->GetElementCount();
    OC::Bind(effect, "RWVERTEXBUFFER", positions);
    OC::BindUInt(effect, "POINTCOUNT", count);
    OC::BindUInt(effect, "NUMSPLINEPOINTS", std::min(uint32_t(GetNumRecords()), kMaxGpuPoints));
    OC::BindFloat(effect, "SHIFTOFFSET", m_shiftOffset.GetValue());
    OC::BindFloat(effect, "SHIFTSCALE", m_shiftScale.GetValue());
    const float delta[3] = {m_deltaX.GetValue(), m_deltaY.GetValue(), m_deltaZ.GetValue()};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("POSITIONOFFSET")) p->SetFloat3(delta);
    OC::Bind(effect, "SPLINEPOINTBUFFER", m_ring[m_ringIndex]);
    OC::Run(effect, "ApplySplineDeformer", count, context);
    // Unbound after the run, because D3D11 does not allow a buffer to be read as an input while it
    // is still bound for writing.
    OC::Bind(effect, "RWVERTEXBUFFER", nullptr);
}

} // namespace Tessarine::Fwd
