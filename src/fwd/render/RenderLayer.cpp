/*
 * Borrows the GPU targets a layer draws into from the device's render target cache and gives them
 * back when the last usage ends. BeginPass chooses targets by pass type, fills their empty slots,
 * binds and clears them, and records whether it pushed anything; the matching EndPass pops
 * according to that record and puts the source camera back. A slot that is already filled is left
 * alone by the allocators, so a new size or format takes effect after a release. A G-buffer or lit
 * result with a nonzero key outlives ReleaseUsage, so a later frame can use it again.
 */
#include "fwd/render/RenderLayer.h"

#include "core/math/Colour.h"
#include "core/math/Vector2.h"
#include "d3d11/DrawTexturedQuad.h"

#include "core/system/LogMessage.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/shaders/deferred/OrderIndependentTransparency.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/cameras/BaseCameraNode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

constexpr const char* kSource = "RenderLayer";

// Null when there is no render device. Callers then borrow nothing, and the release paths still
// clear their pointers.
D3D11::RenderTargetCache* RenderLayerCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// Taking the slot by reference lets it be nulled here, even when the cache is already gone. A
// repeated call then finds null and cannot unlock the same target twice.
void GiveBack(D3D11::RenderTarget*& slot)
{
    if (!slot) return;
    if (D3D11::RenderTargetCache* cache = RenderLayerCache()) cache->UnlockRenderTarget(slot);
    slot = nullptr;
}

void GiveBack(D3D11::DepthStencil*& slot)
{
    if (!slot) return;
    if (D3D11::RenderTargetCache* cache = RenderLayerCache()) cache->UnlockCacheEntry(cache->GetDepthStencilList(), slot);
    slot = nullptr;
}

template <class T>
bool Contains(const DynamicArray<T>& list, T item)
{
    for (const T& entry : list)
        if (entry == item) return true;
    return false;
}

} // namespace

RenderLayer::RenderLayer() = default;

RenderLayer::~RenderLayer() { ReleaseTargets(); }

uint32_t RenderLayer::GetWidth(const RenderContext* context) const
{
    // An explicit size wins over the half-resolution flag. Otherwise the shift rounds down: a
    // frame 1921 wide gives a half-resolution layer 960 pixels.
    if (m_width) return m_width;
    return m_halfResolution ? context->m_frameWidth >> 1 : context->m_frameWidth;
}

uint32_t RenderLayer::GetHeight(const RenderContext* context) const
{
    if (m_height) return m_height;
    return m_halfResolution ? context->m_frameHeight >> 1 : context->m_frameHeight;
}

bool RenderLayer::ViewSize(RenderContext* context, uint32_t& width, uint32_t& height) const
{
    width = GetWidth(context);
    height = GetHeight(context);
    const int32_t views = m_viewState.m_viewCount;
    // Several views share one target as a grid of up to four columns. Six views of 512 by 512 give
    // 512 * 4 = 2048 wide and 512 * ((6 + 3) / 4) = 1024 high; two views give 1024 by 512. With
    // one view or none the layer's own size stands.
    if (views > 1) {
        width = m_viewState.m_viewWidth * uint32_t(std::min(views, 4));
        height = m_viewState.m_viewHeight * uint32_t((views + 3) / 4);
        // Nothing is borrowed for an empty grid.
        TESS_GUARD_FALSE(width > 0 && height > 0, Error, kSource, "w > 0 && h > 0",
                         "Error: invalid multi-view target size.");
    }
    return width > 0 && height > 0;
}

// Multisampling takes both the layer's flag and the manager's; without a manager the answer is 1.
uint32_t RenderLayer::SampleCount(const RenderManager* manager) const
{
    return m_multisample && manager && manager->m_msaa ? manager->GetMSAASampleCount() : 1;
}

Gpu::Format RenderLayer::ColourFormat(const RenderManager* manager) const
{
    return manager && manager->m_hdrColourTargets ? Gpu::FORMAT_R16G16B16A16_FLOAT : Gpu::FORMAT_R8G8B8A8_UNORM;
}

// Fills an empty slot and does nothing to a full one, so passes can ask for the same target
// repeatedly within a frame. The slot can still be null afterwards, with no cache or a zero size,
// which is why callers test it before use.
void RenderLayer::AllocateTarget(D3D11::RenderTarget*& slot, RenderContext* context, Gpu::Format format,
                                 uint32_t sampleCount)
{
    if (slot) return;
    D3D11::RenderTargetCache* cache = RenderLayerCache();
    uint32_t width = 0, height = 0;
    if (!cache || !ViewSize(context, width, height)) return;
    slot = cache->GetRenderTarget(int32_t(width), int32_t(height), format, sampleCount);
}

void RenderLayer::AllocateOwnDepthStencil(RenderContext* context)
{
    if (m_depthStencil) return;
    D3D11::RenderTargetCache* cache = RenderLayerCache();
    uint32_t width = 0, height = 0;
    if (!cache || !ViewSize(context, width, height)) return;
    m_depthStencil = cache->GetDepthStencil(int32_t(width), int32_t(height), Gpu::FORMAT_D24_UNORM_S8_UINT,
                                            SampleCount(context->GetRenderManager()));
}

