/*
 * Measures a particle cloud on the GPU and turns the result into this node's transform. Render
 * picks a linked system and UpdateParticleBoundBox dispatches the measurement, copies it to a
 * staging buffer and reads back an older copy; ApplyBoundsRecord decodes that into half extents, a
 * centre and m_boundsMatrix. SetWorldTransform then places the matrix under the parent's, so the
 * transform trails the particles by a few measurements. m_frameCounter ties the steps together: it
 * selects the ring slot, tells when a copy is due and when smoothing may start.
 */
#include "fwd/particles/ParticleBoundingBoxNode.h"

#include "core/math/Colour.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "fwd/familybase/ParticleGPUTypes.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleBoundingBoxNodeListed =
        Scenegraph::ListParameterTable("ParticleBoundingBoxNode", kParticleBoundingBoxNodeParameters);

} // namespace

namespace {

// Shared by the nodes of this class. A node takes its reference through TakeShared on first use
// and gives it up in its destructor.
BaseShader* g_boundsEffect = nullptr;
constexpr const char* kBoundsEffectFile = "ParticleBoundingBoxShader.fx";
// Every element starts at the smallest integer, so that any measured value,
// however far out, wins the atomic maximum.
constexpr uint32_t kBoundsClear = 0x80000000u;

} // namespace

ParticleBoundingBoxNode::ParticleBoundingBoxNode()
{
    Scenegraph::NameParameters(*this, kParticleBoundingBoxNodeParameters);
    m_particleNode.AddAcceptedType(ParticleGPUKind::kSystem);
    m_boundsMatrix.SetIdentity();
    // A buffer that cannot be created leaves its slot empty, which UpdateParticleBoundBox tests
    // for before using it. The GPU writes to the first buffer of a pair and the CPU reads the
    // second, since a staging resource cannot be bound to a shader.
    for (uint32_t i = 0; i < kRing; ++i) {
        Core::Ref<D3D11::StructuredBuffer> bounds(new D3D11::StructuredBuffer());
        if (bounds->Create(kRecordElements, 4, false, true, nullptr)) m_bounds[i] = bounds;
        Core::Ref<D3D11::StructuredBuffer> staging(new D3D11::StructuredBuffer());
        if (staging->CreateStaging(kRecordElements, 4)) m_staging[i] = staging;
    }
}

ParticleBoundingBoxNode::~ParticleBoundingBoxNode()
{
    delete m_drawer;
    ReleaseShared(m_classEffect, g_boundsEffect);
}

int32_t ParticleBoundingBoxNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_particleNode);
    return 1 + Scenegraph::BaseNode::GetNodeInputs(out);
}

BaseShader* ParticleBoundingBoxNode::GetEffect()
{
    if (!m_classEffect)
        m_classEffect =
                TakeShared(g_boundsEffect, [] { return BaseShader::CreateFromEmbedded(kBoundsEffectFile).Detach(); });
    return m_classEffect;
}

void ParticleBoundingBoxNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager*)
{
    if (!m_enabled || !context) return;
    for (uint32_t i = 0; i < m_particleNode.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_particleNode.GetNode(i);
        if (!node || !node->IsKindOf(ParticleGPUKind::kSystem) || !node->m_enabled ||
            !node->IsInRangeAt(context->m_absoluteTime))
            continue;
        ParticleGPUBufferSet* buffers = static_cast<ParticleGPUNode*>(node)->GetBufferSet();
        if (buffers && buffers->m_positionLife)
            UpdateParticleBoundBox(static_cast<RenderContext*>(context), buffers);
        // Ends the search at the first system that qualifies, even if it has no buffers yet; later
        // links are then not considered.
        return;
    }
}

void ParticleBoundingBoxNode::UpdateParticleBoundBox(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* shader = GetEffect();
    if (!context || !buffers || !buffers->m_positionLife || !shader) return;
    const uint32_t slot = m_frameCounter % kRing;
    D3D11::StructuredBuffer* bounds = m_bounds[slot];
    D3D11::StructuredBuffer* staging = m_staging[slot];
    if (!bounds || !staging) return;
    {
        GpuMarker section("UpdateParticleBoundBox");
        // The shader only raises values through an atomic maximum, so without the clear the record
        // would still contain the slot's previous measurement and the box could not shrink.
        bounds->ClearUnorderedAccessView(kBoundsClear);
        ObjectCompute::Bind(shader, "POSITIONLIFEBUFFER", buffers->m_positionLife);
        ObjectCompute::Bind(shader, "RWBOUNDINGBOXBUFFER", bounds);
        ObjectCompute::BindUInt(shader, "NUMPARTICLES", buffers->m_particleCount);
        // Rounds up so that a partly filled group is still dispatched: 1024 particles need 1
        // group, 1025 need 2. With 0 particles there is no dispatch, and the cleared record that
        // gets copied later leaves the box as it was.
        const uint32_t groups = (buffers->m_particleCount + kSlotsPerGroup - 1) / kSlotsPerGroup;
        if (groups > 0 && shader->SetTechnique(shader->GetTechnique("GenerateBounds"))) {
            shader->DispatchAllPasses(*context, groups, 1, 1);
        }
        ObjectCompute::Bind(shader, "RWBOUNDINGBOXBUFFER", nullptr);
        ObjectCompute::Copy(staging, bounds);

        // Worked through at counter 5: this call writes slot 1 and reads slot (5 + 1) % 4 = 2,
        // which was filled at counter 2. It is also the slot that the next call overwrites, so
        // this is the last chance to read it.
        if (m_frameCounter > kRing) {
            // The copy made three measurements earlier; a read that fails
            // keeps the previous box.
            D3D11::StructuredBuffer* due = m_staging[(m_frameCounter + 1) % kRing];
            if (const auto* record = due ? static_cast<const int32_t*>(due->LockRead(true)) : nullptr) {
                int32_t values[6];
                // The values are copied out because the mapped memory must not be used after
                // Unlock.
                std::copy(record, record + 6, values);
                due->Unlock();
                ApplyBoundsRecord(values);
            }
        }
    }
    ++m_frameCounter;
}

