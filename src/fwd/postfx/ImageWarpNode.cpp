/*
 * Runs the passes that bend a colour buffer or a volume, and keeps the effect, clock and optional
 * inputs they draw on. An image comes in by reference through ProcessColourBuffer or
 * ApplyToVolume, goes through RunPass2D or RunVolumePass, and the caller's pointer is exchanged
 * for the new result when the draw succeeds. EffectInUse must have filled the shader slot before a
 * pass binds anything. Because instances share one effect object, each pass binds its parameters
 * again just before it draws.
 */
#include "fwd/postfx/ImageWarpNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

void WarpSetMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& matrix)
{
    if (D3D11::ShaderParam* p = effect ? effect->GetVariableBySemantic(semantic) : nullptr) p->SetMatrix(matrix);
}

} // namespace

ImageWarpNode::ImageWarpNode(BaseShader*& sharedEffect, const char* effectFile, uint32_t features)
    : m_sharedEffect(sharedEffect), m_effectFile(effectFile), m_features(features)
{
    EffectInUse();
}

ImageWarpNode::~ImageWarpNode()
{
    // The slot may hold the same pointer as m_ownEffect. It is cleared before the reference is
    // given up, so it cannot be left pointing at an effect the release destroyed.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, m_sharedEffect);
}

BaseShader* ImageWarpNode::EffectInUse()
{
    // Without a device nothing is taken and the next call tries again, so a node built before the
    // device exists still gets its effect later. A shader already in the slot is kept.
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice()) {
        const char* file = m_effectFile;
        m_ownEffect = TakeShared(m_sharedEffect, [file] { return BaseShader::CreateFromEmbedded(file).Detach(); });
    }
    if (!m_shader) m_shader = m_ownEffect;
    return m_shader;
}

// With rate 2, a step of 0.5 and a context time of 10, mode 1 adds 1 to the clock, while any other
// mode sets it to 20. Mode 1 therefore counts every call; the other gives the same result however
// often it runs.
void ImageWarpNode::AdvanceClock(const Scenegraph::RenderContext* context)
{
    if (!context) return;
    const float rate = GetAnimationRate();
    if (m_updateTimeMode == 1) m_animationTime += rate * context->m_deltaTime;
    else m_animationTime = rate * context->m_time;
}

void ImageWarpNode::Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                           Scenegraph::BaseRenderManager* manager)
{
    BasePostProcessNode::Update(parent, context, manager);
    if (HasFeature(kAnimationClock)) AdvanceClock(context);
}

void ImageWarpNode::ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    BasePostProcessNode::ProcessFrame(context, manager);
    if (HasFeature(kAnimationClock)) AdvanceClock(context);
}

void ImageWarpNode::ReleaseFrameResources()
{
    BasePostProcessNode::ReleaseFrameResources();
    m_animationTime = 0.0f;
}

int32_t ImageWarpNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    int32_t count = 0;
    if (HasFeature(kFalloffInput)) {
        out.PushBack(&m_falloffNode);
        ++count;
    }
    if (HasFeature(kMaskInput)) {
        out.PushBack(&m_maskImage);
        ++count;
    }
    return count + BasePostProcessNode::GetNodeInputs(out);
}

void ImageWarpNode::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    if (!EffectInUse()) return;
    ApplyToLayer(context, manager);
}

void ImageWarpNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!IsEffectActive()) return;
    RunPass2D(colourBuffer, context, kTechnique2D);
}

void ImageWarpNode::ApplyToVolume(RenderContext* context, D3D11::VolumeTexture** volume, D3D11::VolumeTexture**)
{
    // Members without this feature run their volume pass even while the effect is not active.
    if (HasFeature(kVolumeTestsActive) && !IsEffectActive()) return;
    if (!volume) return;
    RunVolumePass(*volume, context, kTechnique3D);
}

Core::Matrix44 ImageWarpNode::GetFalloffTransform() const
{
    if (HasFeature(kFalloffInput) && m_falloffNode.GetNumLinks() > 0)
        if (const Scenegraph::BaseNode* linked = m_falloffNode.GetNode(0)) return linked->m_worldMatrix;
    return m_worldMatrix;
}

void ImageWarpNode::BindWarpParameters(BaseShader*, RenderContext*, bool) {}