// Fills the slots for the G-buffer, depth, picking and composition in one go. Several pass types
// call it, and whichever runs first does the borrowing.
void RenderLayer::AllocateTargets(RenderContext* context)
{
    RenderManager* manager = context->GetRenderManager();
    const uint32_t samples = SampleCount(manager);
    AllocateTarget(m_normalTarget, context, Gpu::FORMAT_R16G16B16A16_FLOAT, samples);
    AllocateTarget(m_colourTarget, context, ColourFormat(manager), samples);
    AllocateTarget(m_specularTarget, context, Gpu::FORMAT_R8G8B8A8_UNORM, samples);
    if (manager && manager->m_secondColourTarget)
        AllocateTarget(m_motionTarget, context, Gpu::FORMAT_R16G16_FLOAT, samples);
    AllocateTarget(m_bakedLightingTarget, context, Gpu::FORMAT_R16G16B16A16_FLOAT, samples);
    // A layer with no depth of its own falls back to layer 0's in GetDepthStencil. A
    // half-resolution layer gets its own because Direct3D wants the depth view to match the size
    // of the colour targets bound with it.
    if (m_ownDepthBuffer || m_halfResolution) AllocateOwnDepthStencil(context);
    // Unlike the other slots this one is emptied on each call, so the layer holds a picking target
    // just while picking is requested.
    GiveBack(m_pickingTarget);
    if (manager && manager->m_pickingRequested)
        AllocateTarget(m_pickingTarget, context, Gpu::FORMAT_R32G32_FLOAT, samples);
    AllocateCompositionBuffer(context);
}

// The motion target comes along because the forward and composition passes bind it as their second
// output.
void RenderLayer::AllocateCompositionBuffer(RenderContext* context)
{
    RenderManager* manager = context->GetRenderManager();
    const uint32_t samples = SampleCount(manager);
    AllocateTarget(m_compositionBuffer, context, ColourFormat(manager), samples);
    if (manager && manager->m_secondColourTarget)
        AllocateTarget(m_motionTarget, context, Gpu::FORMAT_R16G16_FLOAT, samples);
}

void RenderLayer::AllocateWorkTargets(RenderContext* context)
{
    for (auto& target : m_workTargets) AllocateTarget(target, context, Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
    AllocateTarget(m_workTargetRG, context, Gpu::FORMAT_R16G16_FLOAT, 1);
}

// A missing colour target is logged but does not stop the call: the composition buffer is
// allocated either way.
void RenderLayer::EnsureCompositionBuffer(RenderContext* context)
{
    if (!m_colourTarget) TESS_LOG(2, kSource, "GetColourTarget()") << "Error: colour target not allocated.";
    AllocateCompositionBuffer(context);
    TESS_ASSERT(m_compositionBuffer != nullptr, kSource);
}

void RenderLayer::AllocateDepthOfFieldTargets(RenderContext* context)
{
    AllocateTarget(m_dofFarTarget, context, Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
    AllocateTarget(m_dofNearTarget, context, Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
    AllocateTarget(m_dofCocRangeTarget, context, Gpu::FORMAT_R16G16_FLOAT, 1);
}

D3D11::Texture* RenderLayer::GetDepthBuffer(RenderContext* context) const
{
    D3D11::DepthStencil* depth = GetDepthStencil(context);
    return depth ? depth->GetTexture() : nullptr;
}

// The layer's own depth comes first, then the one held by layer 0, which may itself be null. The
// result can therefore belong to another layer, so deferred and overlay passes compare it with
// m_depthStencil before they clear it.
D3D11::DepthStencil* RenderLayer::GetDepthStencil(RenderContext* context) const
{
    if (m_depthStencil) return m_depthStencil;
    RenderManager* manager = context->GetRenderManager();
    if (manager && manager->GetRenderLayerCount() > 0) return manager->GetRenderLayer(0)->m_depthStencil;
    return nullptr;
}

// Binds the targets and notes that the current pass did so. Without a device the note stays false,
// and EndPass then pops nothing. A count of 0 with a null array binds depth alone, as the
// depth-only passes do.
void RenderLayer::Push(D3D11::RenderTarget* const* targets, uint32_t count, D3D11::DepthStencil* depth)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device) return;
    device->PushRenderTargets(targets, count, depth, false);
    m_pushedThisPass = true;
}

// Draws onto whatever is bound at the moment, so a colour target has to be pushed first.
void RenderLayer::DrawBackground()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::DrawTexturedQuad* quad = device ? device->GetQuadDrawer() : nullptr;
    if (!quad || !m_backgroundTarget) return;
    quad->DrawQuad(m_backgroundTarget->GetTexture(), Core::Vector2(1, 1), Core::Vector2(0, 0), false,
                   Core::Colour(0, 0, 0, 0));
}

// Gives each view its own rectangle in the shared grid. Views past kMaxViews get no viewport,
// which keeps the local array within bounds, and a layer without views leaves the current
// viewports as they are.
void RenderLayer::SetViewViewports()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device || m_viewState.m_viewCount <= 0) return;
    Gpu::Viewport viewports[MultiViewState::kMaxViews];
    const int32_t count = std::min(m_viewState.m_viewCount, MultiViewState::kMaxViews);
    for (int32_t i = 0; i < count; ++i) {
        const MultiViewState::Viewport& v = m_viewState.m_viewports[i];
        viewports[i] = Gpu::Viewport{v.m_x, v.m_y, v.m_width, v.m_height, v.m_minDepth, v.m_maxDepth};
    }
    device->GetContext()->RSSetViewports(uint32_t(count), viewports);
}

