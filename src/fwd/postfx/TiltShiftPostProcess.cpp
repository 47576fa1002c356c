/*
 * Blurs a layer by a gradient, in one of three ways chosen by m_mode: a single blur pass, a view
 * of the gradient alone, or point sprites drawn at several sizes. Render and ApplyPostProcess
 * leave the queuing and the choice of layer to the base class. ProcessColourBuffer fills in the
 * effect's parameters and then runs the chosen way. The effect is shared by all instances, so
 * parameters are written again for each buffer rather than kept. Targets come from the render
 * target cache, and what is not handed on as the new colour buffer is unlocked again.
 */
#include "fwd/postfx/TiltShiftPostProcess.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "fwd/postfx/Gradient2DNode.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "platform/gpu/Context.h"
#include "scenegraph/cameras/BaseCameraNode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_tiltShiftPostProcessParametersListed =
        Scenegraph::ListParameterTable("TiltShiftPostProcess", kTiltShiftPostProcessParameters);

BaseShader* g_tiltShiftEffect = nullptr;

// The jitter of one grid point: a hash of n mapped to [-0.1, 0.1).
float SampleJitter(uint32_t n)
{
    // The arithmetic relies on unsigned wrap-around. The XOR keeps n = 0 from hashing to 0, which
    // the steps below would leave at 0 and so map to -0.1.
    uint32_t h = (n ^ 0xBC602Fu) * 0x9E3779B9u;
    h = h ^ (h >> 26) ^ (h << 6);
    h = h * 0x9E3779B9u;
    const uint32_t value = h + ((h >> 12) ^ (h << 5));
    // Computed in double, which holds every 32-bit value exactly where a float would round the
    // large ones.
    return float(double(value) * (1.0 / 4294967296.0) * 0.2 - 0.1);
}

// Spreads 64 points over an 8 x 8 grid, one jittered point per cell. Each entry holds x, y, the
// distance from the centre, and that distance divided by the root of 1.8.
TiltShiftPostProcess::SampleTable BuildSampleTable()
{
    TiltShiftPostProcess::SampleTable table{};
    const float root2 = std::sqrt(2.0f), root18 = std::sqrt(1.8f);
    uint32_t n = 0;
    for (int b = 0; b < 8; ++b)
        for (int i = 0; i < 8; ++i, n += 2) {
            // Cell centres run from -0.875 (i = 0) to 0.875 (i = 7). Dividing by the root of 2
            // brings the corners inside the unit circle: without jitter a corner lies 0.875 from
            // the centre, with full jitter 0.975. Each point uses two hash inputs, hence n += 2.
            const float x = (SampleJitter(n) + 2.0f * (float(i) + 0.5f) * 0.125f - 1.0f) / root2;
            const float y = (SampleJitter(n + 1) + 2.0f * (float(b) + 0.5f) * 0.125f - 1.0f) / root2;
            const float length = std::sqrt(x * x + y * y);
            table[size_t(b * 8 + i)] = {x, y, length, length / root18};
        }
    // Ten rounds over the table, each entry swapped with a random one, so that neighbours in the
    // grid are no longer neighbours in the array. Swapping keeps the same 64 points; their order
    // depends on the state of std::rand.
    for (int k = 0; k < 640; ++k) std::swap(table[size_t(k % 64)], table[size_t(std::rand() % 64)]);
    return table;
}

void SetFloatBySemantic(BaseShader* effect, const char* semantic, float value)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetFloat(value);
}

// Divides by both sizes, so neither may be zero. The sprite levels are clamped to at least 1 for
// this reason.
void SetLevelSize(BaseShader* effect, uint32_t width, uint32_t height)
{
    const float size[2] = {float(width), float(height)}, inverse[2] = {1.0f / float(width), 1.0f / float(height)};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("IMAGESIZE")) p->SetFloat2(size);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("INVIMAGESIZE")) p->SetFloat2(inverse);
    SetFloatBySemantic(effect, "IMAGEWIDTH", float(width));
}

} // namespace

