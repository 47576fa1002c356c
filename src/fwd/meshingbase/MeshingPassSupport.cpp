/*
 * Carries out the steps that the meshing nodes' GPU passes have in common, from getting hold of a
 * shared effect to queueing a volumetric root for drawing. The steps meet in the effect: its
 * variables are looked up by semantic, values and views are written to them, and Run or
 * RunIndirect then dispatches a technique that reads them. Volumes and buffers are borrowed from
 * the device's render-target cache and must go back through GiveBack. A missing device, effect,
 * variable or technique is answered with null, false or no action, so callers can chain the steps
 * and test the result that matters to them.
 */
#include "fwd/meshingbase/MeshingPassSupport.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/RenderTargetStack.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/meshingbase/MeshingBaseRootNode.h"
#include "fwd/meshingbase/ProceduralShaderGenerator.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeInput.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Tessarine::Fwd {

// The reference is taken on the first call made while a device exists. A null result is not
// remembered as a failure, so the next call tries again.
BaseShader* MeshingEffectSlot::ClassEffect()
{
    if (!m_own && D3D11::RenderDevice::GetInstance())
        m_own = TakeShared(m_classEffect, [this] { return BaseShader::CreateFromEmbedded(m_name).Detach(); });
    return m_own;
}

BaseShader* MeshingEffectSlot::InUse()
{
    // Once filled, the slot is not looked at again: an effect put there earlier wins over the
    // class effect, and the class effect is not even created for it.
    if (!m_inUse) m_inUse = ClassEffect();
    return m_inUse;
}

void MeshingEffectSlot::Release()
{
    // An effect the document put in the slot is not this instance's to drop, so the slot is
    // cleared only when it holds the class effect. This has to happen before the release, while
    // m_own can still be compared.
    if (m_inUse == m_own) m_inUse = nullptr;
    ReleaseShared(m_own, m_classEffect);
}

namespace MeshingPass {

namespace {

D3D11::ShaderParam* MeshingPassVariable(BaseShader* effect, const char* semantic)
{
    // A null effect and an unknown semantic give the same null, which lets the setters below skip
    // a value instead of checking both cases.
    return effect ? effect->GetVariableBySemantic(semantic) : nullptr;
}

// The second character is read only after the first matched, so an empty semantic is not read past
// its end.
bool MeshingPassWritable(const char* semantic) { return semantic[0] == 'R' && semantic[1] == 'W'; }

D3D11::RenderTargetCache* MeshingPassCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

} // namespace

void TakeClassEffect(Core::Ref<BaseShader>& slot, BaseShader*& shared, const char* effectName)
{
    if (!D3D11::RenderDevice::GetInstance()) return;
    // TakeShared leaves one reference with the local pointer and Share gives the slot its own. The
    // local one is returned last, so the count does not reach zero in between.
    BaseShader* taken =
            TakeShared(shared, [effectName] { return BaseShader::CreateFromEmbedded(effectName).Detach(); });
    slot = Core::Ref<BaseShader>::Share(taken);
    ReleaseShared(taken, shared);
}

void ReleaseClassEffect(Core::Ref<BaseShader>& slot, BaseShader*& shared)
{
    if (!slot) return;
    // Detach moves the reference out of the slot without dropping it. ReleaseShared has to do the
    // dropping, because it also sees the shared pointer and can clear it with the last holder.
    BaseShader* held = slot.Detach();
    ReleaseShared(held, shared);
}

Core::Matrix44 UnitToSigned()
{
    Core::Matrix44 t;
    // The translation sits in row 3, as for row vectors multiplied from the left: 0.25 becomes
    // 0.25 * 2 - 1 = -0.5. Elements not written here keep what the default constructor gave them.
    t.m[0][0] = t.m[1][1] = t.m[2][2] = 2.0f;
    t.m[3][0] = t.m[3][1] = t.m[3][2] = -1.0f;
    return t;
}

D3D11::DrawIndirectArgumentBuffer* DispatchArguments(Core::Ref<D3D11::DrawIndirectArgumentBuffer>& slot)
{
    if (!slot && D3D11::RenderDevice::GetInstance()) {
        slot = Core::Ref<D3D11::DrawIndirectArgumentBuffer>(new D3D11::DrawIndirectArgumentBuffer());
        slot->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch);
    }
    return slot.Get();
}