// Pass records form a stack, so nested passes each undo their own push. If an outer pass pushed
// and an inner one did not, the stack holds true, false: the inner EndPass reads false and pops
// nothing, and the outer one reads true and pops.
void RenderLayer::OpenPass(bool pushed)
{
    TESS_GUARD_VOID(m_openPasses < kMaxOpenPasses, Error, kSource, "m_openPasses < kMaxOpenPasses",
                    "Error: too many nested passes.");
    m_passPushed[m_openPasses++] = pushed;
}

// Makes the layer's camera the active one, then binds outputs by pass type. A case that lacks a
// target it needs leaves the switch without pushing, so drawing goes on into the outputs bound
// before.
void RenderLayer::BeginPass(RenderContext* context, RenderManager* manager, int32_t passType, const float*,
                            uint32_t clearFlags, int32_t)
{
    RenderContext::CopyCameraData(context->m_activeViewState, m_viewState);
    // Cleared here because the flag still holds the previous pass's answer, and a case that binds
    // nothing would otherwise record a push it never made.
    m_pushedThisPass = false;
    const bool clearColour = clearFlags & 1u, clearDepth = clearFlags & 2u;
    const uint32_t samples = SampleCount(manager);
    D3D11::DepthStencil* depth = nullptr;

    switch (passType) {
    // Forward rendering: -18 lays down depth with no colour output, and 0 draws colour into the
    // composition buffer, with motion as a second output when the manager wants it.
    case 0:
    case -18:
        if (manager && manager->m_framePrepared) {
            AllocateTarget(m_compositionBuffer, context, ColourFormat(manager), samples);
            // The colour pass keeps what a depth pre-pass wrote.
            D3D11::DepthStencil* clearedDepth = nullptr;
            if (m_ownDepthBuffer) {
                AllocateOwnDepthStencil(context);
                // Own depth is cleared by the first pass that writes it. With a -18 pass
                // registered, that pass clears and pass 0 leaves depth alone; without one, pass 0
                // clears. A layer drawing against layer 0's depth clears nothing here.
                if (!(passType == 0 && manager->GetRenderPass(-18))) clearedDepth = m_depthStencil;
            }
            depth = GetDepthStencil(context);
            // The targets are cleared once they are bound, so that the clears
            // and the pass's draws reach the GPU layer under one set of outputs.
            if (passType == -18) {
                Push(nullptr, 0, depth);
                if (clearedDepth) clearedDepth->Clear(1.0f);
                break;
            }
            D3D11::RenderTarget* targets[2] = {m_compositionBuffer, nullptr};
            uint32_t count = 1;
            if (manager->m_secondColourTarget) {
                AllocateTarget(m_motionTarget, context, Gpu::FORMAT_R16G16_FLOAT, samples);
                if (m_motionTarget) targets[count++] = m_motionTarget;
            }
            if (m_compositionBuffer) Push(targets, count, depth);
            if (clearedDepth) clearedDepth->Clear(1.0f);
            // A count above 1 means the motion target was borrowed and put in the list, so the
            // pointer needs no further test.
            if (count > 1) m_motionTarget->Clear(0, 0, 0, 0);
            if (m_compositionBuffer) {
                // The buffer comes from a shared cache and may hold old pixels, so it is cleared
                // either way; the flag merely chooses between the layer's colour and transparent
                // black.
                if (clearColour)
                    m_compositionBuffer->Clear(m_clearColour[0], m_clearColour[1], m_clearColour[2], m_clearColour[3]);
                else
                    m_compositionBuffer->Clear(0, 0, 0, 0);
                SetViewViewports();
                DrawBackground();
            }
        } else if (passType == 0 && clearColour) {
            D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
            if (D3D11::RenderTarget* bound = device ? device->GetRenderTargetStack().GetRenderTarget(0) : nullptr)
                bound->Clear(m_clearColour[0], m_clearColour[1], m_clearColour[2], m_clearColour[3]);
        }
        break;
    // Draws over what the composition buffer already holds, so nothing is cleared here. A deferred
    // frame may reach this pass without the buffer, hence the allocation.
    case 1:
        if (manager && manager->m_deferredShading) AllocateCompositionBuffer(context);
        if (m_compositionBuffer) {
            D3D11::RenderTarget* targets[2] = {m_compositionBuffer, nullptr};
            uint32_t count = 1;
            if (manager && manager->m_secondColourTarget && m_motionTarget) targets[count++] = m_motionTarget;
            Push(targets, count, GetDepthStencil(context));
            SetViewViewports();
        }
        break;
    case -5: {
        AllocateTargets(context);
        // Alpha starts at 0 whatever the layer's clear alpha is. With linear colour the three
        // channels are raised to 2.2, so a clear value of 0.5 becomes about 0.218, while 0 and 1
        // stay put.
        float clear[4] = {m_clearColour[0], m_clearColour[1], m_clearColour[2], 0.0f};
        if (manager && manager->m_linearColour)
            for (int i = 0; i < 3; ++i) clear[i] = std::pow(clear[i], 2.2f);
        // The background goes onto the cleared colour target first; the other
        // targets are cleared once they are bound, as in the forward pass.
        const bool background = m_colourTarget && m_backgroundTarget && !m_gbufferKept;
        if (background) {
            m_colourTarget->Clear(clear[0], clear[1], clear[2], clear[3]);
            Push(&m_colourTarget, 1, nullptr);
            DrawBackground();
            // This push is undone on the spot, so the flag goes back to false. Left true, it would
            // make EndPass pop once too often whenever the G-buffer push below does not happen.
            m_pushedThisPass = false;
            if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance()) device->PopRenderTargets();
        }
        D3D11::RenderTarget* targets[5] = {m_colourTarget, m_normalTarget, m_specularTarget, m_bakedLightingTarget};
        uint32_t count = 4;
        // The fifth output is either world position or motion, not both. When the layer writes
        // positions, the motion target is left out of the list even if it exists.
        if (m_gbufferWritesWorldPosition) {
            AllocateTarget(m_worldPositionTarget, context, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
            if (m_worldPositionTarget) targets[count++] = m_worldPositionTarget;
        } else if (m_motionTarget) {
            targets[count++] = m_motionTarget;
        }
        depth = GetDepthStencil(context);
        if (!depth) TESS_LOG(2, kSource, "depthStencil") << "";
        // The first four outputs are bound together or not at all, because a null among them would
        // leave a G-buffer channel unwritten. The fifth is optional.
        const bool push = m_colourTarget && m_normalTarget && m_specularTarget && m_bakedLightingTarget;
        if (push) Push(targets, count, depth);
        // The kept targets are bound but their contents stand, so this leaves before the clears
        // below, which would wipe what the key stands for.
        if (m_gbufferKept) {
            if (push) SetViewViewports();
            break;
        }
        if (m_motionTarget) m_motionTarget->Clear(0, 0, 0, 0);
        // Pixels nothing draws to get the unit normal (0, 0, 1) instead of a zero vector, which
        // has no direction.
        if (m_normalTarget) m_normalTarget->Clear(0, 0, 1, 0);
        if (m_specularTarget) m_specularTarget->Clear(0, 0, 0, 0);
        // Skipped after a background was drawn, since this clear would erase it; the colour target
        // was already cleared ahead of that draw.
        if (m_colourTarget && !background) m_colourTarget->Clear(clear[0], clear[1], clear[2], clear[3]);
        if (m_bakedLightingTarget) m_bakedLightingTarget->Clear(0, 0, 0, 0);
        if (m_gbufferWritesWorldPosition && m_worldPositionTarget) m_worldPositionTarget->Clear(0, 0, 0, 0);
        if (push) {
            // Depth is cleared on request, and just when it is this layer's own. Depth borrowed
            // from layer 0 still holds that layer's scene.
            if (depth && depth == m_depthStencil && clearDepth) depth->Clear(1.0f);
            SetViewViewports();
        }
        break;
    }
    // Depth alone is bound. The layer's own depth is cleared whatever clearFlags says, while layer
    // 0's is left as it is.
    case -19:
        AllocateTargets(context);
        depth = GetDepthStencil(context);
        if (!depth) {
            TESS_LOG(2, kSource, "depthStencil") << "";
            break;
        }
        if (depth == m_depthStencil) depth->Clear(1.0f);
        Push(nullptr, 0, depth);
        break;
    // AllocateOITTargets takes its size from the composition buffer, so an earlier pass must have
    // allocated that; otherwise the slot can stay null and nothing is pushed. The colour target is
    // not cleared here.
    case -23:
        AllocateOITTargets();
        if (m_oitColourTarget) {
            Push(&m_oitColourTarget, 1, nullptr);
            SetViewViewports();
        }
        break;
    case -8: {
        AllocateTargets(context);
        depth = GetDepthStencil(context);
        AllocateTarget(m_uvTarget, context, Gpu::FORMAT_R16G16_FLOAT, 1);
        if (!m_uvTarget) break;
        m_uvTarget->Clear(0, 0, 0, 0);
        Push(&m_uvTarget, 1, depth);
        break;
    }
    // Both passes draw into the same count buffer. Pass -9 clears it first, whereas -11 keeps what
    // is there and adds its draws, so -9 has to come first when both run.
    case -9:
    case -11:
        if (passType == -9) AllocateTargets(context);
        AllocateTarget(m_oitCountBuffer, context, Gpu::FORMAT_R16_FLOAT,
                       manager && manager->m_msaa ? manager->GetMSAASampleCount() : 1);
        depth = GetDepthStencil(context);
        if (!depth) {
            TESS_LOG(2, kSource, "depthStencil") << "";
            break;
        }
        if (!m_oitCountBuffer) {
            TESS_LOG(2, kSource, "m_oitCountBuffer") << "";
            break;
        }
        if (passType == -9) m_oitCountBuffer->Clear(0, 0, 0, 0);
        Push(&m_oitCountBuffer, 1, depth);
        break;
    // The target exists here if AllocateTargets found picking requested. Otherwise the pass pushes
    // nothing.
    case -25:
        AllocateTargets(context);
        depth = GetDepthStencil(context);
        if (m_pickingTarget) {
            m_pickingTarget->Clear(0, 0, 0, 0);
            Push(&m_pickingTarget, 1, depth);
        }
        break;
    default:
        // An overlay pass of a forward frame draws into the layer's own
        // buffer: the layers are composed after every pass, and the overlay
        // takes its place over the scene there. A deferred frame copies its
        // layers out before the overlays, which then draw onto the output.
        if (passType >= kFirstOverlayPassType && manager && manager->m_framePrepared && !manager->m_deferredShading) {
            AllocateTarget(m_compositionBuffer, context, ColourFormat(manager), samples);
            if (m_ownDepthBuffer) AllocateOwnDepthStencil(context);
            depth = GetDepthStencil(context);
            if (!m_compositionBuffer) break;
            Push(&m_compositionBuffer, 1, depth);
            // Transparent black is used whatever clearFlags and the layer's clear colour say, so
            // pixels the overlay does not touch carry no alpha.
            m_compositionBuffer->Clear(0, 0, 0, 0);
            if (m_ownDepthBuffer && depth && depth == m_depthStencil) depth->Clear(1.0f);
            SetViewViewports();
        }
        break;
    }
    // Reached from each case, including those that gave up early, so that EndPass finds one record
    // per BeginPass.
    OpenPass(m_pushedThisPass);
}

