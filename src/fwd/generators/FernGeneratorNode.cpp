/*
 * Draws ferns in two GPU passes: a compute pass appends line records to a structured buffer, then
 * an indirect draw renders as many lines as the pass appended, so the CPU does not need the count.
 * Linked control nodes become stems in GetSpawnPoints, SetParameters uploads them, and Emit2D
 * dispatches one thread group for each. The line buffer is borrowed from the render target cache
 * and goes back in ReleaseFrameResources; the effect is shared through a process-wide pointer.
 * Within an emit the order is fixed: reset the counter, dispatch, unbind the output, build the
 * draw arguments, draw.
 */
#include "fwd/generators/FernGeneratorNode.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/generators/PatternSizeParameters.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Initialised for the effect of the call; the flag itself is not read here, hence maybe_unused.
[[maybe_unused]] const bool g_fernParametersListed =
        Scenegraph::ListParameterTable("FernGeneratorNode", kFernParameters);

BaseShader* g_fernEffect = nullptr;

// Any scene-graph node may be a control node.
constexpr uint32_t kAnyNodePrime = 3;

} // namespace

FernGeneratorNode::FernGeneratorNode()
{
    m_controlNodes.AddAcceptedType(kAnyNodePrime);
    Scenegraph::DeclareParameters(*this, kFernParameters);
    // The lines are drawn by vertex id from the line buffer: no streams.
    m_lineGeometry.Reset(new BaseGeometry());
    m_lineGeometry->m_primitiveCount = 1;
}

FernGeneratorNode::~FernGeneratorNode()
{
    // A virtual call in a destructor reaches this class's version, so the line buffer goes back to
    // the cache while the member still exists.
    ReleaseFrameResources();
    // Cleared before the reference is given up, so the base is not left with a dangling pointer. A
    // shader that is not the class effect is left alone.
    if (m_currentShader == m_effect) m_currentShader = nullptr;
    ReleaseShared(m_effect, g_fernEffect);
}

int32_t FernGeneratorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    // The fern reads no colour ramp: its input is not offered.
    out.PushBack(&m_controlNodes);
    // Names Scenegraph::Node to step over BaseGeneratorNode's version; the 1 counts the input
    // pushed above.
    return 1 + Scenegraph::Node::GetNodeInputs(out);
}

void FernGeneratorNode::ReleaseFrameResources()
{
    BaseGeneratorNode::ReleaseFrameResources();
    if (m_lineBuffer)
        if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance())
            if (D3D11::RenderTargetCache* cache = device->GetRenderTargetCache())
                cache->UnlockCacheEntry(cache->GetStructuredBufferList(), m_lineBuffer);
    // Cleared even when the device or cache is gone: a second call then does nothing, and the next
    // emit borrows a buffer again.
    m_lineBuffer = nullptr;
}

BaseShader* FernGeneratorNode::GetClassEffect()
{
    // Without a device this returns null and keeps nothing, so a later call tries again.
    if (!m_effect && D3D11::RenderDevice::GetInstance())
        m_effect = TakeShared(g_fernEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_effect;
}

// Entry i belongs to link i. An empty link still takes a slot, which keeps the number of entries
// equal to the fern count that Emit2D dispatches.
std::vector<std::array<float, 4>> FernGeneratorNode::GetSpawnPoints() const
{
    std::vector<std::array<float, 4>> points;
    const uint32_t links = std::min(m_controlNodes.GetNumLinks(), kMaxFerns);
    for (uint32_t i = 0; i < links; ++i) {
        const Scenegraph::BaseNode* node = m_controlNodes.GetNode(i);
        if (!node) {
            points.push_back({0, 0, 0, 0}); // no stem: skipped by the effect
            continue;
        }
        const Core::Matrix44& world = node->m_worldMatrix;
        std::array<float, 4> point{world.m[3][0], world.m[3][1], 0, 0};
        // The stem ends at the first child's position if there is one. Otherwise row 1 of the
        // matrix, its y axis, is added to row 3, its position: an unrotated, unscaled node at
        // (0.2, -0.5) gets a stem ending at (0.2, 0.5).
        if (node->GetNumChildren() > 0 && node->GetChild(0)) {
            const Core::Matrix44& child = node->GetChild(0)->m_worldMatrix;
            point[2] = child.m[3][0];
            point[3] = child.m[3][1];
        } else {
            // (0, 1, 0) through the control node's matrix.
            point[2] = world.m[1][0] + world.m[3][0];
            point[3] = world.m[1][1] + world.m[3][1];
        }
        points.push_back(point);
    }
    return points;
}

// Needs a non-null m_currentShader, which Emit2D checks beforehand.
void FernGeneratorNode::SetParameters(RenderContext* context, uint32_t ferns)
{
    BaseShader* shader = m_currentShader;
    SetCommonParameters(context, shader);
    FeedParameters(shader, *this, kFernParameters);
    // Zero-filled because all 32 slots are uploaded; unused ones then hold no stem instead of
    // stray values.
    float spawn[kMaxFerns * 4] = {};
    const std::vector<std::array<float, 4>> points = GetSpawnPoints();
    for (size_t i = 0; i < points.size() && i < kMaxFerns; ++i) std::copy(points[i].begin(), points[i].end(), &spawn[i * 4]);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("SPAWNPOINTS")) p->SetFloat4Array(spawn, kMaxFerns);
    shader->SetInt("NUMSPAWNPOINTS", int32_t(ferns));
}

