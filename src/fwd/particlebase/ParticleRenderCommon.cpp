/*
 * Wraps the steps that particle renderers repeat around their shaders: borrowing and returning
 * cache resources, selecting and dispatching a compute technique, and preparing matrices and depth
 * for a draw. Compute helpers report through their result whether the technique could be selected,
 * so a caller can skip a step. Changes to the render context and to the target stack are tied to
 * scoped objects that undo them on destruction. CullAndDrawViews builds on these to run a GPU cull
 * and its draw for one view, several views or a pair of eyes.
 */
#include "fwd/particlebase/ParticleRenderCommon.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/MultiViewDraw.h"
#include "fwd/render/MultiViewState.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "platform/gpu/Context.h"

#include <algorithm>

namespace Tessarine::Fwd::ParticleRender {

namespace {

// Empties compute slots 0 to 7. Direct3D 11 does not let a resource be bound for unordered writes
// and for reading at once, so a buffer left here could not be read by the next pass.
void UnbindComputeViews()
{
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

bool Select(BaseShader* effect, const char* technique)
{
    if (!effect) return false;
    D3D11::ShaderTechnique* t = effect->GetTechnique(technique);
    return t && effect->SetTechnique(t);
}

} // namespace

D3D11::RenderTargetCache* Cache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

D3D11::StructuredBuffer* BorrowCleared(uint32_t count, uint32_t elementSize, uint32_t value)
{
    D3D11::RenderTargetCache* cache = Cache();
    D3D11::StructuredBuffer* b = cache ? cache->GetStructuredBuffer(count, elementSize, false, false) : nullptr;
    // The value is a bit pattern, not a number to convert: a buffer of floats that should start at
    // 1.0 needs 0x3F800000.
    if (b) b->ClearUnorderedAccessView(value);
    return b;
}

void GiveBack(D3D11::StructuredBuffer*& buffer)
{
    if (!buffer) return;
    // Each overload hands the entry to the list of its own kind. The pointer is emptied even when
    // the device, and with it the cache, is gone, so a second call does nothing.
    if (D3D11::RenderTargetCache* cache = Cache()) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), buffer);
    buffer = nullptr;
}

void GiveBack(D3D11::RawBuffer*& buffer)
{
    if (!buffer) return;
    if (D3D11::RenderTargetCache* cache = Cache()) cache->UnlockCacheEntry(cache->GetRawBufferList(), buffer);
    buffer = nullptr;
}

void GiveBack(D3D11::IndexBuffer*& buffer)
{
    if (!buffer) return;
    if (D3D11::RenderTargetCache* cache = Cache()) cache->UnlockCacheEntry(cache->GetIndexBufferList(), buffer);
    buffer = nullptr;
}

void GiveBack(D3D11::VolumeTexture*& volume)
{
    if (!volume) return;
    if (D3D11::RenderTargetCache* cache = Cache()) cache->UnlockCacheEntry(cache->GetVolumeTextureList(), volume);
    volume = nullptr;
}

void GiveBack(D3D11::Texture*& texture)
{
    if (!texture) return;
    if (D3D11::RenderTargetCache* cache = Cache()) cache->UnlockCacheEntry(cache->GetTextureList(), texture);
    texture = nullptr;
}

void BindVolume(BaseShader* effect, const char* semantic, D3D11::VolumeTexture* volume)
{
    D3D11::ShaderParam* p = effect ? effect->GetVariableBySemantic(semantic) : nullptr;
    if (!p) return;
    // The choice rests on the first two letters, in capitals. The semantic must not be null; the
    // test stops at the terminator of a shorter one.
    if (semantic[0] == 'R' && semantic[1] == 'W') p->SetUnorderedAccessView(volume ? volume->GetUnorderedAccessView() : nullptr);
    else p->SetVolumeTexture(volume);
}

bool RunGroups(RenderContext* context, BaseShader* effect, const char* technique, uint32_t x, uint32_t y, uint32_t z)
{
    // The counts are tested before Select, so an empty dispatch leaves the effect's current
    // technique as it was.
    if (!context || x == 0 || y == 0 || z == 0 || !Select(effect, technique)) return false;
    effect->DispatchAllPasses(*context, x, y, z);
    return true;
}

bool Run(RenderContext* context, BaseShader* effect, const char* technique, uint32_t x, uint32_t y, uint32_t z)
{
    if (!context || !Select(effect, technique)) return false;
    // An empty dispatch still counts as done: with x = 0 nothing is dispatched, yet the views are
    // unbound and the result is true, where RunGroups returns false.
    if (x > 0 && y > 0 && z > 0) effect->DispatchAllPasses(*context, x, y, z);
    UnbindComputeViews();
    return true;
}