void RenderLayer::EndPass(RenderContext* context, RenderManager*, int32_t, int32_t)
{
    if (m_openPasses <= 0) {
        TESS_LOG(2, kSource, "m_openPasses > 0") << "Error: EndPass without BeginPass.";
    } else if (m_passPushed[--m_openPasses]) {
        if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance()) device->PopRenderTargets();
    }
    // Undoes the camera switch made by BeginPass, and does so even when no target was pushed.
    RenderContext::CopyCameraData(context->m_activeViewState, context->m_sourceViewState);
}

// Counts one user out. At zero the targets go back to the cache, except those a nonzero key
// covers; these are lifted out of their slots, sit out ReleaseTargets and are put back afterwards.
void RenderLayer::ReleaseUsage()
{
    TESS_ASSERT(m_usageRefCount > 0, kSource);
    if (--m_usageRefCount <= 0) {
        m_usageRefCount = 0;
        // What a kept key stands for stays with the layer.
        D3D11::RenderTarget* kept[5] = {};
        D3D11::DepthStencil* depth = nullptr;
        // The keys are copied first because ReleaseTargets, through ReleaseGBuffers, sets both to
        // 0.
        const uint64_t gbufferKey = m_keptGBufferKey, litKey = m_keptLitKey;
        if (gbufferKey) {
            D3D11::RenderTarget** slots[4] = {&m_colourTarget, &m_normalTarget, &m_specularTarget,
                                              &m_bakedLightingTarget};
            // Each swap leaves null in the slot, and GiveBack skips null. That is what spares the
            // kept targets from being unlocked.
            for (int i = 0; i < 4; ++i) std::swap(kept[i], *slots[i]);
            // Depth stays with the four colour targets, since all five were written together and
            // belong to the same key.
            std::swap(depth, m_depthStencil);
        }
        if (litKey) std::swap(kept[4], m_keptLitTarget);
        ReleaseTargets();
        if (gbufferKey) {
            m_colourTarget = kept[0];
            m_normalTarget = kept[1];
            m_specularTarget = kept[2];
            m_bakedLightingTarget = kept[3];
            m_depthStencil = depth;
            m_keptGBufferKey = gbufferKey;
        }
        if (litKey) {
            m_keptLitTarget = kept[4];
            m_keptLitKey = litKey;
        }
    }
}