void BindVolume(BaseShader* effect, const char* semantic, D3D11::VolumeTexture* volume)
{
    D3D11::ShaderParam* p = MeshingPassVariable(effect, semantic);
    if (!p) return;
    if (MeshingPassWritable(semantic)) p->SetUnorderedAccessView(volume ? volume->GetUnorderedAccessView() : nullptr);
    else p->SetVolumeTexture(volume);
}

void BindBuffer(BaseShader* effect, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    D3D11::ShaderParam* p = MeshingPassVariable(effect, semantic);
    if (!p) return;
    if (MeshingPassWritable(semantic)) p->SetUnorderedAccessView(buffer ? buffer->GetUnorderedAccessView() : nullptr);
    else p->SetStructuredBuffer(buffer);
}

void SetFloat(BaseShader* effect, const char* semantic, float value)
{
    if (D3D11::ShaderParam* p = MeshingPassVariable(effect, semantic)) p->SetFloat(value);
}

void SetFloat3(BaseShader* effect, const char* semantic, float x, float y, float z)
{
    const float v[3] = {x, y, z};
    if (D3D11::ShaderParam* p = MeshingPassVariable(effect, semantic)) p->SetFloat3(v);
}

void SetInt(BaseShader* effect, const char* semantic, int32_t value)
{
    if (D3D11::ShaderParam* p = MeshingPassVariable(effect, semantic)) p->SetInt(value);
}

void SetUInt(BaseShader* effect, const char* semantic, uint32_t value)
{
    if (D3D11::ShaderParam* p = MeshingPassVariable(effect, semantic)) p->SetUInt(value);
}

void SetGrid(BaseShader* effect, uint32_t width, uint32_t height, uint32_t depth)
{
    SetInt(effect, "GRIDWIDTH", int32_t(width));
    SetInt(effect, "GRIDHEIGHT", int32_t(height));
    SetInt(effect, "GRIDDEPTH", int32_t(depth));
    SetFloat3(effect, "GRIDSIZE", float(width), float(height), float(depth));
    // A dimension of 0 would make its inverse infinite, so the grid is expected to be at least 1
    // along each axis. For a width of 64 the inverse is 0.015625.
    SetFloat3(effect, "INVGRIDSIZE", 1.0f / float(width), 1.0f / float(height), 1.0f / float(depth));
}

bool Run(RenderContext* context, BaseShader* effect, const char* technique, uint32_t x, uint32_t y, uint32_t z)
{
    // An empty dispatch counts as a failure here, so a true result means that groups were really
    // submitted. RunIndirect cannot test this, since its group counts lie in the argument buffer.
    if (!context || !effect || x == 0 || y == 0 || z == 0) return false;
    D3D11::ShaderTechnique* t = effect->GetTechnique(technique);
    if (!t || !effect->SetTechnique(t)) return false;
    effect->DispatchAllPasses(*context, x, y, z);
    return true;
}

bool RunIndirect(RenderContext* context, BaseShader* effect, const char* technique,
                 D3D11::DrawIndirectArgumentBuffer* arguments)
{
    if (!context || !effect || !arguments) return false;
    D3D11::ShaderTechnique* t = effect->GetTechnique(technique);
    if (!t || !effect->SetTechnique(t)) return false;
    effect->DispatchAllPassesIndirect(*context, arguments);
    return true;
}

D3D11::VolumeTexture* BorrowVolume(uint32_t width, uint32_t height, uint32_t depth, Platform::Gpu::Format format)
{
    D3D11::RenderTargetCache* cache = MeshingPassCache();
    // An empty size is refused before the cache is asked. A volume that is returned stays locked
    // to the borrower until GiveBack unlocks its cache entry.
    if (!cache || !width || !height || !depth) return nullptr;
    return cache->GetVolumeTexture(width, height, depth, format, format, 1, true);
}

D3D11::StructuredBuffer* BorrowBuffer(uint32_t count, uint32_t elementSize, bool append)
{
    D3D11::RenderTargetCache* cache = MeshingPassCache();
    if (!cache || !count) return nullptr;
    return cache->GetStructuredBuffer(count, elementSize, append, false);
}

void GiveBack(D3D11::VolumeTexture*& volume)
{
    if (!volume) return;
    if (D3D11::RenderTargetCache* cache = MeshingPassCache())
        cache->UnlockCacheEntry(cache->GetVolumeTextureList(), volume);
    // The pointer is cleared even when the device, and with it the cache, is already gone. A
    // second call then finds null and does nothing.
    volume = nullptr;
}

