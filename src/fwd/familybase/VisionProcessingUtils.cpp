// The shared objects of the vision operations, the draw and dispatch
// pattern every operation follows, the region constants and the colour
// conversion. The operations themselves live in one file per family.
#include "fwd/familybase/VisionProcessingUtils.h"

#include "core/math/Colour.h"
#include "core/math/Matrix44.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/View.h"
#include "scenegraph/editor/Region2DNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

// The process-wide slots.
BaseShader* g_mainEffect = nullptr;
BaseShader* g_matchingEffect = nullptr;
BaseShader* g_blockMatchEffect = nullptr;
BaseShader* g_stereoEffect = nullptr;
// Indirect dispatches and indirect instanced draws take arguments of different layouts, hence two
// buffers.
D3D11::DrawIndirectArgumentBuffer* g_indirectArguments = nullptr;
D3D11::DrawIndirectArgumentBuffer* g_drawArguments = nullptr;
D3D11::GenerateDrawCall* g_drawCallGenerator = nullptr;
D3D11::ConstantBuffer* g_regionConstants = nullptr;
BaseGeometry* g_fullScreenTriangle = nullptr;
BaseGeometry* g_quad = nullptr;
BaseGeometry* g_pointGeometry = nullptr;

// Tested before a slot is filled, so an object used without a device holds nothing and can still
// take its effects once a device exists.
bool HasDevice() { return D3D11::RenderDevice::GetInstance() != nullptr; }

D3D11::RenderTargetCache* Cache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// Takes the shared effect of the slot into the holder on first use.
BaseShader* TakeEffect(BaseShader*& held, BaseShader*& slot, const char* file)
{
    // An object takes at most one reference per slot, which the destructor's single release
    // matches. While the holder stays null, every later call tries again.
    if (!held && HasDevice())
        held = TakeShared(slot, [file] { return BaseShader::CreateFromEmbedded(file).Detach(); });
    return held;
}

// The same rule as TakeEffect for the other shared objects, with `make` called for an empty slot.
template <class T, class Make>
T* TakeHelper(T*& held, T*& slot, Make&& make)
{
    if (!held && HasDevice()) held = TakeShared(slot, make);
    return held;
}

// Gives null for a null effect as well as for an unknown semantic, which lets the Bind helpers be
// called without checks.
D3D11::ShaderParam* Variable(BaseShader* effect, const char* semantic)
{
    return effect ? effect->GetVariableBySemantic(semantic) : nullptr;
}

} // namespace

VisionProcessingUtils::VisionProcessingUtils() = default;

VisionProcessingUtils::~VisionProcessingUtils()
{
    // This reference is separate from the one on the shared stereo effect and is dropped on its
    // own. The main effect's replacement is not owned, so it is not released here.
    SetStereoEffectInUse(nullptr);
    // Each member must be paired with the slot it was taken from. A new shared object needs its
    // line here too, or its reference is never dropped.
    ReleaseShared(m_mainEffect, g_mainEffect);
    ReleaseShared(m_matchingEffect, g_matchingEffect);
    ReleaseShared(m_blockMatchEffect, g_blockMatchEffect);
    ReleaseShared(m_stereoEffect, g_stereoEffect);
    ReleaseShared(m_indirectArguments, g_indirectArguments);
    ReleaseShared(m_drawArguments, g_drawArguments);
    ReleaseShared(m_drawCallGenerator, g_drawCallGenerator);
    ReleaseShared(m_regionConstants, g_regionConstants);
    ReleaseShared(m_fullScreenTriangle, g_fullScreenTriangle);
    ReleaseShared(m_quad, g_quad);
    ReleaseShared(m_pointGeometry, g_pointGeometry);
}

// ---- shared objects

BaseShader* VisionProcessingUtils::GetMainEffect()
{
    // A replacement stands in only once the shared effect is held, because the geometries are
    // taken together with that effect.
    if (m_mainEffect) return m_mainEffectInUse ? m_mainEffectInUse : m_mainEffect;
    TakeEffect(m_mainEffect, g_mainEffect, "VisionProcessingShader.fx");
    // The geometries come with the main effect: every pixel operation draws.
    if (m_mainEffect) {
        // The geometry getters only return these members, so they give null until GetMainEffect
        // has succeeded once on this object.
        TakeHelper(m_fullScreenTriangle, g_fullScreenTriangle, [] { return CreateFullScreenTriangleGeometry(); });
        TakeHelper(m_quad, g_quad, [] { return CreateQuadGeometry(false, false, false); });
        TakeHelper(m_pointGeometry, g_pointGeometry, [] { return new BaseGeometry(); });
    }
    // The condition groups as (m_mainEffect && m_mainEffectInUse), so without the shared effect
    // the result is null even when a replacement is set.
    return m_mainEffect && m_mainEffectInUse ? m_mainEffectInUse : m_mainEffect;
}

