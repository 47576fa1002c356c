/*
 * Each update clears the last result, prepares the shader and the current ring slot, then takes
 * one of two paths: a compute copy with readback when the first link offers a GPU buffer, or a CPU
 * loop over the links. Both paths feed the same outputs, the point list for the CPU and a borrowed
 * buffer pointer for the GPU, which the node's own references keep alive. The ring index ties the
 * steps together: UpdatePoints creates the buffers of that slot, and ReadGpuPoints uses them and
 * moves the index on, so it has to run after that preparation.
 */
#include "fwd/rigs/PointArrayNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particlebase/ParticleSystemSource.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Tessarine::Fwd {

namespace {

namespace OC = ObjectCompute;
constexpr uint32_t kTransformSize = PointArrayNode::kTransformFloats * 4;

} // namespace

PointArrayNode::PointArrayNode()
{
    for (uint32_t kind : {uint32_t(kObjectNode), uint32_t(kParticleGPUNode), uint32_t(kVideoBlobTrackerNode),
                          uint32_t(kNode)})
        m_pointSources.AddAcceptedType(kind);
}

PointArrayNode::~PointArrayNode()
{
    if (m_shader) ReleaseObjectEffect(ObjectEffect::kParentToVertex);
}

int32_t PointArrayNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_pointSources);
    return 1 + Node::GetNodeInputs(out);
}

// Only the first link is examined. Null is not an error: it sends UpdatePoints to BuildNodePoints,
// which takes the links as plain nodes.
D3D11::StructuredBuffer* PointArrayNode::FindGpuSource(RenderContext* context)
{
    if (m_pointSources.GetNumLinks() == 0) return nullptr;
    Scenegraph::BaseNode* first = m_pointSources.GetNode(0);
    if (!first || !first->m_enabled) return nullptr;
    if (const auto* system = dynamic_cast<const ParticleSystemSource*>(first)) {
        ParticleGPUBufferSet* buffers = system->GetParticleBuffers();
        return buffers ? buffers->m_positionLife : nullptr;
    }
    // Blob trackers hand over no GPU data here.
    if (!first->IsKindOf(kObjectNode) || !context) return nullptr;
    auto* provider = dynamic_cast<ObjectInstanceProvider*>(first);
    if (!provider) return nullptr;
    // Start times count in hundredths of the context's time unit: at time 4.0 a start of 250 gives
    // 1.5. At time 2.0 it gives -0.5, which the call below clamps to 0.
    const float localTime = context->m_time - float(first->m_startTime) * 0.01f;
    // The provider receives the context by mutable reference, so both times and the deform state
    // are saved here and put back whether or not it succeeds. Otherwise its changes would leak
    // into whatever uses the context next.
    const float savedTime = context->m_time, savedTime2 = context->m_time2;
    const ObjectGeometryState savedState = context->m_objectDeformContext;
    context->m_objectDeformContext.Reset();
    ObjectInstanceData record;
    const bool ok = provider->FillObjectInstance(record, *context, true, std::max(localTime, 0.0f));
    context->m_objectDeformContext = savedState;
    context->m_time = savedTime;
    context->m_time2 = savedTime2;
    return ok ? record.m_vertexBuffer : nullptr;
}

void PointArrayNode::UpdatePoints(Scenegraph::RenderContext* baseContext)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    // Cleared before any early return, so a disabled node or a missing shader leaves no points and
    // no buffer from the previous update.
    m_currentTransforms = nullptr;
    m_currentTransformCount = 0;
    m_points.SetCount(0);
    if (!m_shader && D3D11::RenderDevice::GetInstance()) m_shader = AcquireObjectEffect(ObjectEffect::kParentToVertex);
    if (!m_enabled || !m_shader) return;
    const uint32_t i = m_ringIndex;
    // A slot is filled only when creation succeeds, so a failure is tried again on the next
    // update. Until then ReadGpuPoints returns early on the null entry.
    if (!m_stagingBuffers[i]) {
        Core::Ref<D3D11::StructuredBuffer> staging(new D3D11::StructuredBuffer());
        if (staging->CreateStaging(kMaxGpuPoints, kTransformSize)) m_stagingBuffers[i] = staging;
    }
    if (!m_gpuBuffers[i]) {
        // Zeros give every entry a validity of 0, so none counts as active before the shader
        // writes it.
        const std::vector<float> zero(kMaxGpuPoints * kTransformFloats, 0.0f);
        m_gpuBuffers[i].Reset(OC::Make(kMaxGpuPoints, kTransformSize, zero.data(), true));
    }

    if (D3D11::StructuredBuffer* source = FindGpuSource(context)) {
        ReadGpuPoints(source);
    } else if (m_pointSources.GetNumLinks() > 0) {
        BuildNodePoints();
    }
    ++m_updateCount;
}

