/*
 * Gives the screen-space particle renderers their common steps: loading a shared effect, binding
 * particle state, gathering the active particles and drawing. A renderer normally binds through
 * the base node, runs a capture to get an index list with GPU-written draw arguments, and passes
 * both on to a point draw. Temporary resources come from the device's render-target cache, stay
 * locked while in use and go back through the GiveBack overloads, which also clear the caller's
 * pointer.
 */
#include "fwd/particles/ParticleScreenRenderSupport.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"

#include <algorithm>
#include <utility>

namespace Tessarine::Fwd {

namespace {

// Null when there is no device, for example during shutdown, so callers test the result before
// using it.
D3D11::RenderTargetCache* ScreenRenderCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// Unlocks the resource in the cache's list and clears the holder.
template <class T>
void ScreenRenderUnlock(T*& resource, D3D11::RenderTargetCache::EntryList& (D3D11::RenderTargetCache::*list)())
{
    if (!resource) return;
    if (D3D11::RenderTargetCache* cache = ScreenRenderCache()) cache->UnlockCacheEntry((cache->*list)(), resource);
    // Cleared even when the cache is already gone, so a second call does nothing.
    resource = nullptr;
}

} // namespace

// ---- base

ParticleGPUScreenRenderNode::ParticleGPUScreenRenderNode(BaseShader*& classEffect, const char* effectFile)
    : m_classEffect(classEffect), m_effectFile(effectFile)
{
}

// Gives up this node's hold on the class-wide effect; m_classEffect is a reference to the pointer
// that the nodes of one class share.
ParticleGPUScreenRenderNode::~ParticleGPUScreenRenderNode() { ReleaseShared(m_ownShader, m_classEffect); }

BaseShader* ParticleGPUScreenRenderNode::GetOwnShader()
{
    // Loaded on first use, not in the constructor. While loading fails the member stays null, so
    // the next call tries again.
    if (!m_ownShader) {
        const char* file = m_effectFile;
        m_ownShader = TakeShared(m_classEffect, [file] { return BaseShader::CreateFromEmbedded(file).Detach(); });
    }
    return m_ownShader;
}

void ParticleGPUScreenRenderNode::BindScreenParameters(RenderContext* context, BaseShader* effect,
                                                       D3D11::StructuredBuffer* sortIndices, float alpha,
                                                       float size) const
{
    if (!effect) return;
    BindEmitterMask(effect);
    BindParticleBuffers(effect, m_particleBuffers);
    ObjectCompute::Bind(effect, "SORTINDEXBUFFER", sortIndices);
    ObjectCompute::BindFloat(effect, "PARTICLEALPHA", alpha);
    ObjectCompute::BindFloat(effect, "PARTICLESIZE", size);
    // Without a buffer set the count is 0, so a stale NUMPARTICLES from an earlier draw does not
    // stay in the shared effect.
    ObjectCompute::BindUInt(effect, "NUMPARTICLES", m_particleBuffers ? m_particleBuffers->m_particleCount : 0);
    ObjectCompute::BindFloat(effect, "TIMEDELTA", ParticleScreen::ClampedTimeDelta(context));
}

void ParticleGPUScreenRenderNode::BindSpriteShape(BaseShader* effect, float scaleX, float scaleY,
                                                  float sizeRandomness, float rotationRandomness)
{
    if (!effect) return;
    ParticleScreen::BindFloat2(effect, "PARTICLESCALE", scaleX, scaleY);
    ObjectCompute::BindFloat(effect, "SIZERANDOMISATION", sizeRandomness);
    ObjectCompute::BindFloat(effect, "ROTATIONRANDOMNESS", rotationRandomness);
}

void ParticleGPUScreenRenderNode::ResetEnvelopes(std::initializer_list<Scenegraph::Envelope*> envelopes)
{
    for (Scenegraph::Envelope* e : envelopes) e->SetValue(e->GetDefaultValue());
}

// ---- capture

ParticleActiveIndexCapture::ParticleActiveIndexCapture() = default;

ParticleActiveIndexCapture::~ParticleActiveIndexCapture() { Release(); }

void ParticleActiveIndexCapture::Release() { ParticleScreen::GiveBack(m_indices); }

// Has the GPU write a list of the active particles' indices and passes its length to the draw
// arguments without reading it back. The list stays borrowed until the next Capture, Release or
// the destructor.
bool ParticleActiveIndexCapture::Capture(RenderContext* context, BaseShader* effect,
                                         const ParticleGPUBufferSet* buffers)
{
    // Comes before the checks, so a failed capture leaves no list from an earlier one.
    Release();
    D3D11::RenderTargetCache* cache = ScreenRenderCache();
    if (!effect || !buffers || !cache || buffers->m_particleCount == 0
        || !ObjectCompute::HasTechnique(effect, "CaptureActiveParticles"))
        return false;
    // One 4-byte index per particle, which is enough room even when all of them are active.
    m_indices = cache->GetStructuredBuffer(buffers->m_particleCount, 4, true, false);
    if (!m_indices) return false;
    // The buffer may come from the cache with an old counter; the pass has to start counting at 0
    // or the list would begin past its first slot.
    m_indices->ResetCounter();
    ObjectCompute::BindUInt(effect, "NUMPARTICLES", buffers->m_particleCount);
    ObjectCompute::Bind(effect, "RWPARTICLEINDEXBUFFER", m_indices);
    ObjectCompute::Run(effect, "CaptureActiveParticles", buffers->m_particleCount, context);
    // The arguments are created once and kept across captures. If that fails the capture still
    // returns true, so a caller has to test the arguments separately.
    if (!m_arguments) {
        Core::Ref<D3D11::DrawIndirectArgumentBuffer> arguments(new D3D11::DrawIndirectArgumentBuffer());
        if (arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced)) m_arguments = std::move(arguments);
    }
    // Has to follow the dispatch, because only then does the counter hold this capture's number of
    // indices.
    if (m_arguments) m_arguments->UpdateCountBuffer(m_indices);
    return true;
}