BaseShader* VisionProcessingUtils::GetMatchingEffect()
{
    return TakeEffect(m_matchingEffect, g_matchingEffect, "VisionProcessingMatchShader.fx");
}

BaseShader* VisionProcessingUtils::GetBlockMatchEffect()
{
    return TakeEffect(m_blockMatchEffect, g_blockMatchEffect, "VisionBlockMatchShader.fx");
}

BaseShader* VisionProcessingUtils::GetStereoEffect()
{
    return TakeEffect(m_stereoEffect, g_stereoEffect, "VideoDepthFromStereoShader.fx");
}

// One buffer serves every object in the process and each generated dispatch overwrites it, so
// arguments have to be generated right before the dispatch that uses them.
D3D11::DrawIndirectArgumentBuffer* VisionProcessingUtils::GetIndirectArguments()
{
    return TakeHelper(m_indirectArguments, g_indirectArguments, [] {
        auto* buffer = new D3D11::DrawIndirectArgumentBuffer();
        buffer->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch, nullptr);
        return buffer;
    });
}

D3D11::DrawIndirectArgumentBuffer* VisionProcessingUtils::GetDrawArguments()
{
    return TakeHelper(m_drawArguments, g_drawArguments, [] {
        auto* buffer = new D3D11::DrawIndirectArgumentBuffer();
        buffer->Create(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced, nullptr);
        return buffer;
    });
}

D3D11::GenerateDrawCall* VisionProcessingUtils::GetDrawCallGenerator()
{
    return TakeHelper(m_drawCallGenerator, g_drawCallGenerator, [] { return new D3D11::GenerateDrawCall(); });
}

D3D11::ConstantBuffer* VisionProcessingUtils::GetRegionConstantBuffer()
{
    return TakeHelper(m_regionConstants, g_regionConstants, [] {
        auto* buffer = new D3D11::ConstantBuffer();
        // 256 points x 16 bytes + 64 records x 16 bytes + 16 bytes for the count = 4096 + 1024 +
        // 16 = 5136, a multiple of 16 as Direct3D 11 requires of constant buffers.
        buffer->Create(kRegionConstantBufferSize);
        return buffer;
    });
}

// ---- region constants and colour conversion

int32_t VisionProcessingUtils::SetRegionConstants(Scenegraph::Region2DNode* const* regions, int32_t count)
{
    D3D11::ConstantBuffer* buffer = GetRegionConstantBuffer();
    if (!buffer) return 0;
    auto* bytes = static_cast<uint8_t*>(buffer->Lock());
    if (!bytes) return 0;
    // Points start at byte 0 and records at byte 4096. Both have a stride of four 32-bit values,
    // which is how constant buffers lay out array elements.
    auto* points = reinterpret_cast<float*>(bytes);
    auto* records = reinterpret_cast<int32_t*>(bytes + kRegionRecordsOffset);
    uint32_t used = 0;
    int32_t written = 0;
    for (int32_t i = 0; regions && i < count && used < kRegionPoints && written < int32_t(kRegionRecords); ++i) {
        const Scenegraph::Region2DNode* region = regions[i];
        if (!region) continue;
        // A negative count becomes 0 before the cast, which would otherwise turn it into a huge
        // number. A region without points still takes up a record.
        const uint32_t n = uint32_t(std::clamp(region->m_pointCount, 0, Scenegraph::Region2DNode::kMaxPoints));
        // Goes on instead of stopping: with 200 points used, a region of 60 would reach 260 and is
        // skipped, while a following one of 40 fits and brings the total to 240.
        if (used + n > kRegionPoints) continue;
        for (uint32_t p = 0; p < n; ++p) {
            float* slot = points + 4 * (used + p);
            slot[0] = region->m_points[p][0];
            slot[1] = region->m_points[p][1];
            slot[2] = 0.0f;
            slot[3] = 0.0f;
        }
        // The first index is taken before `used` grows: regions of 5 and 4 points give the records
        // (0, 5) and (5, 4). Skipped regions leave no gap, so record numbers can differ from
        // indices in `regions`.
        records[4 * written] = int32_t(used);
        records[4 * written + 1] = int32_t(n);
        used += n;
        ++written;
    }
    // Points and records past the ones written are not cleared, so a reader has to stop at this
    // count.
    std::memcpy(bytes + kRegionCountOffset, &written, sizeof(written));
    buffer->Unlock();
    // Bound after the unlock and on whichever effect is in use. The variable is looked up by name
    // here, not by semantic. Without an effect the buffer is still filled and the count returned.
    if (BaseShader* effect = GetMainEffect())
        if (D3D11::ShaderParam* p = effect->GetVariableByName("RegionConstantBuffer")) p->SetConstantBuffer(buffer);
    return written;
}

