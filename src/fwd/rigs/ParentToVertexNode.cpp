/*
 * Reads one point of a GPU buffer back to the CPU and uses it as an extra translation in the
 * node's world matrix. The point comes from the linked source through Render or ProcessFrame, or
 * from a direct call to ReadVertex or ReadParticle. Both paths end in ReadVertex, which runs a
 * one-element compute copy, moves the result to a staging buffer and reads a slot of the ring.
 * Finish publishes the outcome, and SetWorldTransform uses the stored position when it next runs.
 */
#include "fwd/rigs/ParentToVertexNode.h"

#include "core/math/Matrix44.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particlebase/ParticleSystemSource.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_parentToVertexNodeParametersListed =
        Scenegraph::ListParameterTable("ParentToVertexNode", kParentToVertexNodeParameters);

namespace OC = ObjectCompute;
constexpr uint32_t kElementSize = 16;

} // namespace

ParentToVertexNode::ParentToVertexNode()
{
    Scenegraph::NameParameters(*this, kParentToVertexNodeParameters);
    for (uint32_t kind : {uint32_t(kParticleGPUNode), uint32_t(kVideoBlobTrackerNode), uint32_t(kVideoFaceTrackerNode)})
        m_source.AddAcceptedType(kind);
}

ParentToVertexNode::~ParentToVertexNode()
{
    // The reference is taken lazily in ReadVertex, so a node that never read has none to give
    // back.
    if (m_shader) ReleaseObjectEffect(ObjectEffect::kParentToVertex);
}

int32_t ParentToVertexNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_source);
    return 1 + Node::GetNodeInputs(out);
}

// The added half keeps the value clear of a whole number before truncation: 2.7 gives 2.5 and then
// 2, while -0.3 gives -0.5 and then 0. NaN fails the comparison and also gives 0.
uint32_t ParentToVertexNode::SelectedIndex(float value)
{
    const float rounded = std::floor(value) + 0.5f;
    // Beyond what a 32-bit index holds: the last point, as any index past
    // the buffer's end.
    if (!(rounded > 0.0f)) return 0;
    // 4294967040 is the largest float below 2^32; from there on the conversion is replaced by the
    // largest index, since converting a float too big for the type is undefined.
    return rounded >= 4294967040.0f ? UINT32_MAX : uint32_t(rounded);
}

void ParentToVertexNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager*)
{
    ReadFromSource(static_cast<RenderContext*>(context));
}

void ParentToVertexNode::ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager*)
{
    if (!m_enabled || !IsInRangeAt(context->m_absoluteTime)) ReleaseFrameResources();
    if (!m_enabled) return;
    ReadFromSource(static_cast<RenderContext*>(context));
}

void ParentToVertexNode::ReadFromSource(RenderContext* context)
{
    // These early returns skip Finish, so the last position, "Vertex Active" and the update count
    // stay as they were.
    if (!context || !m_enabled || m_source.GetNumLinks() == 0) return;
    Scenegraph::BaseNode* linked = m_source.GetNode(0);
    if (!linked || !linked->m_enabled) return;
    // Particle systems are recognised first because they hand over their own buffers instead of an
    // object instance. The linked system's world matrix places the particle.
    if (const auto* system = dynamic_cast<const ParticleSystemSource*>(linked)) {
        ReadParticle(context, system->GetParticleBuffers(), &linked->m_worldMatrix);
        return;
    }
    // Video trackers hand over no vertex data here: they read nothing, and
    // the last point stays.
    if (linked->IsKindOf(kVideoBlobTrackerNode) || linked->IsKindOf(kVideoFaceTrackerNode)) return;
    ObjectInstanceData instance;
    if (!m_source.GetObjectInstance(instance, *context, true, 0)) return;
    ReadVertex(context, instance.m_vertexBuffer, instance.m_world);
}

