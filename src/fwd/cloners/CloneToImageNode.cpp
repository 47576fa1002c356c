/*
 * Lays clones out as a grid whose compute pass reads an image and, for offsets, a second one.
 * While the scene graph renders, RenderChildren draws the children into borrowed sets and leaves a
 * job behind; GenerateClones then produces the records and hands them to
 * CloneSetRendering::FinishGeneration, which fills those sets. Both derive the grid from GetCellsX
 * and GetCellsY, so set capacity and dispatch size agree as long as the inputs do not change in
 * between. The instance buffer is on loan from the cache and is held only during a generation.
 */
#include "fwd/cloners/CloneToImageNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/cloners/CloneSetRendering.h"
#include "fwd/cloners/ClonerBaseNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_cloneToImageNodeListed =
        Scenegraph::ListParameterTable("CloneToImageNode", kCloneToImageNodeParameters);

} // namespace

namespace {

namespace OC = ObjectCompute;
using CloneToImageCloner = Scenegraph::ClonerNode;

constexpr const char* kSource = "CloneToImageNode";

} // namespace

BaseShader* CloneToImageNode::m_sharedEffect = nullptr;

CloneToImageNode::CloneToImageNode() : WithParameters(m_sharedEffect, kEffectName)
{
    Scenegraph::NameParameters(*this, kCloneToImageNodeParameters);
}

CloneToImageNode::~CloneToImageNode()
{
    // The recorded sets and the instance buffer are borrowed, so both go back before the node
    // disappears.
    m_helpers.ReleaseContexts();
    GiveBackInstanceBuffer();
}

int32_t CloneToImageNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_imageNode);
    out.PushBack(&m_effectors);
    out.PushBack(&m_depthImageNode);
    // The 3 must match the number of inputs pushed above, since the result is the total including
    // the base class's inputs.
    return 3 + Node::GetNodeInputs(out);
}

uint32_t CloneToImageNode::GetCellsX() const
{
    // Fractions are dropped: 12.7 gives 12 cells, and a negative or NaN input gives none.
    return CloneSetRendering::CellCount(m_numClonesX.GetValue(), kMaxCellsPerAxis);
}

uint32_t CloneToImageNode::GetCellsY() const
{
    return CloneSetRendering::CellCount(m_numClonesY.GetValue(), kMaxCellsPerAxis);
}

uint32_t CloneToImageNode::InstanceBufferSize(uint32_t cellsX, uint32_t cellsY)
{
    const uint64_t cells = std::min<uint64_t>(uint64_t(cellsX) * cellsY, kMaxCells);
    // Rounds up to whole blocks of 1,024 records and never goes below one block, so even an empty
    // grid gets a valid buffer. A grid of 40 by 30 has 1,200 cells and gets 2,048 records.
    return uint32_t(std::max<uint64_t>(1024, (cells + 1023) / 1024 * 1024));
}

void CloneToImageNode::RenderChildren(Scenegraph::BaseNode*, Scenegraph::RenderContext* sceneContext,
                                      Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    CloneSetRendering::Invocation invocation;
    if (!BeginRendering(context, manager, invocation)) return;
    const bool colours = m_colourClones != 0 || CloneToImageCloner::EffectorsUseCloneColours(m_effectors);
    const uint32_t nx = GetCellsX(), ny = GetCellsY();
    // A disabled node, a time out of range or an empty grid borrows no sets and queues no job.
    if (m_enabled && IsInRangeAt(context->m_absoluteTime) && nx * ny > 0) {
        float uvDeltas[8];
        for (int i = 0; i < 8; ++i) uvDeltas[i] = m_uvDeltas[i].GetValue();
        // This is the capacity of the parent's buffer, not its live clone count, which exists only
        // on the GPU. The sets are thus sized for the largest possible product.
        const uint32_t parentInstances =
            invocation.m_nested ? invocation.m_saved.m_transformBuffer->GetElementCount() : 0u;
        // The cells along X double as the UV delta stride, the length of one grid row.
        CloneSetRendering::RenderInvocation(*this, context, manager, m_helpers, invocation, m_spawnMode,
                                            CloneSetRendering::NestedCapacity(uint64_t(nx) * ny, parentInstances),
                                            colours, uvDeltas, nx, m_worldMatrix, kSource);
    }
    // Also covers the path where nothing was drawn; RenderInvocation restores the context only
    // when it runs.
    context->m_cloneInstances = invocation.m_saved;
}

void CloneToImageNode::ReleaseFrameResources()
{
    GiveBackInstanceBuffer();
    m_helpers.ReleaseContexts();
}

void CloneToImageNode::GiveBackInstanceBuffer()
{
    OC::GiveBack(m_instanceBuffer);
    // Cleared so that a later call, from the destructor for instance, cannot return the same
    // buffer twice.
    m_instanceBuffer = nullptr;
}