Core::Colour VisionProcessingUtils::RGBToHSV(const Core::Colour& c)
{
    const float high = std::max({c.r, c.g, c.b});
    const float low = std::min({c.r, c.g, c.b});
    const float delta = high - low;
    // The saturation slot takes the plain channel spread: (0.5, 0.25, 0.25) gives 0.25, where
    // dividing by the maximum would give 0.5. A colour without a positive channel gets 0.
    Core::Colour hsv(0.0f, high > 0.0f ? delta : 0.0f, high, c.a);
    // A grey has no hue: 0 rather than a division by zero.
    if (delta <= 0.0f) return hsv;
    float sextant;
    // Ties fall through to a branch that still fits: yellow (1, 1, 0) takes the green one, (0 - 1)
    // / 1 + 2 = 1, and magenta (1, 0, 1) the blue one, (1 - 0) / 1 + 4 = 5, which are 60 and 300
    // degrees.
    if (c.r > c.g && c.r > c.b)
        sextant = (c.g - c.b) / delta;
    else if (c.g > c.b)
        sextant = (c.b - c.r) / delta + 2.0f;
    else
        sextant = (c.r - c.g) / delta + 4.0f;
    // Red's sextant can be negative, so a full turn is added and the whole part dropped: (1, 0,
    // 0.5) gives -0.5, then -30 / 360 + 1 = 0.917, or 330 degrees. Hues that were already positive
    // lose the added turn again.
    const float turns = sextant * 60.0f / 360.0f + 1.0f;
    hsv.r = turns - std::floor(turns);
    return hsv;
}

// ---- the draw and dispatch pattern

void VisionProcessingUtils::BindTexture(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    // The effect keeps the texture until the slot is set again, which is why operations bind null
    // when they are done.
    if (D3D11::ShaderParam* p = Variable(effect, semantic)) p->SetTexture(texture);
}

void VisionProcessingUtils::BindFloat(BaseShader* effect, const char* semantic, float value)
{
    if (D3D11::ShaderParam* p = Variable(effect, semantic)) p->SetFloat(value);
}

void VisionProcessingUtils::BindInt(BaseShader* effect, const char* semantic, int32_t value)
{
    if (D3D11::ShaderParam* p = Variable(effect, semantic)) p->SetInt(value);
}

void VisionProcessingUtils::BindUInt(BaseShader* effect, const char* semantic, uint32_t value)
{
    if (D3D11::ShaderParam* p = Variable(effect, semantic)) p->SetUInt(value);
}

void VisionProcessingUtils::BindFloat2(BaseShader* effect, const char* semantic, float x, float y)
{
    const float value[2] = {x, y};
    if (D3D11::ShaderParam* p = Variable(effect, semantic)) p->SetFloat2(value);
}

void VisionProcessingUtils::BindFloat4(BaseShader* effect, const char* semantic, const float value[4])
{
    if (D3D11::ShaderParam* p = Variable(effect, semantic)) p->SetFloat4(value);
}

void VisionProcessingUtils::BindMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& value)
{
    if (D3D11::ShaderParam* p = Variable(effect, semantic)) p->SetMatrix(value);
}

void VisionProcessingUtils::BindBuffer(BaseShader* effect, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    if (D3D11::ShaderParam* p = Variable(effect, semantic)) p->SetStructuredBuffer(buffer);
}