void RenderLayer::DropKeptGBuffer()
{
    m_gbufferKept = false;
    // With no key the targets in these slots belong to the frame in progress, not to a kept
    // result, so they stay where they are.
    if (m_keptGBufferKey == 0) return;
    m_keptGBufferKey = 0;
    for (D3D11::RenderTarget** slot : {&m_colourTarget, &m_normalTarget, &m_specularTarget, &m_bakedLightingTarget})
        GiveBack(*slot);
    GiveBack(m_depthStencil);
}

namespace {

// Reports whether a copy was issued. CopyResource returns no result and does no scaling or
// conversion, so both targets must already agree in size, format and sample count.
bool CopyTarget(D3D11::RenderTarget* destination, D3D11::RenderTarget* source)
{
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!gpu || !destination || !source || !destination->GetTexture() || !source->GetTexture()) return false;
    gpu->CopyResource(destination->GetTexture()->GetTexture(), source->GetTexture()->GetTexture());
    return true;
}

} // namespace

// Copies the composition buffer into a target of its own, since later passes go on drawing into
// the original. A key of 0 means nothing is kept, so passing 0 just drops the previous result.
bool RenderLayer::KeepLitResult(RenderContext* context, uint64_t key)
{
    DropKeptLitResult();
    D3D11::RenderTargetCache* cache = RenderLayerCache();
    if (key == 0 || !cache || !context || !m_compositionBuffer) return false;
    const D3D11::RenderTarget* source = m_compositionBuffer;
    // Created from the source's own properties rather than the layer's settings, so the two match
    // as the copy requires.
    m_keptLitTarget = cache->GetRenderTarget(int32_t(source->GetWidth()), int32_t(source->GetHeight()),
                                             source->GetFormat(), source->GetSampleCount());
    if (!CopyTarget(m_keptLitTarget, m_compositionBuffer)) {
        GiveBack(m_keptLitTarget);
        return false;
    }
    // Set after the copy has been issued, so a nonzero key stands for a filled target. The early
    // returns above leave the key at 0.
    m_keptLitKey = key;
    return true;
}

