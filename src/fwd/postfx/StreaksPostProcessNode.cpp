/*
 * Thresholds a layer into a half-size target, blurs that copy along each direction, adds the
 * results into a sum and composites the sum over the full-size image. ApplyPostProcess only
 * forwards to ApplyToLayer; the drawing is in ProcessColourBuffer, which asks GetDirectionCount
 * and GetDirection for the geometry of the streaks. Stages are chained by rebinding INPUTBUFFER,
 * so the order of binds and draws matters. Intermediate targets are borrowed from the target cache
 * and handed back once nothing reads them.
 */
#include "fwd/postfx/StreaksPostProcessNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_streaksPostProcessNodeParametersListed =
        Scenegraph::ListParameterTable("StreaksPostProcessNode", kStreaksPostProcessNodeParameters);

BaseShader* g_streaksEffect = nullptr;

} // namespace

StreaksPostProcessNode::StreaksPostProcessNode()
{
    Scenegraph::NameParameters(*this, kStreaksPostProcessNodeParameters);
    AcquireOwnEffect();
}

StreaksPostProcessNode::~StreaksPostProcessNode()
{
    // m_shader may hold the same pointer without a reference of its own, so it is cleared before
    // the shared reference is given up.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_streaksEffect);
}

BaseShader* StreaksPostProcessNode::AcquireOwnEffect()
{
    // Takes at most one reference per instance. Without a device the result is null and a later
    // call tries again.
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect = TakeShared(g_streaksEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

void StreaksPostProcessNode::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    ApplyToLayer(context, manager);
}

int32_t StreaksPostProcessNode::GetDirectionCount() const
{
    // The negated test in the next statement also catches not-a-number: 0.5, -3 and NaN all give
    // 1, while 3.7 gives 3.
    const float n = m_numStreakAngles.GetValue();
    // Large or non-finite counts are held to a bound the frame can afford.
    if (!(n >= 1.0f)) return 1;
    // The bound is applied before the conversion because converting an out-of-range float to an
    // integer is undefined; infinity ends up as 1024.
    return int32_t(std::min(n, 1024.0f));
}

void StreaksPostProcessNode::GetDirection(int32_t k, int32_t halfWidth, int32_t halfHeight, float out[2]) const
{
    // With the default offset of 45 and step of 90, k = 0 gives 45 degrees and k = 1 gives 135.
    const float degrees = float(k) * m_angleStep.GetValue() + m_angleOffset.GetValue();
    const double angle = double(degrees) * 3.14159265358979323846 / 180.0;
    const float length = m_streakLength.GetValue();
    // Each axis is divided by its own side, so a step covers the same distance in pixels at any
    // angle. Length 1 at 45 degrees on 960 x 540 gives about 0.00074 by 0.00131.
    out[0] = float(length * std::cos(angle) / double(std::max(halfWidth, 1)));
    out[1] = float(length * std::sin(angle) / double(std::max(halfHeight, 1)));
}

void StreaksPostProcessNode::ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context)
{
    if (!colourBuffer || !context || !IsEffectActive()) return;
    if (!m_shader) m_shader = AcquireOwnEffect();
    BaseShader* effect = m_shader;
    D3D11::RenderTargetCache* cache = PostEffectPasses::TargetCache();
    if (!effect || !cache) return;
    const int32_t w = int32_t(colourBuffer->GetWidth()), h = int32_t(colourBuffer->GetHeight());
    // Halving rounds down, 1921 to 960, and the lower bound keeps a one-pixel side from becoming
    // 0.
    const int32_t a = std::max(w / 2, 1), b = std::max(h / 2, 1);
    constexpr auto kHalfFormat = Platform::Gpu::FORMAT_R16G16B16A16_FLOAT;
    BaseGeometry* quad = GetQuadGeometry();

    PostEffectPasses::SetTarget(effect, "INPUTBUFFER", colourBuffer);
    FeedParameters(effect, *this, kStreaksPostProcessNodeParameters);

    D3D11::RenderTarget* thresholded = cache->GetRenderTarget(a, b, kHalfFormat, 1);
    if (!thresholded) return;
    thresholded->Clear(0, 0, 0, 0);
    PostEffectPasses::DrawPass(effect, "ThresholdInput", quad, context, &thresholded, 1);

    if (effect->GetTechnique("GenerateStreaks") && effect->GetTechnique("ApplyStreaks")) {
        D3D11::RenderTarget* sum = cache->GetRenderTarget(a, b, kHalfFormat, 1);
        if (sum) {
            // Every direction draws onto this target without another clear in between, so it has
            // to start out black.
            sum->Clear(0, 0, 0, 0);
            const int32_t n = GetDirectionCount();
            for (int32_t k = 0; k < n; ++k) {
                float direction[2];
                GetDirection(k, a, b, direction);
                PostEffectPasses::SetFloat2(effect, "STREAKDIRECTION", direction[0], direction[1]);
                // Each pass reads the previous one: at most two targets of
                // the direction are held at a time.
                D3D11::RenderTarget* previous = nullptr;
                // Each direction starts again from the thresholded image, not from the blur of the
                // direction before.
                PostEffectPasses::SetTarget(effect, "INPUTBUFFER", thresholded);
                for (int32_t pass = 0; pass < kPassesPerDirection; ++pass) {
                    D3D11::RenderTarget* next = cache->GetRenderTarget(a, b, kHalfFormat, 1);
                    // Running out of targets only shortens the streak: the passes already drawn
                    // are still added below, and if the first one fails this direction adds
                    // nothing.
                    if (!next) break;
                    PostEffectPasses::DrawPass(effect, "GenerateStreaks", quad, context, &next, 1);
                    // The input is moved to the new target before the old one goes back, so the
                    // effect no longer refers to a target the cache may hand out again.
                    PostEffectPasses::SetTarget(effect, "INPUTBUFFER", next);
                    PostEffectPasses::GiveBack(previous);
                    previous = next;
                }
                if (previous) PostEffectPasses::DrawPass(effect, "ApplyStreaks", quad, context, &sum, 1);
                PostEffectPasses::SetTarget(effect, "INPUTBUFFER", nullptr);
                PostEffectPasses::GiveBack(previous);
            }
            if (effect->GetTechnique("CopyToScreen")) {
                D3D11::RenderTarget* output =
                        cache->GetRenderTarget(w, h, colourBuffer->GetFormat(), 1);
                if (output) {
                    BindBlendParameters(effect);
                    PostEffectPasses::SetTarget(effect, "INPUTBUFFER", colourBuffer);
                    PostEffectPasses::SetTarget(effect, "GLOWRESULTBUFFER", sum);
                    // Only a successful draw swaps the buffers: the old one returns to the cache
                    // and the caller receives the output. Otherwise the output is returned and the
                    // caller keeps its image unchanged.
                    if (PostEffectPasses::DrawPass(effect, "CopyToScreen", GetFullScreenTriangle(), context, &output, 1)) {
                        cache->UnlockRenderTarget(colourBuffer);
                        colourBuffer = output;
                    } else {
                        cache->UnlockRenderTarget(output);
                    }
                    PostEffectPasses::SetTarget(effect, "GLOWRESULTBUFFER", nullptr);
                }
            }
            PostEffectPasses::GiveBack(sum);
        }
    }
    PostEffectPasses::SetTarget(effect, "INPUTBUFFER", nullptr);
    PostEffectPasses::GiveBack(thresholded);
}

} // namespace Tessarine::Fwd