bool ParentToVertexNode::ReadVertex(RenderContext*, D3D11::StructuredBuffer* source,
                                    const Core::Matrix44& transform, bool living)
{
    const float none[3] = {0, 0, 0};
    // Tried again on each read until it succeeds, so a node made before the device still gets its
    // effect.
    if (!m_shader && D3D11::RenderDevice::GetInstance()) m_shader = AcquireObjectEffect(ObjectEffect::kParentToVertex);
    if (!source || source->GetElementCount() == 0 || !m_shader || !OC::HasTechnique(m_shader, "CopyVertex")) {
        // A read that cannot start resets the point to the origin and marks it inactive, but does
        // not advance the ring.
        Finish(false, none);
        return false;
    }
    const uint32_t i = m_ringIndex;
    // Slots are filled on first use, and a failed creation leaves the slot empty for a later
    // attempt.
    if (!m_stagingBuffers[i]) {
        Core::Ref<D3D11::StructuredBuffer> staging(new D3D11::StructuredBuffer());
        if (staging->CreateStaging(1, kElementSize)) m_stagingBuffers[i] = staging;
    }
    if (!m_gpuBuffers[i]) m_gpuBuffers[i].Reset(OC::Make(1, kElementSize, nullptr, true));
    if (!m_stagingBuffers[i] || !m_gpuBuffers[i]) {
        Finish(false, none);
        return false;
    }

    // The empty buffer was refused above, so the count less one cannot wrap. With 10 points, an
    // index of 25 selects 9.
    OC::BindUInt(m_shader, "VERTEXINDEX", std::min(SelectedIndex(m_vertexIndex.GetValue()), source->GetElementCount() - 1));
    OC::Bind(m_shader, "RWVERTEXBUFFER", m_gpuBuffers[i]);
    OC::Bind(m_shader, "VERTEXBUFFER", source);
    if (D3D11::ShaderParam* world = m_shader->GetVariableBySemantic("OBJECTWORLD")) world->SetMatrix(transform);
    OC::Run(m_shader, "CopyVertex", 1);
    // Unbound so that the source is not still a shader input when its owner next writes it;
    // Direct3D 11 does not allow both bindings at once.
    OC::Bind(m_shader, "VERTEXBUFFER", nullptr);
    OC::Copy(m_stagingBuffers[i], m_gpuBuffers[i]);

    // With slot 3 just written, the default reads slot 0, written three reads before. On the first
    // three reads that slot has no staging buffer yet, so nothing is found.
    const uint32_t r = m_lowLatency ? i : (i + 1) % kRingSize;
    bool found = false;
    float position[3] = {0, 0, 0};
    if (m_stagingBuffers[r]) {
        if (const auto* read = static_cast<const float*>(m_stagingBuffers[r]->LockRead(true))) {
            // A dead particle counts as not found, so its stale coordinates are not copied.
            found = !living || read[3] > 0.0f;
            for (int k = 0; k < 3 && found; ++k) position[k] = read[k];
            m_stagingBuffers[r]->Unlock();
        }
    }
    // Advanced even when nothing was found; otherwise the default mode would never reach a slot
    // that has been written.
    m_ringIndex = (i + 1) % kRingSize;
    Finish(found, found ? position : none);
    return found;
}

bool ParentToVertexNode::ReadParticle(RenderContext* context, ParticleGPUBufferSet* buffers,
                                      const Core::Matrix44* transform)
{
    Core::Matrix44 identity;
    identity.SetIdentity();
    // A null buffer set is passed on as a null source, which ReadVertex handles as a failed read.
    return ReadVertex(context, buffers ? buffers->m_positionLife : nullptr, transform ? *transform : identity, true);
}

// Counts failed reads as well as successful ones.
void ParentToVertexNode::Finish(bool found, const float position[3])
{
    for (int k = 0; k < 3; ++k) m_vertexPosition[k] = position[k];
    const float active = found ? 1.0f : 0.0f;
    m_vertexActive.SetDefault(active);
    m_vertexActive.SetValue(active);
    ++m_updateCount;
}

void ParentToVertexNode::SetWorldTransform(Scenegraph::RenderContext*, Scenegraph::BaseNode* parent)
{
    UpdateLocalTransform(parent);
    Core::Matrix44 toPoint;
    toPoint.SetIdentity();
    toPoint.SetTranslation(m_vertexPosition[0], m_vertexPosition[1], m_vertexPosition[2]);
    // The translation comes after the local transform, so local rotation and scale do not affect
    // the offset to the point. A local position of (1, 0, 0) and a point at (0, 2, 0) put the node
    // at (1, 2, 0) in its parent's space.
    m_localMatrix = m_localMatrix * toPoint;
    if (parent) m_parentMatrix = parent->m_worldMatrix;
    else m_parentMatrix.SetIdentity();
    m_worldMatrix = m_localMatrix * m_parentMatrix;
}

} // namespace Tessarine::Fwd