// Puts the kept pixels into the composition buffer, allocating it if needed. False means the
// buffer does not hold them, for instance because the layer changed size or sample count since;
// the kept copy itself is not dropped.
bool RenderLayer::RestoreLitResult(RenderContext* context)
{
    if (!m_keptLitTarget || !context) return false;
    AllocateCompositionBuffer(context);
    const D3D11::RenderTarget* target = m_compositionBuffer;
    if (!target || target->GetWidth() != m_keptLitTarget->GetWidth()
        || target->GetHeight() != m_keptLitTarget->GetHeight() || target->GetFormat() != m_keptLitTarget->GetFormat()
        || target->GetSampleCount() != m_keptLitTarget->GetSampleCount())
        return false;
    return CopyTarget(m_compositionBuffer, m_keptLitTarget);
}

void RenderLayer::DropKeptLitResult()
{
    m_keptLitKey = 0;
    GiveBack(m_keptLitTarget);
}

// Logs the start and the end of a run instead of each frame. For kept, kept, kept, changed, the
// first call logs and raises run to 1, the next two raise it to 3 silently, and the fourth reports
// 3 frames and resets it to 0.
void RenderLayer::CountKeptFrame(uint32_t& run, bool kept, const char* source, const char* what, const char* again)
{
    if (kept && run++ == 0) TESS_LOG(0, source, "") << what << " stands: kept";
    if (!kept && run > 0) {
        TESS_LOG(0, source, "") << what << "'s inputs changed after " << run << " frames kept: " << again;
        run = 0;
    }
}

void RenderLayer::AllocateOITTargets()
{
    D3D11::RenderTargetCache* cache = RenderLayerCache();
    if (!cache || !m_compositionBuffer) return;
    const uint32_t w = m_compositionBuffer->GetWidth(), h = m_compositionBuffer->GetHeight();
    // One flat buffer serves all pixels, with OIT_ALPHA_SAMPLES_PER_PIXEL entries for each: at
    // 1920 by 1080 that is 2,073,600 times the constant.
    if (!m_oitSampleBuffer)
        m_oitSampleBuffer = cache->GetStructuredBuffer(w * h * OIT_ALPHA_SAMPLES_PER_PIXEL,
                                                       uint32_t(sizeof(ShaderShared::OITSampleValue)), false, false);
    if (!m_oitCountTexture) {
        m_oitCountTexture =
            cache->GetTexture(w, h, Gpu::FORMAT_R32_UINT, Gpu::FORMAT_R32_UINT, 1, true, Gpu::FORMAT_R32_UINT);
        // The counts are zeroed when the texture is borrowed. A call that finds the slot filled
        // leaves them as they are.
        if (m_oitCountTexture) m_oitCountTexture->ClearUnorderedAccessView(0);
    }
    if (!m_oitColourTarget)
        m_oitColourTarget = cache->GetRenderTarget(int32_t(w), int32_t(h), Gpu::FORMAT_R8G8B8A8_UNORM, 1);
}

// Borrowed on first use and then handed out unchanged until ReleaseGBuffers takes it back. Without
// a context just the explicit size is known, so a layer sized by the frame gets null.
D3D11::RenderTarget* RenderLayer::AcquireBakedShadowTarget(RenderContext* context)
{
    if (m_bakedShadowTarget) return m_bakedShadowTarget;
    D3D11::RenderTargetCache* cache = RenderLayerCache();
    const uint32_t w = context ? GetWidth(context) : m_width, h = context ? GetHeight(context) : m_height;
    if (!cache || w == 0 || h == 0) return nullptr;
    m_bakedShadowTarget = cache->GetRenderTarget(int32_t(w), int32_t(h), Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    // White at the start, so texels nobody writes read as 1. Later calls return above and do not
    // erase what has been drawn.
    if (m_bakedShadowTarget) m_bakedShadowTarget->Clear(1, 1, 1, 1);
    return m_bakedShadowTarget;
}

void RenderLayer::ReleaseGBuffers()
{
    // The keys and kept flags go together with the targets; a key left behind would claim a
    // G-buffer that is back in the cache.
    m_keptGBufferKey = 0;
    m_gbufferKept = false;
    m_litKept = false;
    m_litKeyToKeep = 0;
    DropKeptLitResult();
    GiveBack(m_normalTarget);
    GiveBack(m_specularTarget);
    GiveBack(m_colourTarget);
    GiveBack(m_bakedLightingTarget);
    GiveBack(m_oitColourTarget);
    GiveBack(m_uvTarget);
    GiveBack(m_worldPositionTarget);
    GiveBack(m_oitCountBuffer);
    GiveBack(m_bakedShadowTarget);
    if (D3D11::RenderTargetCache* cache = RenderLayerCache()) {
        if (m_oitCountTexture) cache->UnlockCacheEntry(cache->GetTextureList(), m_oitCountTexture);
        if (m_oitSampleBuffer) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), m_oitSampleBuffer);
    }
    m_oitCountTexture = nullptr;
    m_oitSampleBuffer = nullptr;
    D3D11::RenderTargetCache* cache = RenderLayerCache();
    // These slots have no GiveBack overload, so they are unlocked through their cache lists here
    // and nulled below, with or without a cache.
    for (D3D11::Texture* t : {m_oitPixelOffsetCount, m_oitTileOffsetCount})
        if (t && cache) cache->UnlockCacheEntry(cache->GetTextureList(), t);
    for (D3D11::StructuredBuffer* b : {m_msaaOITSampleBuffer, m_oitSampleLocationBuffer, m_oitLightingBuffer})
        if (b && cache) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), b);
    m_oitPixelOffsetCount = m_oitTileOffsetCount = nullptr;
    m_msaaOITSampleBuffer = m_oitSampleLocationBuffer = m_oitLightingBuffer = nullptr;
    for (auto& target : m_oitDepthBounds) GiveBack(target);
}