void VisionProcessingUtils::BindRawBuffer(BaseShader* effect, const char* semantic, D3D11::RawBuffer* buffer)
{
    if (D3D11::ShaderParam* p = Variable(effect, semantic)) p->SetRawBuffer(buffer);
}

// A null buffer clears the slot. This has to happen before the same buffer is bound for reading.
void VisionProcessingUtils::BindUnordered(BaseShader* effect, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    if (D3D11::ShaderParam* p = Variable(effect, semantic))
        p->SetUnorderedAccessView(buffer ? buffer->GetUnorderedAccessView() : nullptr);
}

void VisionProcessingUtils::BindBlendMode(BaseShader* effect, RenderContext* context, int32_t mode)
{
    RenderManager* manager = context ? context->GetRenderManager() : RenderManager::GetInstance();
    // Covers a context that has no manager of its own.
    if (!manager) manager = RenderManager::GetInstance();
    D3D11::ShaderParam* p = effect ? effect->GetVariableByName("CurBlendMode") : nullptr;
    // Modes out of range are pulled to the nearest valid state, so a negative mode acts as 0 and
    // one too large as the last.
    if (p && manager) p->SetBlendState(manager->GetBlendState(std::clamp(mode, 0, RenderManager::kBlendStates - 1)));
}

D3D11::RenderTarget* VisionProcessingUtils::Borrow(int32_t width, int32_t height, Format format)
{
    D3D11::RenderTargetCache* cache = Cache();
    // A size can reach zero by halving, as a width of 1 does, and then no target is borrowed.
    if (!cache || width <= 0 || height <= 0) return nullptr;
    return cache->GetRenderTarget(width, height, format, 1);
}

D3D11::RenderTarget* VisionProcessingUtils::BorrowLike(const D3D11::Texture* texture)
{
    return texture ? Borrow(int32_t(texture->GetWidth()), int32_t(texture->GetHeight()), texture->GetFormat())
                   : nullptr;
}

void VisionProcessingUtils::GiveBack(D3D11::RenderTarget* target)
{
    if (D3D11::RenderTargetCache* cache = Cache(); cache && target) cache->UnlockRenderTarget(target);
}

D3D11::StructuredBuffer* VisionProcessingUtils::BorrowBuffer(uint32_t elementCount, uint32_t elementSize, bool clear,
                                                             uint32_t clearValue)
{
    D3D11::RenderTargetCache* cache = Cache();
    // A point buffer without elements ends here too, so callers have to cope with null even when a
    // device exists.
    if (!cache || elementCount == 0 || elementSize == 0) return nullptr;
    D3D11::StructuredBuffer* buffer = cache->GetStructuredBuffer(elementCount, elementSize, false, false);
    // Without `clear` the elements may still hold what an earlier borrower wrote.
    if (buffer && clear) buffer->ClearUnorderedAccessView(clearValue);
    return buffer;
}

void VisionProcessingUtils::UnbindPixelWrites()
{
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!gpu) return;
    constexpr uint32_t kTargets = 8;
    Platform::Gpu::RenderTargetView* views[kTargets] = {};
    Platform::Gpu::DepthStencilView* depth = nullptr;
    // This call adds a reference to every view it returns, which the releases at the end balance.
    gpu->OMGetRenderTargets(kTargets, views, &depth);
    uint32_t count = 0;
    // Counts up to the highest bound slot and not the number of views, so gaps survive: targets in
    // slots 0 and 2 give 3.
    for (uint32_t i = 0; i < kTargets; ++i)
        if (views[i]) count = i + 1;
    // Sets the same targets and depth again with no unordered views, which drops the writable
    // bindings of the pixel stage.
    gpu->OMSetRenderTargetsAndUnorderedAccessViews(count, views, depth, 0, 0, nullptr, nullptr);
    for (Platform::Gpu::RenderTargetView* view : views)
        if (view) view->Release();
    if (depth) depth->Release();
}


// The buffer must be unbound first, as the cache is then free to lend it to another operation.
void VisionProcessingUtils::GiveBackBuffer(D3D11::StructuredBuffer* buffer)
{
    if (D3D11::RenderTargetCache* cache = Cache(); cache && buffer)
        cache->UnlockCacheEntry(cache->GetStructuredBufferList(), buffer);
}