TiltShiftPostProcess::TiltShiftPostProcess()
{
    Scenegraph::NameParameters(*this, kTiltShiftPostProcessParameters);
    m_gradientNode.AddAcceptedType(Gradient2DNode::kPrime);
    // Taken once, here. If it is null and no other shader is set, ProcessColourBuffer returns
    // without drawing.
    m_ownEffect = TakeClassEffect(g_tiltShiftEffect, kEffectName);
}

TiltShiftPostProcess::~TiltShiftPostProcess()
{
    // Cleared before the release so that m_shader does not keep pointing at an effect this node no
    // longer holds.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_tiltShiftEffect);
}

const TiltShiftPostProcess::SampleTable& TiltShiftPostProcess::GetSampleTable()
{
    // Built on the first call and then shared by all instances, so the random order stays the same
    // for the life of the process.
    static const SampleTable table = BuildSampleTable();
    return table;
}

// Hashes a pixel's position to an angle in radians. Masking to 31 bits keeps n below 2147483648,
// and the factor maps that to 0 up to about 6.24, just under a full turn. Pixel (0, 0) leaves only
// the added constant, 1376312589, and gets about 4.0.
float TiltShiftPostProcess::PixelAngle(int32_t x, int32_t y, int32_t viewportWidth)
{
    uint32_t n = uint32_t(y) * uint32_t(viewportWidth) + uint32_t(x);
    n = n ^ (n << 13);
    n = n * (n * n * 15731u + 789221u) + 1376312589u;
    n = n & 0x7FFFFFFFu;
    return float(n) * 2.9057263e-9f;
}

void TiltShiftPostProcess::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager)
{
    if (!m_enabled || !context) return;
    // Under an orthographic camera the effect is not queued at all.
    if (context->m_camera && context->m_camera->IsOrthographic()) return;
    BasePostProcessNode::Render(context, manager);
}

int32_t TiltShiftPostProcess::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    // The gradient input is listed before the base class's inputs, and the returned count includes
    // it.
    out.PushBack(&m_gradientNode);
    return 1 + BasePostProcessNode::GetNodeInputs(out);
}

void TiltShiftPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

// Chooses the gradient in order of preference: linked gradient nodes, then a texture on the same
// input, then the default gradient.
void TiltShiftPostProcess::BindGradientSource(BaseShader* effect, RenderContext* context)
{
    bool bound = false;
    for (uint32_t i = 0; i < m_gradientNode.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_gradientNode.GetNode(i);
        // The type test has to come before the static_cast below. Nodes that are disabled or out
        // of their time range are passed over and do not count as bound.
        if (!node || !node->m_enabled || !node->IsKindOf(Gradient2DNode::kTypeId)
            || !node->IsInRangeAt(context->m_time))
            continue;
        // The loop goes on after a match, so all eligible nodes are applied in link order.
        static_cast<Gradient2DNode*>(node)->SetGradientParameters(effect, context);
        bound = true;
    }
    D3D11::Texture* texture = bound ? nullptr : m_gradientNode.GetTexture();
    // Both parameters are written even without a texture, which clears what another instance may
    // have left in the shared effect.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("USEGRADIENTTEXTURE")) p->SetInt(texture ? 1 : 0);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("GRADIENTTEXTURE")) p->SetTexture(texture);
    if (!bound && !texture) Gradient2DNode::SetDefaultGradientParameters(effect);
}

void TiltShiftPostProcess::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context) return;
    if (!m_shader) m_shader = m_ownEffect;
    BaseShader* effect = m_shader;
    if (!effect) return;
    const float height = float(colourBuffer->GetHeight());
    const float blur = m_blurSize.GetValue();
    // In blur mode the size is a fraction of the image height: 0.05 at 1080 lines gives 54. The
    // other modes pass the fraction itself, kept between 0.001 and 1.
    SetFloatBySemantic(effect, "BLURSIZE", m_mode == kBlur ? height * blur : std::clamp(blur, 0.001f, 1.0f));
    BindBlendParameters(effect);
    SetFloatBySemantic(effect, "MAXSPRITESIZE", std::max(m_maxSpriteSize.GetValue(), 0.0f));
    const float threshold = m_colourDifferenceThreshold.GetValue();
    // Keeps the threshold at 0.0001 or more. Written as a comparison, it also turns a NaN into
    // 0.0001.
    SetFloatBySemantic(effect, "COLOURDIFFERENCETHRESHOLD", threshold > 0.0001f ? threshold : 0.0001f);
    if (D3D11::ShaderParam* p = effect->GetVariableByName("PoissonSamples"))
        p->SetFloat4Array(GetSampleTable()[0].data(), uint32_t(kSampleCount));
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("COLOURBUFFER"))
        p->SetTexture(colourBuffer->GetTexture());
    BindGradientSource(effect, context);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("POINTSPRITETEXTURE")) p->SetTexture(m_spriteTexture);

    GpuMarker marker("TiltShift");
    if (m_mode == kBlur) DrawIntoNewTarget(effect, "RenderTiltShift", colourBuffer, context);
    else if (m_mode == kGradientOnly) DrawIntoNewTarget(effect, "RenderGradient", colourBuffer, context);
    else RenderSprites(effect, colourBuffer, context);
    // The input may go back to the cache: it must not stay bound.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("COLOURBUFFER")) p->SetTexture(nullptr);
}