bool RunIndirect(RenderContext* context, BaseShader* effect, const char* technique,
                 D3D11::DrawIndirectArgumentBuffer* arguments)
{
    if (!context || !arguments || !Select(effect, technique)) return false;
    // The group counts lie in GPU memory and are not read here, so true means that the dispatch
    // was issued, not that any group ran.
    effect->DispatchAllPassesIndirect(*context, arguments);
    UnbindComputeViews();
    return true;
}

void BindFocus(RenderContext* context, BaseShader* effect)
{
    if (!context || !effect) return;
    const float* dof = context->m_dofParams;
    // The floor keeps the division below finite: a range of 0 becomes 0.0001 and its inverse
    // 10000.
    const float range = std::max(dof[1], 1e-4f);
    effect->SetFloat("BLURFOCUSPLANEDEPTH", dof[0]);
    effect->SetFloat("BLURFOCUSRANGE", range);
    effect->SetFloat("BLURINVFOCUSRANGE", 1.0f / range);
    effect->SetFloat("BLURINFOCUSRANGE", dof[2]);
    effect->SetFloat("DOFBLURPIXELSIZE", context->m_dofBlurLimit);
}

SavedMatrices::SavedMatrices(RenderContext& context)
    : m_context(context), m_world(context.m_world), m_view(context.m_view), m_projection(context.m_projection)
{
}

SavedMatrices::~SavedMatrices()
{
    // The derived matrices are recomputed rather than saved, so all three sources must be back
    // before the update calls.
    m_context.m_world = m_world;
    m_context.m_view = m_view;
    m_context.m_projection = m_projection;
    m_context.UpdateViewMatrices();
    m_context.UpdateWorldProducts();
}

D3D11::DepthStencil* ReadableLayerDepth(RenderContext* context)
{
    // A view count of 0 stands for the plain single view; multi-view drawing gets no readable
    // depth.
    if (!context || context->m_activeViewState.m_viewCount != 0) return nullptr;
    RenderLayer* layer = context->m_currentRenderLayer;
    RenderManager* manager = context->GetRenderManager();
    if (!layer && manager && manager->GetRenderLayerCount() > 0) layer = manager->GetRenderLayer(0);
    D3D11::DepthStencil* depth = layer ? layer->GetDepthStencil(context) : nullptr;
    return depth && depth->GetSampleCount() <= 1 && depth->GetTexture() ? depth : nullptr;
}

DepthDetached::DepthDetached()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    const D3D11::RenderTargetStack::Entry* top = device ? device->GetRenderTargetStack().GetTop() : nullptr;
    if (!top) return;
    // A copy of the top entry is changed and pushed, so the original stays intact beneath it for
    // the destructor to uncover.
    D3D11::RenderTargetStack::Entry entry = *top;
    entry.m_depthStencil = nullptr;
    entry.m_readOnlyDepth = false;
    device->GetRenderTargetStack().Push(entry);
    device->GetRenderTargetStack().Apply();
    m_pushed = true;
}

DepthDetached::~DepthDetached()
{
    // Pops whatever is on top, so targets pushed during this object's life must be popped before
    // it ends. Without a push in the constructor the stack is left alone.
    if (m_pushed)
        if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance()) device->GetRenderTargetStack().Pop();
}

bool IsEyePair(const MultiViewState& views)
{
    // The order matters: a pair listed as eyes 1, 0 fails and is drawn as ordinary separate views.
    return views.m_viewCount == 2 && views.m_eyeIndices[0] == 0 && views.m_eyeIndices[1] == 1;
}

void CullAndDrawViews(RenderContext* context, BaseShader* effect, const std::function<void()>& cull,
                      const std::function<void()>& draw)
{
    if (!context || !effect) return;
    D3D11::ShaderParam* projection2 = effect->GetVariableBySemantic("PROJECTION2");
    const MultiViewState& views = context->m_activeViewState;
    if (!IsEyePair(views)) {
        ForEachView(context, [&] {
            // With the view's own projection in both places, a cull that tests two frusta comes
            // down to one. Cull and draw alternate per view, so each draw uses the result made for
            // its view.
            if (projection2) projection2->SetMatrix(context->m_projection);
            cull();
            draw();
        });
        return;
    }
    {
        // An eye's offset goes with its projection, after the camera's view.
        const SavedMatrices saved(*context);
        // With row vectors the left factor applies first, so a point goes through the camera's
        // view, the eye's offset and then the projection. m_view itself stays the camera's.
        context->m_projection = views.m_viewTransforms[0] * views.m_projections[0];
        context->UpdateViewMatrices();
        context->UpdateWorldProducts();
        if (projection2) projection2->SetMatrix(views.m_viewTransforms[1] * views.m_projections[1]);
        cull();
    }
    // The block above has closed, so the camera's own matrices are back before the loop sets up
    // each eye. Both draws use the one cull result.
    ForEachView(context, draw);
}

} // namespace Tessarine::Fwd::ParticleRender