void CloneToImageNode::GenerateClones(RenderContext* context, RenderManager* manager, const ClonerRenderJob& job)
{
    if (!context || !m_effect) return;
    GpuMarker marker("CloneToImageGenerateClones");
    const CloneInstanceContext saved = context->m_cloneInstances;
    std::vector<Scenegraph::BaseNode*> children;
    const uint32_t n = BeginGeneration(context, job, children, kSource, "image cloner without children");

    const uint32_t nx = GetCellsX(), ny = GetCellsY();
    const uint32_t cells = std::min(nx * ny, kMaxCells);
    GiveBackInstanceBuffer();

    D3D11::Texture* image = m_imageNode.GetTextureAndTransform(context, nullptr);
    // The linked image wins, then the fallback texture. With neither, HASIMAGE tells the kernel
    // there is nothing to sample.
    if (!image) image = m_fallbackTexture;
    const bool colourClones = (m_colourClones != 0 && image) || CloneToImageCloner::EffectorsUseCloneColours(m_effectors);
    D3D11::Texture* offset = m_depthImageNode.GetTextureAndTransform(context, nullptr);
    // Without an offset image of its own, the node takes offsets from the main image, fallback
    // included.
    if (!offset) offset = image;

    BaseShader* effect = m_effect;
    auto setTexture = [effect](const char* semantic, D3D11::Texture* texture) {
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetTexture(texture);
    };
    OC::BindUInt(effect, "NUMCLONESX", nx);
    OC::BindUInt(effect, "NUMCLONESY", ny);
    setTexture("IMAGETEXTURE", image);
    setTexture("OFFSETIMAGETEXTURE", offset);
    OC::BindUInt(effect, "HASIMAGE", image ? 1u : 0u);
    OC::BindUInt(effect, "HASOFFSETIMAGE", offset ? 1u : 0u);
    FeedParameters(effect, *this, kCloneToImageNodeParameters);
    OC::BindUInt(effect, "CLONESCALEBYBRIGHTNESSAXISMASK", uint32_t(m_brightnessScaleAxisMask));
    OC::BindUInt(effect, "SCALEAFFECTSCLONES", uint32_t(m_scaleByPixelSize));
    OC::BindUInt(effect, "LUMINANCEMODE", uint32_t(m_luminanceMode));
    OC::BindUInt(effect, "IMAGEOUTPUTMAPSHAPE", uint32_t(m_outputShape));
    OC::BindUInt(effect, "COLOURCLONES", colourClones ? 1u : 0u);
    if (D3D11::ShaderParam* p = effect->GetVariableByName("CloneImageSamplerState"); p && manager)
        p->SetSampler(manager->GetSamplerState(m_filter != 0 ? 1 : 0, 1, 1));
    Core::Matrix44 identity;
    identity.SetIdentity();
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("CHILDCLONERTRANSFORM")) p->SetMatrix(identity);
    float imageScale[2] = {m_imageScaleX.GetValue(), m_imageScaleY.GetValue()};
    // Widens X only: a 1920 by 1080 image at scale 1 gets about 1.78 by 1. The height test keeps
    // the division away from zero.
    if (m_scaleImageByAspect && image && image->GetHeight() > 0)
        imageScale[0] *= float(image->GetWidth()) / float(image->GetHeight());
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("IMAGESCALE")) p->SetFloat2(imageScale);

    const uint32_t size = InstanceBufferSize(nx, ny);
    m_instanceBuffer = CloneSetRendering::BorrowRecords(size, true);
    // Without a buffer there are no records, so the sets get no matrices from this job. The
    // context's clone instances are still emptied, as on the normal way out.
    if (!m_instanceBuffer) {
        context->m_cloneInstances.Reset();
        return;
    }
    // A cached buffer may still hold another user's records, and the whole buffer is copied below,
    // not just the part written.
    m_instanceBuffer->ClearUnorderedAccessView(0u);
    m_instanceBuffer->ResetCounter();
    if (OC::HasTechnique(effect, "GenerateImageClones") && cells > 0) {
        OC::Bind(effect, "RWCLONEINSTANCEBUFFER", m_instanceBuffer);
        // One group per 8 cells on each axis, rounded up: 20 cells need 3 groups, which span 24.
        CloneSetRendering::RunGroups(effect, "GenerateImageClones", CloneSetRendering::Groups(nx, 8),
                                     CloneSetRendering::Groups(ny, 8), 1, context);
        // The effect outlives this loan, so it must not keep pointing at a buffer that goes back
        // to the cache.
        OC::Bind(effect, "RWCLONEINSTANCEBUFFER", nullptr);
    }
    // The later stages work on a copy of equal size without a counter. The number of records moves
    // from the hidden counter into the first entry of count, where FinishGeneration expects it.
    D3D11::StructuredBuffer* working = CloneSetRendering::BorrowRecords(size, false);
    D3D11::StructuredBuffer* count = OC::Borrow(4, 4);
    if (working && count) {
        OC::Copy(working, m_instanceBuffer);
        m_instanceBuffer->CopyCountTo(count);
        // An empty grid passes false for multiply, so no records are multiplied by a parent's
        // clones. The start time is scaled by a hundredth: 250 becomes 2.5.
        CloneSetRendering::FinishGeneration(*this, m_effectors, context, manager, m_helpers, job, saved, cells > 0, n,
                                            m_spawnMode, working, count, job.m_world, float(m_startTime) * 0.01f);
    }
    // Under a parent cloner these names may now refer to the buffers CloneClones borrowed; it has
    // already returned the earlier ones, so each goes back once.
    OC::GiveBack(working);
    OC::GiveBack(count);
    GiveBackInstanceBuffer();
    context->m_cloneInstances.Reset();
}

} // namespace Tessarine::Fwd