bool VisionProcessingUtils::DrawPass(BaseShader* effect, D3D11::RenderTarget* target, const char* technique,
                                     RenderContext* context, const Platform::Gpu::Viewport* viewport)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device || !effect) return false;
    // A failed push returns before anything is drawn, so each pop below has its push.
    if (target && !device->PushRenderTargets(&target, 1, nullptr, false)) return false;
    // Set after the push, which puts in place a viewport of the target's own size.
    if (viewport) device->GetRenderTargetStack().SetViewport(*viewport);
    if (context) BaseShader::BindStandardSemantics(*context, effect->GetStandardParameters());
    // The result is kept instead of returned at once, so the target is popped even when the draw
    // fails.
    const bool drawn = effect->DrawFullScreen(technique);
    if (target) device->PopRenderTargets();
    return drawn;
}

D3D11::RenderTarget* VisionProcessingUtils::DrawBorrowed(BaseShader* effect, const char* technique,
                                                         RenderContext* context, int32_t width, int32_t height,
                                                         Format format)
{
    D3D11::RenderTarget* target = effect ? Borrow(width, height, format) : nullptr;
    // The draw's result is dropped. When nothing was drawn, the target comes back with whatever it
    // held when it was borrowed.
    if (target) DrawPass(effect, target, technique, context);
    return target;
}

D3D11::RenderTarget* VisionProcessingUtils::DrawBorrowedLike(BaseShader* effect, const char* technique,
                                                             RenderContext* context, const D3D11::Texture* like)
{
    if (!like) return nullptr;
    return DrawBorrowed(effect, technique, context, int32_t(like->GetWidth()), int32_t(like->GetHeight()),
                        like->GetFormat());
}

bool VisionProcessingUtils::DispatchPasses(BaseShader* effect, const char* technique, RenderContext* context,
                                           uint32_t x, uint32_t y, uint32_t z)
{
    // Unlike DrawPass, which accepts a null context, a dispatch needs one because the passes take
    // it by reference.
    if (!effect || !context || !effect->SetTechnique(effect->GetTechnique(technique))) return false;
    effect->DispatchAllPasses(*context, x, y, z);
    return true;
}

// Reads the group counts from the shared buffer as they stand, so the caller must have generated
// them for this technique's group size.
bool VisionProcessingUtils::DispatchPassesIndirect(BaseShader* effect, const char* technique, RenderContext* context)
{
    D3D11::DrawIndirectArgumentBuffer* arguments = GetIndirectArguments();
    if (!effect || !context || !arguments || !effect->SetTechnique(effect->GetTechnique(technique))) return false;
    effect->DispatchAllPassesIndirect(*context, arguments);
    return true;
}

void VisionProcessingUtils::BindFlipExtent(BaseShader* effect, const D3D11::Texture* input)
{
    // The last valid column and row, from which a mirrored position can be subtracted: at 1920 x
    // 1080 these are 1919 and 1079, so column 0 maps to 1919. The width goes to KERNELWIDTHX and
    // the height to KERNELWIDTH.
    BindInt(effect, "KERNELWIDTHX", int32_t(input->GetWidth()) - 1);
    BindInt(effect, "KERNELWIDTH", int32_t(input->GetHeight()) - 1);
}

// ---- UV animation packing (used by the video resource's exporter)

D3D11::RenderTarget* VisionProcessingUtils::CompressUVAnimation(D3D11::Texture* input, RenderContext* context, float step,
                                                                int32_t mode, bool flip)
{
    BaseShader* effect = GetMainEffect();
    if (!effect || !input) return nullptr;
    BindTexture(effect, "INPUTTEXTURE", input);
    // The technique reuses general parameters of the main effect: THRESHOLD carries the rounding
    // step, KERNELWIDTH the block size and NUMRAYS the flip. Other operations set the same ones,
    // so all are bound anew on each call.
    BindFloat(effect, "THRESHOLD", step);
    BindInt(effect, "KERNELWIDTH", 8);
    BindInt(effect, "MODE", mode);
    BindInt(effect, "NUMRAYS", flip ? 1 : 0);
    D3D11::RenderTarget* target = DrawBorrowed(effect, "CompressUVAnimation", context, int32_t(input->GetWidth()),
                                               int32_t(input->GetHeight()), Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
    // Unbound even when no target could be borrowed, so the shared effect does not go on holding
    // the caller's texture.
    BindTexture(effect, "INPUTTEXTURE", nullptr);
    return target;
}

} // namespace Tessarine::Fwd