// Used by the destructor and by the last ReleaseUsage. Emptied slots are skipped, so calling it
// again does nothing. Any new target slot has to be given back here or in ReleaseGBuffers, or its
// cache entry stays locked.
void RenderLayer::ReleaseTargets()
{
    ReleaseGBuffers();
    GiveBack(m_compositionBuffer);
    GiveBack(m_depthStencil);
    GiveBack(m_motionTarget);
    GiveBack(m_pickingTarget);
    for (auto& target : m_workTargets) GiveBack(target);
    GiveBack(m_workTargetRG);
    GiveBack(m_backgroundTarget);
    GiveBack(m_dofFarTarget);
    GiveBack(m_dofNearTarget);
    GiveBack(m_dofCocRangeTarget);
}

// The layer takes over the target and later unlocks it in the cache, so it must be a locked cache
// entry that the caller does not give back as well. Null removes the background.
void RenderLayer::SetBackgroundTarget(D3D11::RenderTarget* target)
{
    // Setting the same target again must not reach GiveBack, which would unlock the target the
    // layer goes on using.
    if (target == m_backgroundTarget) return;
    GiveBack(m_backgroundTarget);
    m_backgroundTarget = target;
}

// Ownership passes to the caller, who must unlock the target in the cache. The emptied slot keeps
// the layer from giving it back a second time.
D3D11::RenderTarget* RenderLayer::TakePickingTarget()
{
    D3D11::RenderTarget* target = m_pickingTarget;
    m_pickingTarget = nullptr;
    return target;
}

int32_t RenderLayer::CountHeldResources() const
{
    const void* slots[] = {m_depthStencil, m_colourTarget, m_normalTarget, m_specularTarget, m_motionTarget,
                           m_compositionBuffer, m_bakedLightingTarget, m_pickingTarget, m_workTargets[0],
                           m_workTargets[1], m_workTargets[2], m_workTargets[3], m_workTargetRG,
                           m_oitColourTarget, m_backgroundTarget, m_dofFarTarget, m_dofNearTarget, m_dofCocRangeTarget, m_uvTarget, m_worldPositionTarget, m_oitCountBuffer, m_bakedShadowTarget,
                           m_oitCountTexture, m_oitSampleBuffer, m_oitPixelOffsetCount, m_oitTileOffsetCount,
                           m_msaaOITSampleBuffer, m_oitSampleLocationBuffer, m_oitDepthBounds[0],
                           m_oitDepthBounds[1], m_oitDepthBounds[2], m_oitLightingBuffer};
    int32_t n = 0;
    // Each comparison adds 1 for a filled slot and 0 for an empty one. A kept G-buffer still
    // counts after the last usage ends.
    for (const void* slot : slots) n += slot != nullptr;
    return n;
}