void ImageWarpNode::BindMask(BaseShader* effect) const
{
    if (!effect) return;
    // Both parameters are written even without a mask, since the shared effect would otherwise
    // keep the mask bound by another instance.
    D3D11::Texture* mask = HasFeature(kMaskInput) ? m_maskImage.GetTexture() : nullptr;
    effect->SetTexture("MASKTEXTURE", mask);
    effect->SetFloat("MASKTEXTUREAMOUNT", mask ? 1.0f : 0.0f);
}

void ImageWarpNode::BindFalloff(BaseShader* effect, float range, bool inverse) const
{
    if (!effect) return;
    const Core::Matrix44 falloff = GetFalloffTransform();
    WarpSetMatrix(effect, "FALLOFFTRANSFORM", inverse ? Core::MatrixInverse(nullptr, falloff) : falloff);
    effect->SetFloat("FALLOFFRANGE", range);
}

// The sign of the range carries the inversion: -5 gives FALLOFFRANGE 5 with INVERTFALLOFF 1, while
// 5 gives the same range with 0. A linked falloff node plays no part here, unlike in BindFalloff.
void ImageWarpNode::BindVolumeFalloff(BaseShader* effect, float range) const
{
    if (!effect) return;
    WarpSetMatrix(effect, "DEFORMERSPACETRANSFORM", m_worldMatrix);
    WarpSetMatrix(effect, "INVDEFORMERSPACETRANSFORM", Core::MatrixInverse(nullptr, m_worldMatrix));
    effect->SetFloat("FALLOFFRANGE", std::fabs(range));
    effect->SetFloat("FALLOFFINNERRANGE", 0.0f);
    effect->SetFloat("FALLOFFPOWER", 1.0f);
    effect->SetInt("FALLOFFENABLED", 1);
    effect->SetInt("INVERTFALLOFF", range < 0.0f ? 1 : 0);
}

void ImageWarpNode::BindAll(BaseShader* effect, RenderContext* context, bool volume)
{
    BindBlendParameters(effect);
    BindWarpParameters(effect, context, volume);
}

bool ImageWarpNode::RunPass2D(D3D11::RenderTarget*& colourBuffer, RenderContext* context, const char* technique,
                              BaseGeometry* geometry, bool keepSamples)
{
    BaseShader* effect = EffectInUse();
    if (!effect || !colourBuffer || !context) return false;
    // The scope opens before the binding so that BindWarpParameters already finds the node's world
    // in the context, and it lasts until the draw has returned.
    ContextScope scope(context, m_worldMatrix);
    BindAll(effect, context, false);
    return DrawWarp2D(effect, technique, colourBuffer, context, geometry, keepSamples);
}

bool ImageWarpNode::DrawWarp2D(BaseShader* effect, const char* technique, D3D11::RenderTarget*& colourBuffer,
                               RenderContext* context, BaseGeometry* geometry, bool keepSamples)
{
    if (!effect || !colourBuffer || !effect->GetTechnique(technique)) return false;
    // Fetched before the draw, because DrawIntoNewTarget may replace colourBuffer with the new
    // target.
    D3D11::Texture* input = colourBuffer->GetTexture();
    effect->SetTexture("SOURCETEXTURE", input);
    effect->SetTexture("INPUTBUFFER", input);
    const bool drawn = DrawIntoNewTarget(effect, technique, colourBuffer, context,
                                         geometry ? geometry : GetQuadGeometry(), keepSamples ? 0 : 1);
    // The input may return to the cache and be drawn into later, so the shared effect must not
    // keep it bound.
    effect->SetTexture("SOURCETEXTURE", nullptr);
    effect->SetTexture("INPUTBUFFER", nullptr);
    return drawn;
}

bool ImageWarpNode::RunVolumePass(D3D11::VolumeTexture*& volume, RenderContext* context, const char* technique)
{
    BaseShader* effect = EffectInUse();
    BaseGeometry* quad = GetQuadGeometry();
    if (!effect || !volume || !context || !quad) return false;
    ContextScope scope(context, m_worldMatrix);
    BindAll(effect, context, true);
    // The technique has to be selected first; if that fails, the draw is not attempted and the
    // volume stays as it was.
    return FluidPass::Select(effect, technique) && FluidPass::DrawVolumeIntoNew(effect, quad, context, volume);
}

} // namespace Tessarine::Fwd