// Draws the sprites into a float target of their own and composites that with the input at the
// end. colourBuffer is replaced only if the composite was drawn; every other way out leaves it as
// it was.
void TiltShiftPostProcess::RenderSprites(BaseShader* effect, D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    BaseGeometry* triangle = GetFullScreenTriangle();
    if (!cache || !triangle) return;
    namespace Gpu = Platform::Gpu;
    const uint32_t w = colourBuffer->GetWidth(), h = colourBuffer->GetHeight();
    SetFloatBySemantic(effect, "FULLIMAGEWIDTH", float(w));
    const bool textured = m_spriteTexture != nullptr;
    D3D11::RenderTarget* focus = cache->GetRenderTarget(int32_t(w), int32_t(h), Gpu::FORMAT_R16_FLOAT, 1);
    D3D11::RenderTarget* sprites = nullptr;
    const bool subFrames = context->m_motionBlurEnabled && context->m_motionBlurSubFrames > 1;
    if (focus) PostEffectPasses::DrawPass(effect, "CalculateFocusWeights", triangle, context, &focus, 1);
    PostEffectPasses::SetTarget(effect, "FOCUSBUFFER", focus);
    if (subFrames) {
        // Sub-frames of motion blur: one full-size level.
        sprites = cache->GetRenderTarget(int32_t(w), int32_t(h), Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        // Without this target sprites stays null, and the function ends after returning the focus
        // target.
        if (sprites) {
            sprites->Clear(0, 0, 0, 0);
            SetLevelSize(effect, w, h);
            PostEffectPasses::DrawPass(effect, "RenderInFocusAreas", triangle, context, &sprites, 1);
            // One point per pixel of the target, so the cost grows with the area: 1920 x 1080
            // means 2073600 points.
            PostEffectPasses::DrawPoints(effect, textured ? "RenderPointSpritesTextured" : "RenderPointSprites",
                                         context, sprites, w * h);
        }
    } else {
        const Gpu::Format half4 = Gpu::FORMAT_R16G16B16A16_FLOAT;
        D3D11::RenderTarget* d1 =
                cache->GetRenderTarget(int32_t(std::max(1u, w / 2)), int32_t(std::max(1u, h / 2)), half4, 1);
        D3D11::RenderTarget* d2 =
                cache->GetRenderTarget(int32_t(std::max(1u, w / 4)), int32_t(std::max(1u, h / 4)), half4, 1);
        // Both reduced copies are needed. If just one was obtained, no sprites are drawn and that
        // one is returned below.
        if (d1 && d2) {
            PostEffectPasses::SetTarget(effect, "COLOURBUFFER", colourBuffer);
            // IMAGEWIDTH is the width of the target being drawn, not of the image being read.
            SetFloatBySemantic(effect, "IMAGEWIDTH", float(d1->GetWidth()));
            PostEffectPasses::DrawPass(effect, "DownsampleColourBuffer", triangle, context, &d1, 1);
            PostEffectPasses::SetTarget(effect, "COLOURBUFFER", d1);
            SetFloatBySemantic(effect, "IMAGEWIDTH", float(d2->GetWidth()));
            PostEffectPasses::DrawPass(effect, "DownsampleColourBuffer", triangle, context, &d2, 1);
            // Ordered from coarse to fine. previousSources is the same list moved by one, so each
            // level also sees the source of the level before it.
            D3D11::RenderTarget* sources[3] = {d2, d1, colourBuffer};
            D3D11::RenderTarget* previousSources[3] = {nullptr, d2, d1};
            D3D11::RenderTarget* previous = nullptr;
            for (int level = 0; level < 3; ++level) {
                // Gives 4, 2 and 1. A 1920 x 1080 layer is drawn at 480 x 270, then 960 x 540,
                // then full size.
                const uint32_t divisor = 4u >> level;
                const uint32_t lw = std::max(1u, w / divisor), lh = std::max(1u, h / divisor);
                D3D11::RenderTarget* target =
                        cache->GetRenderTarget(int32_t(lw), int32_t(lh), Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
                // Stopping here keeps the last finished level in previous, and the composite then
                // uses that coarser result.
                if (!target) break;
                target->Clear(0, 0, 0, 0);
                PostEffectPasses::SetTarget(effect, "COLOURBUFFER", sources[level]);
                PostEffectPasses::SetTarget(effect, "PREVCOLOURBUFFER", previousSources[level]);
                SetLevelSize(effect, lw, lh);
                // The coarser result is laid down first and this level's points are drawn over it.
                // It is unbound at once because it goes back to the cache at the end of the round.
                if (previous) {
                    PostEffectPasses::SetTarget(effect, "PREVIOUSOUTPUTTARGET", previous);
                    PostEffectPasses::DrawPass(effect, "UpscaleTarget", triangle, context, &target, 1);
                    PostEffectPasses::SetTarget(effect, "PREVIOUSOUTPUTTARGET", nullptr);
                }
                // Sharp areas are drawn at full size only.
                if (divisor == 1)
                    PostEffectPasses::DrawPass(effect, "RenderInFocusAreas", triangle, context, &target, 1);
                const char* technique =
                        divisor == 4 ? (textured ? "RenderInitialPointSpritesTextured" : "RenderInitialPointSprites")
                                     : (textured ? "RenderRefinePointSpritesTextured" : "RenderRefinePointSprites");
                PostEffectPasses::DrawPoints(effect, technique, context, target, lw * lh);
                // One level's output is held at a time: the older one is released once the new
                // target has been filled from it.
                if (previous) cache->UnlockRenderTarget(previous);
                previous = target;
            }
            sprites = previous;
            PostEffectPasses::SetTarget(effect, "PREVCOLOURBUFFER", nullptr);
        }
        // Reached on success and failure alike, so each is tested by itself.
        if (d1) cache->UnlockRenderTarget(d1);
        if (d2) cache->UnlockRenderTarget(d2);
    }
    PostEffectPasses::SetTarget(effect, "FOCUSBUFFER", nullptr);
    if (focus) cache->UnlockRenderTarget(focus);
    if (!sprites) return;
    // Takes the input's format and sample count because it is to stand in for the input.
    D3D11::RenderTarget* composite =
            cache->GetRenderTarget(int32_t(w), int32_t(h), colourBuffer->GetFormat(), colourBuffer->GetSampleCount());
    // The two names change roles for this pass: PREVIOUSOUTPUTTARGET carries the original image
    // and COLOURBUFFER the sprites.
    PostEffectPasses::SetTarget(effect, "PREVIOUSOUTPUTTARGET", colourBuffer);
    PostEffectPasses::SetTarget(effect, "COLOURBUFFER", sprites);
    if (composite
        && PostEffectPasses::DrawPass(effect, "CompositeTiltShiftSprites", triangle, context, &composite, 1)) {
        // The input was read by the composite pass, so it is released only after that pass has
        // succeeded.
        cache->UnlockRenderTarget(colourBuffer);
        colourBuffer = composite;
    } else if (composite) {
        cache->UnlockRenderTarget(composite);
    }
    PostEffectPasses::SetTarget(effect, "PREVIOUSOUTPUTTARGET", nullptr);
    PostEffectPasses::SetTarget(effect, "COLOURBUFFER", nullptr);
    cache->UnlockRenderTarget(sprites);
}

} // namespace Tessarine::Fwd