void FernGeneratorNode::Emit2D(RenderContext* context, D3D11::RenderTarget** slot)
{
    if (!m_currentShader) m_currentShader = GetClassEffect();
    // Advanced before the early return, so time runs on while the node is inactive.
    if (context) m_generationTime += double(context->m_deltaTime);
    if (!context || m_active.GetValue() < kActiveThreshold || !m_currentShader) return;
    BaseShader* shader = m_currentShader;
    D3D11::ShaderTechnique* generate = shader->GetTechnique("GenerateFerns0");
    if (!generate) return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache) return;

    const uint32_t ferns = std::min(m_controlNodes.GetNumLinks(), kMaxFerns);
    SetParameters(context, ferns);
    SetPatternAspect2D(shader, slot ? *slot : nullptr);
    WorldScope world(context, GetLocalToParent());

    if (!m_lineBuffer)
        m_lineBuffer = cache->GetStructuredBuffer(kLineBufferElements, kLineRecordBytes, true, true);
    D3D11::StructuredBuffer* lines = m_lineBuffer;
    if (!lines) return;
    // The buffer outlives the frame, and so would its append counter: without the reset, new lines
    // would pile up behind the old ones. A full load of 32 x 64 x 221 = 452,608 records fits the
    // 524,288 elements.
    lines->ResetCounter();
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("RWFERNLINEBUFFER"))
        p->SetUnorderedAccessView(lines->GetUnorderedAccessView());
    // With no ferns the dispatch is skipped and the counter stays 0, so the indirect draw below
    // has no lines.
    if (ferns > 0 && shader->SetTechnique(generate)) shader->DispatchAllPasses(*context, ferns, 1, 1);
    // Direct3D 11 does not allow a resource to be bound for writing and reading at once, so the
    // output is unbound before the draw pass reads it.
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("RWFERNLINEBUFFER")) p->SetUnorderedAccessView(nullptr);

    if (!m_drawArguments) {
        m_drawArguments.Reset(new D3D11::DrawIndirectArgumentBuffer());
        // A failed creation empties the reference: this emit draws nothing and the next one tries
        // again.
        if (!m_drawArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced)) m_drawArguments.Reset();
    }
    if (!m_drawCallGenerator) m_drawCallGenerator.Reset(new D3D11::GenerateDrawCall());
    // Must follow the dispatch, as it takes the line count from the buffer. One fern with all
    // 14,144 lines gives 84,864 vertices.
    if (m_drawArguments && m_drawCallGenerator) m_drawCallGenerator->GenerateDrawRaw(m_drawArguments.Get(), lines);

    D3D11::RenderTarget* target = slot ? *slot : nullptr;
    const bool pushed = target && device->PushRenderTargets(&target, 1, nullptr, false);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("FERNLINEBUFFER"))
        p->SetShaderResourceView(lines->GetShaderResourceView());
    if (m_drawArguments && shader->GetTechnique("DrawLines") && shader->SetTechnique(shader->GetTechnique("DrawLines")))
        m_lineGeometry->DrawInstancedIndirect(context, shader, nullptr, m_drawArguments.Get());
    // Unbound again so that the next emit can bind the buffer for writing.
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("FERNLINEBUFFER")) p->SetShaderResourceView(nullptr);
    // The pop must match a push that succeeded. Child effects run after it, when the target is no
    // longer bound by this emit.
    if (pushed) {
        device->PopRenderTargets();
        ApplyChildEffects(slot, context);
    }
}

} // namespace Tessarine::Fwd