void GiveBack(D3D11::StructuredBuffer*& buffer)
{
    if (!buffer) return;
    if (D3D11::RenderTargetCache* cache = MeshingPassCache())
        cache->UnlockCacheEntry(cache->GetStructuredBufferList(), buffer);
    buffer = nullptr;
}

void SetVolumeShading(BaseShader* effect, const MeshingVolumeShading& v)
{
    if (!effect) return;
    SetInt(effect, "OCTREELEVELOFFSETFROMLEAF", 0);
    SetGrid(effect, v.grid[0], v.grid[1], v.grid[2]);
    SetFloat(effect, "PREVIOUSFRAMEFEEDBACK", v.previousFrameFeedback);
    SetFloat(effect, "SHADOWABSORB", v.shadowAbsorb);
    // Keeps the distance above zero for shaders that divide by it or step along it; a setting of 0
    // arrives as 0.005.
    SetFloat(effect, "AODISTANCE", std::max(v.aoDistance, 0.005f));
    SetFloat(effect, "AOAMOUNT", v.aoAmount);
    SetFloat(effect, "LIGHTINGBRIGHTNESS", v.lightingBrightness);
    SetFloat(effect, "DISTANCEALPHASCALE", v.distanceAlphaScale);
    SetFloat(effect, "VISIBLE", v.visible);
    // The cell's edges in the grid's -1..1 space, which is 2 wide, and the threshold is the cell's
    // diagonal. A 64 x 64 x 64 grid has edges of 0.03125 and a threshold of about 0.0541.
    const float cell[3] = {2.0f / float(std::max(v.grid[0], 1u)), 2.0f / float(std::max(v.grid[1], 1u)),
                           2.0f / float(std::max(v.grid[2], 1u))};
    SetFloat(effect, "MINIMUMDISTANCETHRESHOLD", std::sqrt(cell[0] * cell[0] + cell[1] * cell[1] + cell[2] * cell[2]));
    const std::pair<const char*, const float*> colours[] = {
            {"HEMISPHERECOL0", v.hemisphereColour0}, {"HEMISPHERECOL1", v.hemisphereColour1}, {"VOXELCOLOUR", v.voxelColour}};
    // A null colour is skipped rather than set to black, so the variable keeps the value it had.
    for (const auto& [semantic, colour] : colours)
        if (D3D11::ShaderParam* p = MeshingPassVariable(effect, semantic); p && colour) p->SetFloat4(colour);
    float lo[3] = {-10000, -10000, -10000}, hi[3] = {10000, 10000, 10000};
    if (v.boundingBox) {
        const Core::Matrix44& m = v.boundingBox->m_worldMatrix;
        for (int a = 0; a < 3; ++a) {
            // The world-aligned box around the transformed -1..1 box: its centre is the
            // translation, and its half-size on an axis is the sum of the absolute matrix entries
            // that feed this axis. Turned by 45 degrees about z at x = 5, the box reaches 1.414 to
            // either side, from 3.586 to 6.414.
            lo[a] = hi[a] = m.m[3][a];
            for (int r = 0; r < 3; ++r) {
                lo[a] -= std::fabs(m.m[r][a]);
                hi[a] += std::fabs(m.m[r][a]);
            }
        }
    }
    SetFloat3(effect, "VOXELBOUNDSMIN", lo[0], lo[1], lo[2]);
    SetFloat3(effect, "VOXELBOUNDSMAX", hi[0], hi[1], hi[2]);
}

void TargetViewport(float size[2])
{
    // Set first so that the size is usable without a device too. Together with the clamps below it
    // keeps the inverses in SetViewportSize finite.
    size[0] = size[1] = 1.0f;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device) return;
    const D3D11::RenderTargetStack::Entry* top = device->GetRenderTargetStack().GetTop();
    const Platform::Gpu::Viewport& viewport = top ? top->m_viewport : device->GetViewport();
    size[0] = std::max(viewport.Width, 1.0f);
    size[1] = std::max(viewport.Height, 1.0f);
}

void SetViewportSize(BaseShader* effect, const float size[2])
{
    if (D3D11::ShaderParam* p = MeshingPassVariable(effect, "SCREENPASSVIEWPORTSIZE")) {
        const float v[4] = {size[0], size[1], 1.0f / size[0], 1.0f / size[1]};
        p->SetFloat4(v);
    }
}