// The record holds the negated minimum in elements 0 to 2 and the maximum in 3 to 5, in
// thousandths. For x, e[0] = 1000 and e[3] = 3000 decode to a lower bound of -1 and an upper bound
// of 3, giving a half extent of 2 and a centre of 1.
void ParticleBoundingBoxNode::ApplyBoundsRecord(const int32_t* e)
{
    float lower[3], upper[3];
    for (int a = 0; a < 3; ++a) {
        // The minimum travels negated; the smallest integer negated stays
        // itself, so it is read in 64 bits.
        lower[a] = float(-int64_t(e[a])) / kScale;
        upper[a] = float(e[3 + a]) / kScale;
    }
    // No live particle leaves the cleared record, whose maximum lies below
    // its minimum; a cloud flat in x (one particle) still counts.
    if (!(upper[0] >= lower[0])) return;
    float half[3], centre[3];
    for (int a = 0; a < 3; ++a) {
        if (a > 0 && lower[a] > upper[a]) std::swap(lower[a], upper[a]);
        // The floor keeps a flat axis from scaling to zero, which would make the matrix singular.
        // A single particle yields a box 0.2 wide on each axis.
        half[a] = std::max((upper[a] - lower[a]) * 0.5f, kMinHalfExtent);
        centre[a] = (upper[a] + lower[a]) * 0.5f;
    }
    // The first measurements set the box directly, so that it does not creep out from its initial
    // zero size and position.
    if (m_smoothingEnabled && m_frameCounter > kSmoothingStart) {
        // The amount is the weight of the old box, clamped so that the blend cannot overshoot. At
        // 0.9, a centre moving from 10 to 12 becomes 10.2, while a move from 10 to 16 exceeds
        // kJump and lands on 16. The extents are blended in both cases.
        const float s = std::clamp(m_smoothingAmount.GetValue(), 0.0f, 1.0f);
        for (int a = 0; a < 3; ++a) {
            half[a] = s * m_halfExtents[a] + (1.0f - s) * half[a];
            // A jump of kJump or more is taken at once.
            if (std::fabs(m_centre[a] - centre[a]) < kJump) centre[a] = s * m_centre[a] + (1.0f - s) * centre[a];
        }
    }
    // The smoothed values are stored, not the measured ones, because they are the history that the
    // next blend starts from.
    std::copy(half, half + 3, m_halfExtents);
    std::copy(centre, centre + 3, m_centre);
    m_boundsMatrix.SetIdentity();
    for (int a = 0; a < 3; ++a) {
        // Scale goes on the diagonal and translation in the fourth row, as row vectors need: the
        // cube corner (1, 1, 1) maps to centre + half extents.
        m_boundsMatrix.m[a][a] = m_halfExtents[a];
        m_boundsMatrix.m[3][a] = m_centre[a];
    }
}

void ParticleBoundingBoxNode::SetWorldTransform(Scenegraph::RenderContext*, Scenegraph::BaseNode* parent)
{
    if (parent) m_worldMatrix = parent->m_worldMatrix;
    else m_worldMatrix.SetIdentity();
    // The parent matrix is saved before the bounds are applied. In the product the bounds come
    // first, so the box is measured in the space that the parent's matrix then transforms.
    m_parentMatrix = m_worldMatrix;
    m_worldMatrix = m_boundsMatrix * m_parentMatrix;
}

void ParticleBoundingBoxNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    if (!context) return;
    if (!m_drawer) m_drawer = new BoundingBoxDrawer();
    m_drawer->Draw(static_cast<RenderContext*>(context), m_drawer->m_boxLines, m_worldMatrix,
                   Core::Colour(1.0f, 1.0f, 0.8f, 0.8f));
}

} // namespace Tessarine::Fwd