void PointArrayNode::ReadGpuPoints(D3D11::StructuredBuffer* source)
{
    const uint32_t i = m_ringIndex;
    if (!m_gpuBuffers[i] || !m_stagingBuffers[i]) return;
    OC::Bind(m_shader, "RWVERTEXBUFFER", m_gpuBuffers[i]);
    OC::Bind(m_shader, "VERTEXBUFFER", source);
    OC::BindUInt(m_shader, "VERTEXINDEX", 0);
    if (!OC::HasTechnique(m_shader, "CopyVerticesToTransforms")) return;
    OC::Run(m_shader, "CopyVerticesToTransforms", kMaxGpuPoints);
    OC::Bind(m_shader, "VERTEXBUFFER", nullptr);
    OC::Copy(m_stagingBuffers[i], m_gpuBuffers[i]);

    // With two slots and i = 0, the default reads slot 1 and low latency reads slot 0.
    const uint32_t r = m_lowLatency ? i : (i + 1) % kRingSize;
    if (m_stagingBuffers[r]) {
        if (const auto* read = static_cast<const float*>(m_stagingBuffers[r]->LockRead(true))) {
            const uint32_t n = std::min(source->GetElementCount(), kMaxGpuPoints);
            for (uint32_t k = 0; k < n; ++k) {
                const float* element = read + k * kTransformFloats;
                // Float 9 is the validity. The negated test also drops NaN, while an entry of
                // exactly 0 still becomes a point.
                if (!(element[9] >= 0.0f)) continue;
                Scenegraph::PointRecord point;
                std::memcpy(point.values, element, sizeof(point.values));
                m_points.PushBack(point);
            }
            m_stagingBuffers[r]->Unlock();
        }
    }
    // GPU consumers get the slot just written, even when the CPU list above came from the older
    // one. The count stays at the full 64, so they must check each entry's validity.
    m_currentTransforms = m_gpuBuffers[i];
    m_currentTransformCount = kMaxGpuPoints;
    m_lastRingIndex = i;
    // The ring moves on only after a completed copy; the early returns above leave the same slot
    // for the next update.
    m_ringIndex = (i + 1) % kRingSize;
}

void PointArrayNode::BuildNodePoints()
{
    for (uint32_t k = 0; k < m_pointSources.GetNumLinks(); ++k) {
        Scenegraph::BaseNode* linked = m_pointSources.GetNode(k);
        // Empty links are skipped, so a point's index can be lower than the index of its link.
        if (!linked) continue;
        Scenegraph::PointRecord point;
        const Core::Matrix44& world = linked->m_worldMatrix;
        point.values[0] = world.m[3][0];
        point.values[1] = world.m[3][1];
        point.values[2] = world.m[3][2];
        point.values[6] = point.values[7] = point.values[8] = 1.0f;
        if (linked->IsKindOf(kNode)) {
            const auto* node = static_cast<const Scenegraph::Node*>(linked);
            // The node keeps pitch, heading, bank; the record heading, pitch, bank.
            point.values[3] = node->m_rotationValues[1];
            point.values[4] = node->m_rotationValues[0];
            point.values[5] = node->m_rotationValues[2];
            for (int c = 0; c < 3; ++c) point.values[6 + c] = node->m_scaleValues[c];
        }
        m_points.PushBack(point);
    }
    const uint32_t count = uint32_t(m_points.GetCount());
    if (count == 0) return;
    // The buffer is replaced only when it is too small. Five points allocate 5 | 16 = 21 elements,
    // which then serve up to 21 points; a 22nd forces a new buffer of 22 | 16 = 22.
    if (m_transformBuffer && m_transformBuffer->GetElementCount() < count) m_transformBuffer.Reset();
    const uint32_t elements = m_transformBuffer ? m_transformBuffer->GetElementCount() : TransformBufferElements(count);
    std::vector<float> data(size_t(elements) * kTransformFloats, 0.0f);
    // The whole buffer is rewritten, not just the first count entries, so points left from a
    // larger earlier update turn inactive.
    for (uint32_t e = 0; e < elements; ++e) {
        float* out = data.data() + size_t(e) * kTransformFloats;
        if (e < count) {
            // A PointGPUElem: the point keeps heading, pitch, bank; the
            // record pitch, heading, bank.
            const float* values = m_points[int32_t(e)].values;
            std::memcpy(out, values, 9 * sizeof(float));
            out[3] = values[4];
            out[4] = values[3];
            out[9] = 1.0f;
        } else {
            out[6] = out[7] = out[8] = 1.0f; // padding: scale 1, validity 0
        }
    }
    if (!m_transformBuffer) {
        Core::Ref<D3D11::StructuredBuffer> buffer(new D3D11::StructuredBuffer());
        if (!buffer->Create(elements, kTransformSize, true, false, data.data())) return;
        m_transformBuffer = buffer;
    } else if (void* mapped = m_transformBuffer->Lock()) {
        std::memcpy(mapped, data.data(), data.size() * sizeof(float));
        m_transformBuffer->Unlock();
    }
    m_currentTransforms = m_transformBuffer.Get();
    m_currentTransformCount = count;
}

} // namespace Tessarine::Fwd