// Hands the layer's targets and their dimensions to a shader by semantic. Semantics the shader
// does not declare are skipped, so one routine serves shaders that read different subsets. The
// layer's camera becomes active even when the shader is null.
void RenderLayer::BindGBufferTextures(RenderContext* context, BaseShader* shader)
{
    RenderContext::CopyCameraData(context->m_activeViewState, m_viewState);
    if (!shader) return;
    // A multisampled texture cannot be bound as a plain 2D view, so the ordinary semantics are set
    // for one sample per pixel alone. The colour target speaks for the whole G-buffer; without it
    // they are left untouched.
    const bool single = m_colourTarget && m_colourTarget->GetSampleCount() == 1;
    auto texture = [&](const char* semantic, D3D11::RenderTarget* target) {
        if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic))
            p->SetTexture(target ? target->GetTexture() : nullptr);
    };
    if (single) {
        if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("DEPTHBUFFER")) {
            D3D11::DepthStencil* depth = GetDepthStencil(context);
            p->SetTexture(depth ? depth->GetTexture() : nullptr);
        }
        texture("COLOURBUFFER", m_colourTarget);
        texture("NORMALBUFFER", m_normalTarget);
        texture("SPECULARBUFFER", m_specularTarget);
        texture("BAKEDLIGHTINGBUFFER", m_bakedLightingTarget);
        texture("BAKEDSHADOWBUFFER", m_bakedShadowTarget);
    }
    // Texture and flag come from the same test, so the shader is not told to read positions while
    // the texture is null.
    const bool positions = single && m_gbufferWritesWorldPosition && m_worldPositionTarget;
    texture("DEFERREDPOSITIONBUFFER", positions ? m_worldPositionTarget : nullptr);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("DEFERREDUSESPOSITIONBUFFER"))
        p->SetUInt(positions ? 1u : 0u);
    // Multisample views: null where a target is missing or single-sampled.
    auto multisampled = [&](const char* semantic, D3D11::Texture* t) { shader->SetMultisampleTexture(semantic, t); };
    auto targetTexture = [](D3D11::RenderTarget* target) { return target ? target->GetTexture() : nullptr; };
    // The semantic is checked first so that depth is looked up just for shaders that read it.
    if (shader->GetVariableBySemantic("DEPTHBUFFERMS")) {
        D3D11::DepthStencil* depth = GetDepthStencil(context);
        multisampled("DEPTHBUFFERMS", depth ? depth->GetTexture() : nullptr);
    }
    multisampled("COLOURBUFFERMS", targetTexture(m_colourTarget));
    multisampled("NORMALBUFFERMS", targetTexture(m_normalTarget));
    multisampled("SPECULARBUFFERMS", targetTexture(m_specularTarget));
    multisampled("COMPOSITEBUFFERMS", targetTexture(m_compositionBuffer));
    multisampled("BAKEDLIGHTINGBUFFERMS", targetTexture(m_bakedLightingTarget));
    multisampled("WORLDSPACEPOSITIONBUFFERMS", targetTexture(m_worldPositionTarget));
    multisampled("MOTIONBUFFERMS", targetTexture(m_motionTarget));
    uint32_t w = context->m_frameWidth, h = context->m_frameHeight;
    // The size comes from a target actually held, because a multi-view grid or a half-resolution
    // layer differs from the frame. The frame size is the last resort.
    if (m_colourTarget) {
        w = m_colourTarget->GetWidth();
        h = m_colourTarget->GetHeight();
    } else if (m_compositionBuffer) {
        w = m_compositionBuffer->GetWidth();
        h = m_compositionBuffer->GetHeight();
    }
    const float size[2] = {float(w), float(h)};
    // A zero dimension gives an inverse of 0 instead of a division by zero.
    const float inverse[2] = {w ? 1.0f / float(w) : 0.0f, h ? 1.0f / float(h) : 0.0f};
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("RENDERLAYERALBEDOCOLOURBLEND"))
        p->SetFloat(m_albedoColourBlend);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("RENDERLAYERWIDTH")) p->SetInt(int32_t(w));
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("RENDERLAYERHEIGHT")) p->SetInt(int32_t(h));
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("RENDERLAYERSIZE")) p->SetFloat2(size);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("INVRENDERLAYERSIZE")) p->SetFloat2(inverse);
    // Tiles are 8 pixels wide and high, rounded up so a partial tile at the edge counts: 1920
    // gives 240, 1080 gives 135, and 1081 gives 136.
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("NUMTILESX")) p->SetInt(int32_t((w + 7) / 8));
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("NUMTILESY")) p->SetInt(int32_t((h + 7) / 8));
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("RENDERLAYERSPECULARSCALE")) p->SetFloat(m_specularScale);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("RENDERLAYERNUMMULTISAMPLES"))
        p->SetInt(int32_t(m_normalTarget ? m_normalTarget->GetSampleCount() : 1));
    if (RenderManager* manager = context->GetRenderManager())
        if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("MATERIALPARAMETERSBUFFER"))
            p->SetStructuredBuffer(manager->GetBatchBuffer());
    // Comes after the camera copy at the top, since the matrices have to follow the view that is
    // now active.
    context->UpdateViewMatrices();
}

// The order of tests decides. A light in this layer's affecting list is in, even if it is also
// excluded. A light another layer lists belongs to that layer, and one that nobody lists lights
// all layers not excluding it. If layer A lists L and layer B does not, A gets true and B false.
bool RenderLayer::IsLightIncluded(Scenegraph::LightNode* light, RenderContext* context) const
{
    if (Contains(m_affectingLights, light)) return true;
    if (Contains(m_excludedLights, light)) return false;
    RenderManager* manager = context->GetRenderManager();
    if (!manager) return true;
    for (int32_t i = 0; i < manager->GetRenderLayerCount(); ++i) {
        const RenderLayer* other = manager->GetRenderLayer(i);
        if (other != this && Contains(other->m_affectingLights, light)) return false;
    }
    return true;
}

void RenderLayer::SetClearColour(float r, float g, float b, float a)
{
    m_clearColour[0] = r;
    m_clearColour[1] = g;
    m_clearColour[2] = b;
    m_clearColour[3] = a;
}

void RenderLayer::SetCameraPosition(float x, float y, float z)
{
    m_eyePosition[0] = x;
    m_eyePosition[1] = y;
    m_eyePosition[2] = z;
    // The flag tells a position that was set from the field's initial value, so even (0, 0, 0)
    // counts as set.
    m_hasEyePosition = true;
}

} // namespace Tessarine::Fwd