namespace ParticleScreen {

bool DrawPoints(RenderContext* context, BaseShader* effect, const char* technique, uint32_t count,
                D3D11::DrawIndirectArgumentBuffer* arguments)
{
    if (!effect || !effect->GetTechnique(technique)) return false;
    // Nothing to draw counts as success. With an argument buffer a count of 0 does not end the
    // call, since the real number is known only to the GPU.
    return (!arguments && count == 0)
           || PostEffectPasses::DrawPoints(effect, technique, context, nullptr, count, arguments);
}

bool DrawFullScreen(RenderContext* context, BaseShader* effect, const char* technique)
{
    if (!context || !effect || !effect->GetTechnique(technique)) return false;
    // The standard semantics are taken from the context just before the draw, as the effect is
    // shared and may still hold another draw's values.
    BaseShader::BindStandardSemantics(*context, effect->GetStandardParameters());
    return effect->DrawFullScreen(technique);
}

// Clears the first eight write slots of the compute stage. A resource left bound there could not
// be read as a shader input by a later pass, since Direct3D 11 would bind null in its place.
void UnbindComputeViews()
{
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

void GiveBack(D3D11::RenderTarget*& target)
{
    if (!target) return;
    if (D3D11::RenderTargetCache* cache = ScreenRenderCache()) cache->UnlockRenderTarget(target);
    target = nullptr;
}

void GiveBack(D3D11::StructuredBuffer*& buffer)
{
    ScreenRenderUnlock(buffer, &D3D11::RenderTargetCache::GetStructuredBufferList);
}

void GiveBack(D3D11::Texture*& texture) { ScreenRenderUnlock(texture, &D3D11::RenderTargetCache::GetTextureList); }

void GiveBack(D3D11::VolumeTexture*& volume)
{
    ScreenRenderUnlock(volume, &D3D11::RenderTargetCache::GetVolumeTextureList);
}

// Both sizes are at least 1, also without a device, so callers can divide by them. Fractions are
// cut off: a width of 1279.6 gives 1279.
void GetViewportSize(uint32_t& width, uint32_t& height)
{
    width = height = 1;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device) return;
    const Platform::Gpu::Viewport& v = device->GetViewport();
    width = v.Width >= 1.0f ? uint32_t(v.Width) : 1u;
    height = v.Height >= 1.0f ? uint32_t(v.Height) : 1u;
}

float ClampedTimeDelta(const RenderContext* context)
{
    const float dt = context ? context->m_deltaTime : 0.0f;
    // Keeps the step between 1/300 s and 0.1 s. A paused frame or a null context gives
    // 0.0033333334 rather than 0, and a hitch of 0.25 s counts as 0.1.
    return std::clamp(dt, 0.0033333334f, 0.1f);
}

void BindFloat2(BaseShader* effect, const char* semantic, float x, float y)
{
    // An effect without the semantic is left alone, so one binding routine can serve effects that
    // use different subsets.
    if (D3D11::ShaderParam* p = effect ? effect->GetVariableBySemantic(semantic) : nullptr) {
        const float v[2] = {x, y};
        p->SetFloat2(v);
    }
}

void BindDepthOfField(BaseShader* effect, const RenderContext* context)
{
    if (!effect || !context) return;
    const float range = context->m_dofSpread;
    ObjectCompute::BindFloat(effect, "BLURFOCUSPLANEDEPTH", context->m_dofDistance);
    // The inverse is worked out here so the shader need not divide: a spread of 4 gives 0.25, and
    // a spread of 0 gives 0 instead of infinity.
    ObjectCompute::BindFloat(effect, "BLURINVFOCUSRANGE", range > 0.0f ? 1.0f / range : 0.0f);
    ObjectCompute::BindFloat(effect, "BLURFOCUSRANGE", range);
    ObjectCompute::BindFloat(effect, "BLURINFOCUSRANGE", context->m_dofParams[2]);
    ObjectCompute::BindFloat(effect, "DOFBLURPIXELSIZE", context->m_dofBlurLimit);
}

// A 4 x 4 sheet gives 16 frames. A disabled animation, a missing texture or a single-cell sheet
// gives 1, so the shader does not receive 0 frames.
uint32_t TextureAnimation::GetFrameCount(bool hasTexture) const
{
    const uint32_t frames = GetFramesX() * GetFramesY();
    return m_enabled && hasTexture && frames >= 2 ? frames : 1u;
}

void TextureAnimation::Bind(BaseShader* effect, bool hasTexture, float rate) const
{
    if (!effect) return;
    ObjectCompute::BindUInt(effect, "PARTICLETEXTURENUMFRAMES", GetFrameCount(hasTexture));
    ObjectCompute::BindUInt(effect, "RANDOMISETEXTUREFRAME", m_randomiseStartFrame != 0 ? 1u : 0u);
    ObjectCompute::BindFloat(effect, "TEXTUREANIMATIONRATE", rate);
    ObjectCompute::BindUInt(effect, "TEXTURENUMFRAMESX", GetFramesX());
    ObjectCompute::BindUInt(effect, "TEXTURENUMFRAMESY", GetFramesY());
    // The share of the texture that one frame covers: 4 x 2 frames give 0.25 and 0.5. The division
    // relies on both frame counts being at least 1.
    BindFloat2(effect, "TEXTUREFRAMESCALE", 1.0f / float(GetFramesX()), 1.0f / float(GetFramesY()));
}

} // namespace ParticleScreen
} // namespace Tessarine::Fwd