D3D11::RenderTarget* LitTarget(RenderLayer* layer)
{
    if (!layer) return nullptr;
    return layer->GetCompositionBuffer() ? layer->GetCompositionBuffer() : layer->GetColourTarget();
}

bool DrawFullScreen(RenderContext* context, BaseShader* effect, const char* technique)
{
    // The technique is looked up before anything is bound, so a false result for a missing one
    // leaves the standard parameters untouched.
    if (!context || !effect || !effect->GetTechnique(technique)) return false;
    BaseShader::BindStandardSemantics(*context, effect->GetStandardParameters());
    return effect->DrawFullScreen(technique);
}

Scenegraph::BaseNode* EffectiveRoot(const Scenegraph::NodeInput& proceduralRoot, Scenegraph::BaseNode* self)
{
    Scenegraph::BaseNode* linked = proceduralRoot.GetNode(0);
    // A link back to the node itself falls through to the plain return, as does a linked node that
    // is disabled or of another kind.
    if (linked && linked != self && linked->m_enabled && linked->IsKindOf(MeshingBaseRootNode::kTypeId)) return linked;
    return self;
}

Core::Matrix44 GridMatrix(const Scenegraph::NodeInput& boundingBox, const Scenegraph::BaseNode& self)
{
    const Scenegraph::BaseNode* box = boundingBox.GetNode(0);
    // Unlike EffectiveRoot this does not ask whether the linked node is enabled: a disabled box
    // still places the grid.
    return box ? box->m_worldMatrix : self.m_worldMatrix;
}

bool QueueVolumetricRoot(RenderContext* context, RenderManager* manager, Scenegraph::BaseNode* node,
                         ProceduralShaderGenerator& generator, BaseShader* templateShader,
                         const Scenegraph::NodeInput& proceduralRoot, const Scenegraph::NodeInput& boundingBox,
                         RenderJob* pre, RenderJob* post, BaseShader* renderShader, EffectDrawCallback hook)
{
    // The colour pass, whose post list releases the children's volumes.
    constexpr int32_t kColourPass = 1;
    if (!context || !manager || !node || !templateShader || !renderShader || !pre) return false;
    Scenegraph::BaseNode* root = EffectiveRoot(proceduralRoot, node);
    // The recompile comes before the jobs are queued, so a tree without a usable shader leaves
    // neither the jobs nor an element behind.
    if (generator.NeedsRecompile(templateShader, root)) generator.CompileForChildren(templateShader, root, false, true);
    if (!generator.GetShader()) return false;
    // A usage count of 0 means that the pre job is not queued yet. The post job hangs on the same
    // test, so a root rendered several times in a frame queues the pair once.
    if (pre->GetUsageCount() == 0) {
        manager->AddPreRenderOperation(pre);
        if (RenderPass* colour = manager->GetRenderPass(kColourPass); colour && post) colour->AddPostRenderJob(post);
    }
    // The element is created from the context, so the grid's matrix has to be in place, and the
    // derived matrices updated, before it is added.
    context->m_world = GridMatrix(boundingBox, *node);
    context->UpdateWorldMatrices();
    EffectRenderElement* element = manager->AddEffectRenderElement(context, nullptr, renderShader);
    if (!element) return false;
    const float bounds[6] = {-1, -1, -1, 1, 1, 1};
    std::copy(bounds, bounds + 6, element->m_localBounds);
    element->SetWorldBounds(element->m_localBounds, node->m_worldMatrix);
    // With frustum culling off, the bounds set above do not decide whether the root is drawn.
    element->m_frustumCull = false;
    element->m_castsShadows = false;
    element->m_callback = hook;
    element->m_callbackUser = node;
    element->m_node = node;
    return true;
}

bool HiddenBelowVisibility(int32_t passType, float visible)
{
    // The visibility matters in the listed passes alone. A root at 0.0005 is hidden in pass 1 but
    // still draws in pass 2, and at 0.001 or more it is hidden in none.
    const bool hiddenPass = passType == 0 || passType == 1 || passType == 3 || passType == -6 || passType == -5;
    return visible < 0.001f && hiddenPass;
}

} // namespace MeshingPass

} // namespace Tessarine::Fwd
